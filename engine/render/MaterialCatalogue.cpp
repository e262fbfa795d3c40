/*
 * Loads material settings from a data file into the shared library. Each entry is parsed into a
 * temporary Material first and copied over only when the whole entry is good, so a faulty entry
 * changes nothing itself, while entries handled before it stay applied.
 */
#include "engine/render/MaterialCatalogue.h"

#include "engine/render/Material.h"
#include "engine/scene_io/SceneFile.h"

namespace engine {

void loadMaterialCatalogue(const std::string& path) {
  const Value root = readDataFile(path);
  const Value* list = root.isObject() ? root.find("materials") : nullptr;
  if (!list || !list->isObject()) throw SceneFileError(path + ": expected {\"materials\": {...}}");
  for (const auto& [name, desc] : list->members()) {
    const std::string where = path + ": material \"" + name + "\": ";
    if (!desc.isObject()) throw SceneFileError(where + "expected an object");
    // Starts from the defaults, so a key the entry leaves out resets that setting in the library.
    Material m(name);
    try {
      for (const auto& [key, v] : desc.members()) {
        float f[4];
        if (key == "color" || key == "emissionColor") {
          readFloats(v, f, 4, "a colour [r, g, b, a]");
          (key == "color" ? m.color : m.emissionColor) = {f[0], f[1], f[2], f[3]};
        } else if (key == "mainTextureOffset" || key == "mainTextureScale") {
          readFloats(v, f, 2, "a vector of 2 numbers");
          (key == "mainTextureOffset" ? m.mainTextureOffset : m.mainTextureScale) = {f[0], f[1]};
        } else if (key == "mainTexture") {
          if (!v.isString()) throw FieldError("expected a texture name");
          m.mainTexture = v.asString();
        } else {
          throw FieldError("unknown key \"" + key + "\"");
        }
      }
    } catch (const FieldError& ex) {
      throw SceneFileError(where + ex.what());
    }
    // Copied setting by setting into the existing object, because others may hold its pointer. A
    // setting added to Material must be copied here too.
    Material* target = MaterialLibrary::get(name);
    target->color = m.color;
    target->mainTexture = m.mainTexture;
    target->mainTextureOffset = m.mainTextureOffset;
    target->mainTextureScale = m.mainTextureScale;
    target->emissionColor = m.emissionColor;
  }
}

}  // namespace engine
