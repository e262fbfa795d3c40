/*
 * Keeps materials by name in the engine's state and creates each on its first request. The map
 * holds unique_ptrs, so a Material keeps its address when the map rehashes, and pointers held by
 * renderers still work.
 */
#include "engine/render/Material.h"

#include <algorithm>

#include "engine/core/Engine.h"

namespace engine {

std::unordered_map<std::string, std::unique_ptr<Material>>& MaterialLibrary::all() {
  return Engine::currentState<State>().materials;
}

Material* MaterialLibrary::get(const std::string& name) {
  auto& m = all();
  auto it = m.find(name);
  if (it == m.end()) it = m.emplace(name, std::make_unique<Material>(name)).first;
  return it->second.get();
}

Material* MaterialLibrary::find(const std::string& name) {
  auto& m = all();
  auto it = m.find(name);
  return it == m.end() ? nullptr : it->second.get();
}

std::vector<std::string> MaterialLibrary::names() {
  std::vector<std::string> out;
  for (const auto& [name, m] : all()) out.push_back(name);
  std::sort(out.begin(), out.end());
  return out;
}

void FieldTraits<Material*>::assign(Material*& d, const Value& v, const RefResolver&) {
  if (v.isNull()) {
    d = nullptr;
    return;
  }
  expectKind(v, Value::Kind::String);
  // A name not yet in the library creates a material with default settings here instead of
  // failing.
  d = v.asString().empty() ? nullptr : MaterialLibrary::get(v.asString());
}

}  // namespace engine
