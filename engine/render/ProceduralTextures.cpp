/*
 * Paints small square textures from code, chosen by the kind after "builtin:". Each pattern is a
 * function from pixel coordinates to a colour, which fill runs over the whole square. The grain
 * comes from a hash of the coordinates instead of a random generator, so a name gives the same
 * picture each time. Row 0 is the bottom, so a larger y is higher up. An unknown name returns
 * false before the output is touched.
 */
#include "engine/render/ProceduralTextures.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "engine/render/Texture.h"

namespace engine {

namespace {

// A repeatable value noise in 0..1 from integer coordinates.
float hashNoise(int x, int y) {
  // Unsigned arithmetic, because these products overflow and must wrap; signed overflow would be
  // undefined.
  std::uint32_t h = static_cast<std::uint32_t>(x) * 374761393u + static_cast<std::uint32_t>(y) * 668265263u;
  h = (h ^ (h >> 13)) * 1274126177u;
  return static_cast<float>((h ^ (h >> 16)) & 0xffff) / 65535.0f;
}

void fill(Texture& t, int size, auto&& colourAt) {
  t.resize(size, size);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) t.setPixel(x, y, colourAt(x, y));
}

Color grey(float v) { return {v, v, v, 1}; }

}  // namespace

bool proceduralTexture(const std::string& name, Texture& out) {
  const std::string prefix = "builtin:";
  // Searching back from position 0 can match only at the start of the name.
  if (name.rfind(prefix, 0) != 0) return false;
  const std::string kind = name.substr(prefix.size());
  if (kind == "asphalt") {
    // One texture is one metre: fine grain over a mid grey.
    fill(out, 64, [](int x, int y) {
      // Dividing by 4 gives 4 x 4 pixels the same value, adding coarse patches to the fine grain.
      const float n = hashNoise(x, y) * 0.5f + hashNoise(x / 4, y / 4) * 0.5f;
      return grey(0.8f + 0.2f * n);
    });
  } else if (kind == "kerb") {
    // Two metres of kerb per texture: red and white blocks, whichever way the face runs.
    fill(out, 64, [](int x, int y) {
      // Blocks of 32 pixels alternate both ways: (0, 0) is red, (40, 0) grey and (40, 40) red
      // again.
      const bool red = ((x / 32 + y / 32) % 2) == 0;
      const float n = 0.92f + 0.08f * hashNoise(x, y);
      return red ? Color{0.78f * n, 0.12f * n, 0.1f * n, 1} : grey(0.95f * n);
    });
  } else if (kind == "grass") {
    fill(out, 64, [](int x, int y) {
      const float n = hashNoise(x, y) * 0.6f + hashNoise(x / 8, y / 8) * 0.4f;
      return Color{0.75f + 0.25f * n, 0.85f + 0.15f * n, 0.7f + 0.3f * n, 1};
    });
  } else if (kind == "pavement") {
    // Paving slabs half a metre across.
    fill(out, 64, [](int x, int y) {
      // Joints lie on the left and bottom of each slab only, so a repeated texture does not double
      // them at its seams.
      const bool joint = (x % 32) < 2 || (y % 32) < 2;
      return grey(joint ? 0.7f : 0.93f + 0.07f * hashNoise(x / 2, y / 2));
    });
  } else if (kind == "facade") {
    // Four metres of wall per texture: one storey of two windows.
    fill(out, 128, [](int x, int y) {
      // The remainder by 64 repeats the window across the 128 pixels, giving two side by side.
      const int wx = x % 64, wy = y % 128;
      const bool window = wx > 14 && wx < 50 && wy > 40 && wy < 104;
      if (window) {
        const float sky = 0.55f + 0.3f * static_cast<float>(wy - 40) / 64.0f;
        return Color{0.35f * sky, 0.45f * sky, 0.6f * sky, 1};
      }
      const bool sill = wx > 10 && wx < 54 && wy >= 36 && wy <= 40;
      return sill ? grey(0.7f) : grey(0.92f + 0.08f * hashNoise(x / 3, y / 3));
    });
  } else if (kind == "bricks") {
    fill(out, 64, [](int x, int y) {
      const int row = y / 8;
      // Odd rows shift by 8, half of a 16-pixel brick, so the upright joints do not line up.
      const int bx = (x + (row % 2) * 8) % 16;
      const bool mortar = (y % 8) == 0 || bx == 0;
      return mortar ? grey(0.85f) : Color{0.75f + 0.1f * hashNoise(x / 16, row), 0.4f, 0.32f, 1};
    });
  } else if (kind == "dashes") {
    // A lane's dash over asphalt: white for half the texture's height.
    fill(out, 64, [](int x, int y) {
      return y < 32 ? grey(0.95f) : grey((0.8f + 0.2f * hashNoise(x, y)) * 0.3f);
    });
  } else if (kind == "stripes") {
    fill(out, 32, [](int x, int y) { return ((x / 8) % 2) == 0 ? grey(1) : Color{0.1f, 0.1f, 0.1f, 1}; });
  } else if (kind == "plate") {
    // An interface plate: rounded corners, lighter at the top.
    fill(out, 64, [](int x, int y) {
      // The nearest point of an inner square from 10 to 54; the distance to it rounds the corners.
      const float r = 10, cx = std::clamp(x + 0.5f, r, 64 - r), cy = std::clamp(y + 0.5f, r, 64 - r);
      const float d = std::sqrt((x + 0.5f - cx) * (x + 0.5f - cx) + (y + 0.5f - cy) * (y + 0.5f - cy));
      // The edge fades over one pixel: distance 9.5 is opaque, 10 is half and 10.5 is clear.
      const float a = std::clamp(r - d + 0.5f, 0.0f, 1.0f);
      const float shade = 0.85f + 0.15f * static_cast<float>(y) / 63.0f;
      const bool rim = d > r - 2.5f || x < 2 || y < 2 || x > 61 || y > 61;
      return Color{rim ? 1 : shade, rim ? 1 : shade, rim ? 1 : shade, a};
    });
  } else if (kind == "particle") {
    fill(out, 32, [](int x, int y) {
      // 15.5 is the middle of pixels 0 to 31, so the dot is symmetrical.
      const float dx = (x - 15.5f) / 16.0f, dy = (y - 15.5f) / 16.0f;
      const float a = std::clamp(1.0f - std::sqrt(dx * dx + dy * dy), 0.0f, 1.0f);
      // Squaring softens the rim: halfway out, 0.5 becomes 0.25.
      return Color{1, 1, 1, a * a};
    });
  } else {
    return false;
  }
  out.name = name;
  return true;
}

}  // namespace engine
