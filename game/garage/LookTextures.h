#pragma once
// The garage's pictures, drawn in code when the menu scene creates them: the
// skins (on the car body's texture layout, docs/car-texture-layout.md), the
// flags and the plate designs. Each entry names its texture, its pattern and
// its colours; a texture the library holds already is left as it is, so the
// pictures are drawn once a run and stay for the level scenes.
//
// Skin patterns: stripes, checks, flames, camo, dots, zigzag, split, gradient,
// bands (two colours). Flag patterns: tricolour_v, tricolour_h, cross, nordic,
// disc, diagonal, bicolour_h (three colours; the two-colour ones use the first
// two). Plate: "plate" (background, border). An unknown pattern or a missing
// colour is a scene error naming the entry.

#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Registry.h"

namespace engine {
class Texture;
}

namespace game {

class LookTextures : public engine::Component {
 public:
  struct Entry {
    std::string name;
    std::string pattern;
    std::vector<engine::Color> colors;
  };
  std::vector<Entry> textures;

  void awake() override;

  // Draws one entry; throws std::invalid_argument naming it when the pattern
  // is unknown or colours are missing.
  static void draw(const Entry& e, engine::Texture& out);
};

}  // namespace game

namespace engine {
// {"name": text, "pattern": text, "colors": ["#rrggbb", ...]}
template <>
struct FieldTraits<game::LookTextures::Entry> {
  static void assign(game::LookTextures::Entry& d, const Value& v, const RefResolver& r);
};
}  // namespace engine
