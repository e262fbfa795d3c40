/*
 * Generates textures in code and puts them in the shared library under their entries' names. On
 * waking, the component walks its list, skips names that are empty or already taken, and draws
 * each remaining entry into a fresh texture that is registered only after drawing succeeds. The
 * pattern name selects a plate, flag or skin layout; the colour count is checked first, then flags
 * and skins are filled by asking a function for the colour of each texel. A bad entry raises an
 * exception, which is logged before the loop moves on.
 */
#include "game/garage/LookTextures.h"

#include <cmath>
#include <cstdint>
#include <memory>
#include <stdexcept>

#include "engine/core/Engine.h"
#include "engine/render/Texture.h"

namespace game {

namespace {

using engine::Color;

// The body layout's bands (docs/car-texture-layout.md), in texture units.
constexpr float kSideTop = 0.5f;   // both sides below this
constexpr float kTopTop = 0.75f;   // the top band below this, the ends above
constexpr int kSkinSize = 256;
constexpr int kTrim = 16;  // the top right corner stays white: glass, lamps, plates and bumpers map there

// Pseudo-random value in 0..1 that depends only on the grid point, so a skin comes out the same on
// each run. The mixing relies on unsigned arithmetic wrapping on overflow.
float hash(int x, int y) {
  std::uint32_t h = static_cast<std::uint32_t>(x) * 374761393u + static_cast<std::uint32_t>(y) * 668265263u;
  h = (h ^ (h >> 13)) * 1274126177u;
  return static_cast<float>((h ^ (h >> 16)) & 0xffff) / 65535.0f;
}

// Smooth value noise on a grid of `cell` texels.
float noise(float x, float y, float cell) {
  const float gx = x / cell, gy = y / cell;
  const int ix = static_cast<int>(std::floor(gx)), iy = static_cast<int>(std::floor(gy));
  const float fx = gx - ix, fy = gy - iy;
  // Eases the blend with zero slope at both ends, so no creases show along cell borders. With x =
  // 30 and cell = 24, gx is 1.25, fx is 0.25 and the weight is about 0.156.
  auto s = [](float t) { return t * t * (3 - 2 * t); };
  const float a = hash(ix, iy), b = hash(ix + 1, iy), c = hash(ix, iy + 1), d = hash(ix + 1, iy + 1);
  return (a + (b - a) * s(fx)) + ((c + (d - c) * s(fx)) - (a + (b - a) * s(fx))) * s(fy);
}

Color mix(const Color& a, const Color& b, float t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, 1};
}

// The colour of a skin at texel (x, y): u along the car (0 rear, 1 front) and
// the height within its band (0 bottom, 1 top) for the sides.
Color skinAt(const std::string& p, const Color& a, const Color& b, int x, int y) {
  const float u = (x + 0.5f) / kSkinSize, v = (y + 0.5f) / kSkinSize;
  const bool side = v < kSideTop;
  const bool top = !side && v < kTopTop;
  // The lower half holds two side bands of 64 texels, so the height restarts at v = 0.25: row 70
  // gives v = 0.275 and h = 0.10.
  const float h = side ? std::fmod(v, 0.25f) / 0.25f : top ? (v - kSideTop) / 0.25f : (v - kTopTop) / 0.25f;
  if (p == "stripes") {
    const float d = std::fabs(h - 0.5f);
    if (!side) return d > 0.05f && d < 0.17f ? b : a;  // twin stripes over the bonnet, roof and boot
    return h > 0.45f && h < 0.6f ? b : a;
  }
  if (p == "checks") return ((x / 16) + (y / 16)) % 2 ? b : a;
  if (p == "flames") {
    if (!side) return a;
    // Noise is sampled along x only, so each column has one flame height. The factor (1 - u)
    // narrows the flames to a half-height of 0.25 at the front, and the test below leaves the rear
    // 37.5% plain.
    const float tongue = 0.25f + 0.45f * noise(x * 1.0f, 0, 10) * (1 - u);
    return (1 - u) * 1.6f < 1 && std::fabs(h - 0.45f) < tongue ? b : a;
  }
  if (p == "camo") {
    const float n = noise(x, y, 24) * 0.7f + noise(x, y, 9) * 0.3f;
    return n > 0.55f ? b : n < 0.3f ? mix(a, b, 0.5f) : a;
  }
  if (p == "dots") {
    // Measured from the centre of a 32-texel cell; 64 is the squared radius, so dots are 16 texels
    // wide.
    const float cx = std::fmod(x, 32.0f) - 16, cy = std::fmod(y, 32.0f) - 16;
    return cx * cx + cy * cy < 64 ? b : a;
  }
  if (p == "zigzag") {
    // A triangle wave from 1 to 0 and back, eight times along the car; the line's centre swings
    // between h = 0.7 and 0.3.
    const float zig = std::fabs(std::fmod(u * 16, 2.0f) - 1);
    return std::fabs(h - (0.3f + 0.4f * zig)) < 0.1f ? b : a;
  }
  if (p == "split") return u < 0.5f ? a : b;
  if (p == "gradient") return mix(a, b, u);
  if (p == "bands") return static_cast<int>(h * 6) % 2 ? b : a;
  throw std::invalid_argument("unknown skin pattern \"" + p + "\"");
}

Color flagAt(const std::string& p, const std::vector<Color>& c, float u, float v) {
  if (p == "tricolour_v") return c[u < 1 / 3.0f ? 0 : u < 2 / 3.0f ? 1 : 2];
  if (p == "tricolour_h") return c[v > 2 / 3.0f ? 0 : v > 1 / 3.0f ? 1 : 2];
  if (p == "cross") return std::fabs(u - 0.5f) < 0.1f || std::fabs(v - 0.5f) < 0.14f ? c[1] : c[0];
  if (p == "nordic") {
    // Tested first so the inner cross lies over the wider one. The two half-widths differ because
    // the flag is 128 by 80: both come to 6.4 texels.
    if (std::fabs(u - 0.36f) < 0.05f || std::fabs(v - 0.5f) < 0.08f) return c[2];
    return std::fabs(u - 0.36f) < 0.1f || std::fabs(v - 0.5f) < 0.16f ? c[1] : c[0];
  }
  if (p == "disc") {
    // 1.6 is 128 / 80, which keeps the disc round on the wide flag.
    const float du = (u - 0.5f) * 1.6f, dv = v - 0.5f;
    return du * du + dv * dv < 0.09f ? c[2] : c[0];
  }
  if (p == "diagonal") return std::fabs(u - v) < 0.12f ? c[1] : u > v ? c[2] : c[0];
  if (p == "bicolour_h") return v > 0.5f ? c[0] : c[1];
  throw std::invalid_argument("unknown flag pattern \"" + p + "\"");
}

}  // namespace

