#pragma once
// The materials the content names, with their settings: a JSON file
// {"materials": {"Name": {"color": [r, g, b, a], "mainTexture": "...",
// "mainTextureOffset": [u, v], "mainTextureScale": [u, v],
// "emissionColor": [r, g, b, a]}}}. Unknown keys are errors naming the file
// and the material.

#include <string>

namespace engine {

// Sets the named materials in MaterialLibrary. Throws SceneFileError.
void loadMaterialCatalogue(const std::string& path);

}  // namespace engine
