#pragma once
// Materials: named surface settings shared by every renderer that names them.
//
// The library outlives scenes, so a colour a menu scene sets on "CarBody" is
// still there when a level scene's renderers refer to "CarBody". It belongs to
// the engine: pointers handed out stay valid while the engine exists, and a
// new engine starts with no materials.

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Registry.h"

namespace engine {

class Material {
 public:
  explicit Material(std::string name) : name_(std::move(name)) {}

  const std::string& name() const { return name_; }

  Color color{1, 1, 1, 1};
  std::string mainTexture;  // texture name, empty for none
  Vec2 mainTextureOffset{0, 0};
  Vec2 mainTextureScale{1, 1};
  Color emissionColor{0, 0, 0, 1};

 private:
  std::string name_;
};

class MaterialLibrary {
 public:
  // The material of that name, created with default settings on first use.
  static Material* get(const std::string& name);
  // The material of that name, or null when nobody has asked for it yet.
  static Material* find(const std::string& name);
  static std::vector<std::string> names();  // sorted

 private:
  struct State {
    std::unordered_map<std::string, std::unique_ptr<Material>> materials;
  };
  static std::unordered_map<std::string, std::unique_ptr<Material>>& all();
};

// Scenes write a material as its name; null or "" for none.
template <>
struct FieldTraits<Material*> {
  static void assign(Material*& d, const Value& v, const RefResolver&);
};

}  // namespace engine