void LookTextures::draw(const Entry& e, engine::Texture& out) {
  auto need = [&](size_t n) {
    if (e.colors.size() < n)
      throw std::invalid_argument("texture \"" + e.name + "\" (" + e.pattern + ") needs " + std::to_string(n) +
                                  " colours");
  };
  if (e.pattern == "plate") {
    need(2);
    out.resize(128, 32);
    out.fill(e.colors[1]);
    out.fillRect(2, 2, 124, 28, e.colors[0]);
    return;
  }
  const bool flag = e.pattern.rfind("tricolour", 0) == 0 || e.pattern == "cross" || e.pattern == "nordic" ||
                    e.pattern == "disc" || e.pattern == "diagonal" || e.pattern == "bicolour_h";
  if (flag) {
    // flagAt indexes up to c[2] unchecked, so the count must be verified before the loop.
    need(3);
    out.resize(128, 80);
    for (int y = 0; y < 80; ++y)
      for (int x = 0; x < 128; ++x) out.setPixel(x, y, flagAt(e.pattern, e.colors, (x + 0.5f) / 128, (y + 0.5f) / 80));
    return;
  }
  need(2);
  out.resize(kSkinSize, kSkinSize);
  try {
    for (int y = 0; y < kSkinSize; ++y)
      for (int x = 0; x < kSkinSize; ++x) out.setPixel(x, y, skinAt(e.pattern, e.colors[0], e.colors[1], x, y));
  } catch (const std::invalid_argument& err) {
    throw std::invalid_argument("texture \"" + e.name + "\": " + err.what());
  }
  // Must come after the loop, which paints the whole square.
  out.fillRect(kSkinSize - kTrim, kSkinSize - kTrim, kTrim, kTrim, {1, 1, 1, 1});
}

void LookTextures::awake() {
  for (const Entry& e : textures) {
    if (e.name.empty() || engine::TextureLibrary::find(e.name)) continue;
    auto t = std::make_shared<engine::Texture>();
    try {
      draw(e, *t);
    } catch (const std::invalid_argument& err) {
      engine().log().error("LookTextures on " + gameObject().path() + ": " + err.what());
      continue;
    }
    engine::TextureLibrary::add(e.name, t);
  }
}

}  // namespace game

namespace engine {

// An absent key leaves its field unchanged, so a missing colour list surfaces only in draw().
void FieldTraits<game::LookTextures::Entry>::assign(game::LookTextures::Entry& d, const Value& v, const RefResolver& r) {
  expectKind(v, Value::Kind::Object);
  for (const auto& [key, value] : v.members()) {
    if (key == "name")
      FieldTraits<std::string>::assign(d.name, value, r);
    else if (key == "pattern")
      FieldTraits<std::string>::assign(d.pattern, value, r);
    else if (key == "colors")
      FieldTraits<std::vector<Color>>::assign(d.colors, value, r);
    else
      throw FieldError("unknown key \"" + key + "\" in a look texture (name, pattern, colors)");
  }
}

}  // namespace engine
