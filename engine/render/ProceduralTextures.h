#pragma once
// Textures made in code for the materials of the scenes' simple geometry,
// named "builtin:<kind>": asphalt, kerb (red and white blocks), grass,
// pavement, facade (a wall with windows), bricks, particle (a soft dot), stripes, dashes
// (a lane's dash over asphalt).
// A texture that the library holds under the same name wins.

#include <string>

namespace engine {

class Texture;

// Fills `out` and returns true for a known name.
bool proceduralTexture(const std::string& name, Texture& out);

}  // namespace engine
