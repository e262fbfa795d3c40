// Prints a libFuzzer dictionary of the names scene files use: every registered
// component type, its fields and its methods. fuzz/dict/scene.dict is its output.
#include <iostream>
#include <set>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Registry.h"
#include "game/GameTypes.h"

int main() {
  engine::Engine e;
  game::registerGameTypes(e.registry());
  const engine::Registry& r = e.registry();
  std::set<std::string> names;
  for (const std::string& type : r.typeNames()) {
    names.insert(type);
    const engine::TypeInfo* info = r.find(type);
    for (const auto& f : info->fields) names.insert(f.name);
    for (const auto& m : info->methods) names.insert(m.name);
  }
  for (const char* key : {"objects", "id", "name", "tag", "layer", "active", "parent", "position", "rotation",
                          "scale", "components", "type", "colliders", "template", "object", "component", "method"})
    names.insert(key);
  for (const std::string& n : names) {
    std::string escaped;
    for (const char c : n) {
      if (c == '"' || c == '\\') escaped += '\\';
      escaped += c;
    }
    std::cout << "\"\\\"" << escaped << "\\\"\"\n";
  }
}
