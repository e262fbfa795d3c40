#pragma once
// Puts the game's content together: the material catalogue, the scenes and the
// templates of one content folder.

#include <string>

namespace engine {

class Engine;

// Reads <contentDir>/materials.json when there is one (the shared materials)
// and the generated catalogues <contentDir>/materials_*.json in name order,
// then registers every scene listed in <contentDir>/scenes/scenes.json and every
// <contentDir>/templates/*.json as a template named by its file stem
// (registerSceneFolder). A bad scene or template leaves the engine's scenes as
// they were. Throws SceneFileError.
void registerContent(Engine& engine, const std::string& contentDir);

}  // namespace engine
