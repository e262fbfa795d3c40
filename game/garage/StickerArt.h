#pragma once
// The sticker pictures, drawn in code from their names:
//   "sticker/<shape>/<RRGGBB>/<RRGGBB>"
// a shape filled with the first colour and outlined with the second, on a
// transparent square. Shapes: circle, ring, star, star6, heart, diamond,
// triangle, square, chevron, stripes, bolt, flame, cross, arrow, checker,
// crescent, and the digits digit0 .. digit9.

#include <string>
#include <vector>

namespace engine {
class Texture;
}

namespace game {

// Draws the sticker the name describes; false (and `out` untouched) when the
// name is not a sticker's or names an unknown shape or a bad colour.
bool drawSticker(const std::string& name, engine::Texture& out, int size = 96);

// Puts every sticker name of the list the texture library does not hold yet
// into it; names that are no sticker's are left to the library. Returns the
// names it could not draw.
std::vector<std::string> addStickerArt(const std::vector<std::string>& names);

}  // namespace game
