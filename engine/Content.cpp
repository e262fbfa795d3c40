/*
 * Finds the catalogue files of one content folder, loads them one after another, and only then
 * registers the scenes and templates.
 */
#include "engine/Content.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/render/MaterialCatalogue.h"
#include "engine/scene_io/SceneFile.h"

namespace engine {

void registerContent(Engine& engine, const std::string& contentDir) {
  const std::filesystem::path dir(contentDir);
  // materials.json, then the generated catalogues materials_*.json in name order.
  if (const std::filesystem::path materials = dir / "materials.json"; std::filesystem::exists(materials))
    loadMaterialCatalogue(materials.string());
  std::vector<std::filesystem::path> more;
  // With an error code, a folder that cannot be opened gives an empty loop instead of an
  // exception.
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) {
    const std::string name = entry.path().filename().string();
    // The underscore in the prefix keeps materials.json, loaded above, out of this list.
    if (name.rfind("materials_", 0) == 0 && entry.path().extension() == ".json") more.push_back(entry.path());
  }
  // Directory iteration has no specified order, so the sort is what makes the load order
  // repeatable.
  std::sort(more.begin(), more.end());
  for (const std::filesystem::path& m : more) loadMaterialCatalogue(m.string());
  registerSceneFolder(engine, (dir / "scenes").string(), (dir / "templates").string());
}

}  // namespace engine
