/*
 * Turns a sticker's name into a picture with no image file behind it. The name is split into a
 * shape and two colours; the shape becomes an Inside test, a function that says whether a point of
 * the -1..1 square belongs to it. drawSticker puts nine sample points per pixel through that test
 * and derives both the soft edge and the outline from the hits, so a new shape needs no outline of
 * its own. addStickerArt runs this over a list and stores the results in the texture library,
 * which also serves as the record of what is already drawn.
 */
#include "game/garage/StickerArt.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>

#include "engine/core/Math.h"
#include "engine/render/Texture.h"

namespace game {

namespace {

constexpr float kPi = 3.14159265358979f;
using Inside = std::function<bool(float, float)>;  // x, y in -1..1, y up

// The check for exactly six hex digits comes first, so strtol can neither fail nor overflow and c
// stays unset on a bad text. "FF8000" gives red 255/255 = 1, green 128/255 = about 0.5 and blue 0,
// with alpha 1.
bool parseColour(const std::string& hex, engine::Color& c) {
  if (hex.size() != 6 || hex.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos) return false;
  const long v = std::strtol(hex.c_str(), nullptr, 16);
  c = {static_cast<float>((v >> 16) & 255) / 255.0f, static_cast<float>((v >> 8) & 255) / 255.0f,
       static_cast<float>(v & 255) / 255.0f, 1};
  return true;
}

// Counts the edges crossed by a ray going right from the point; an odd count means inside. An edge
// counts only when its ends lie on different sides of y, which leaves out level edges and keeps
// the division from meeting a zero height.
bool polygon(float x, float y, const std::vector<engine::Vec2>& p) {
  bool in = false;
  for (size_t i = 0, j = p.size() - 1; i < p.size(); j = i++)
    if ((p[i].y > y) != (p[j].y > y) && x < (p[j].x - p[i].x) * (y - p[i].y) / (p[j].y - p[i].y) + p[i].x) in = !in;
  return in;
}

// Outer and inner corners alternate, starting straight up at 90 degrees. With 5 points there are
// 10 corners, 36 degrees apart, and the even ones are the tips.
std::vector<engine::Vec2> starPoints(int points, float outer, float inner) {
  std::vector<engine::Vec2> p;
  for (int i = 0; i < points * 2; ++i) {
    const float a = kPi / 2 + kPi * static_cast<float>(i) / static_cast<float>(points);
    const float r = i % 2 ? inner : outer;
    p.push_back({r * std::cos(a), r * std::sin(a)});
  }
  return p;
}

bool box(float x, float y, float x0, float y0, float x1, float y1) { return x >= x0 && x <= x1 && y >= y0 && y <= y1; }

// Seven segments: a top, b top right, c bottom right, d bottom, e bottom left, f top left, g middle.
bool digit(float x, float y, int n) {
  // Row n lists the lit segments of digit n and has no bounds check; shapeFor lets only '0' to '9'
  // through. Digit 1 is "bc", the two bars on the right.
  static const char* const kSegments[10] = {"abcdef", "bc", "abdeg", "abcdg", "bcfg", "acdfg", "acdefg", "abc",
                                            "abcdefg", "abcdfg"};
  const float w = 0.5f, h = 0.8f, t = 0.2f;
  for (const char* s = kSegments[n]; *s; ++s) {
    bool in = false;
    switch (*s) {
      case 'a': in = box(x, y, -w, h - t, w, h); break;
      case 'b': in = box(x, y, w - t, 0, w, h); break;
      case 'c': in = box(x, y, w - t, -h, w, 0); break;
      case 'd': in = box(x, y, -w, -h, w, -h + t); break;
      case 'e': in = box(x, y, -w, -h, -w + t, 0); break;
      case 'f': in = box(x, y, -w, 0, -w + t, h); break;
      case 'g': in = box(x, y, -w, -t / 2, w, t / 2); break;
      default: break;
    }
    if (in) return true;
  }
  return false;
}

bool shapeFor(const std::string& shape, Inside& in) {
  if (shape == "circle") in = [](float x, float y) { return x * x + y * y <= 0.8f; };
  else if (shape == "ring") in = [](float x, float y) { const float r = x * x + y * y; return r <= 0.85f && r >= 0.35f; };
  else if (shape == "star") in = [p = starPoints(5, 0.95f, 0.4f)](float x, float y) { return polygon(x, y, p); };
  else if (shape == "star6") in = [p = starPoints(6, 0.95f, 0.55f)](float x, float y) { return polygon(x, y, p); };
  else if (shape == "heart")
    in = [](float x, float y) {
      // The heart is the region where (a² + b² - 0.6)³ does not exceed a²b³. The 0.2 added to b
      // shifts the figure down, and the factor 1.15 shrinks it.
      const float a = x * 1.15f, b = y * 1.15f + 0.2f;
      const float q = a * a + b * b - 0.6f;
      return q * q * q - a * a * b * b * b <= 0;
    };
  else if (shape == "diamond") in = [](float x, float y) { return std::abs(x) * 1.4f + std::abs(y) <= 0.95f; };
  else if (shape == "triangle")
    in = [p = std::vector<engine::Vec2>{{0, 0.9f}, {0.85f, -0.7f}, {-0.85f, -0.7f}}](float x, float y) {
      return polygon(x, y, p);
    };
  else if (shape == "square") in = [](float x, float y) { return std::abs(x) <= 0.75f && std::abs(y) <= 0.75f; };
  else if (shape == "chevron")
    in = [p = std::vector<engine::Vec2>{{-0.9f, 0.1f}, {0, 0.8f}, {0.9f, 0.1f}, {0.9f, -0.4f}, {0, 0.3f}, {-0.9f, -0.4f}}](
             float x, float y) { return polygon(x, y, p); };
  else if (shape == "stripes")
    in = [](float x, float y) {
      // The 4 keeps the argument positive within the ±0.9 square, where x + y goes down to -1.8;
      // fmod keeps the sign of its argument, so a negative sum would pass as s < 0.3 throughout.
      // Diagonal bands 0.3 wide alternate with equal gaps.
      const float s = std::fmod(x + y + 4.0f, 0.6f);
      return std::abs(x) <= 0.9f && std::abs(y) <= 0.9f && s < 0.3f;
    };
  else if (shape == "bolt")
    in = [p = std::vector<engine::Vec2>{{0.2f, 0.95f}, {-0.55f, -0.1f}, {-0.05f, -0.1f}, {-0.25f, -0.95f},
                                       {0.55f, 0.15f}, {0.05f, 0.15f}}](float x, float y) { return polygon(x, y, p); };
  else if (shape == "flame")
    in = [](float x, float y) {
      // The half width shrinks from the foot at -0.9 towards the tip, with a sine wave rippling
      // it. In the test below, y < 0 counts as 1 or 0, so only the lower half gets the extra 0.05.
      const float w = 0.7f * (1 - (y + 0.9f) / 1.9f) * (0.8f + 0.3f * std::sin(y * 9.0f));
      return y >= -0.9f && y <= 0.95f && std::abs(x + 0.15f * std::sin(y * 4.0f)) <= std::max(w, 0.0f) + 0.05f * (y < 0);
    };
  else if (shape == "cross") in = [](float x, float y) { return (std::abs(x) <= 0.25f && std::abs(y) <= 0.85f) || (std::abs(y) <= 0.25f && std::abs(x) <= 0.85f); };
  else if (shape == "arrow")
    in = [p = std::vector<engine::Vec2>{{-0.9f, 0.2f}, {0.1f, 0.2f}, {0.1f, 0.6f}, {0.9f, 0}, {0.1f, -0.6f},
                                       {0.1f, -0.2f}, {-0.9f, -0.2f}}](float x, float y) { return polygon(x, y, p); };
  else if (shape == "checker")
    in = [](float x, float y) {
      if (std::abs(x) > 0.9f || std::abs(y) > 0.9f) return false;
      // Cells are 0.45 wide, four to a side, and those with an even index sum are filled. The
      // point (-0.8, 0) falls in cell 0 and 2, sum 2, so it is filled.
      const int i = static_cast<int>(std::floor((x + 0.9f) / 0.45f)), j = static_cast<int>(std::floor((y + 0.9f) / 0.45f));
      return (i + j) % 2 == 0;
    };
  else if (shape == "crescent")
    in = [](float x, float y) { return x * x + y * y <= 0.8f && (x - 0.35f) * (x - 0.35f) + (y - 0.15f) * (y - 0.15f) > 0.45f; };
  else if (shape.size() == 6 && shape.compare(0, 5, "digit") == 0 && shape[5] >= '0' && shape[5] <= '9')
    in = [n = shape[5] - '0'](float x, float y) { return digit(x, y, n); };
  else
    return false;
  return true;
}

}  // namespace

bool drawSticker(const std::string& name, engine::Texture& out, int size) {
  // sticker/<shape>/<fill>/<line>
  if (name.compare(0, 8, "sticker/") != 0 || size < 4) return false;
  // For "sticker/star/FF0000/000000" a is 12 and b is 19, the slashes around the fill colour. The
  // next line refuses names with fewer or more parts.
  const size_t a = name.find('/', 8), b = a == std::string::npos ? a : name.find('/', a + 1);
  if (b == std::string::npos || name.find('/', b + 1) != std::string::npos) return false;
  Inside in;
  engine::Color fill, line;
  if (!shapeFor(name.substr(8, a - 8), in) || !parseColour(name.substr(a + 1, b - a - 1), fill) ||
      !parseColour(name.substr(b + 1), line))
    return false;
  // Resizing waits until shape and colours have been accepted, so a refused name leaves the
  // caller's texture as it was.
  out.resize(size, size);
  constexpr int kSamples = 3;  // per side, for smooth edges
  // One pixel in shape units: 2/96, about 0.021, at the default size. The outline factor is then 1
  // + 12/96 = 1.125.
  const float px = 2.0f / static_cast<float>(size);
  const float outline = 1.0f + 6.0f / static_cast<float>(size) * 2.0f;  // the outline is about three pixels
  for (int j = 0; j < size; ++j)
    for (int i = 0; i < size; ++i) {
      int shapeHits = 0, fillHits = 0;
      for (int sy = 0; sy < kSamples; ++sy)
        for (int sx = 0; sx < kSamples; ++sx) {
          // Samples sit at the middles of a 3 by 3 grid within the pixel. Since y grows with j,
          // row 0 holds the bottom of the shape.
          const float x = -1 + (static_cast<float>(i) + (static_cast<float>(sx) + 0.5f) / kSamples) * px;
          const float y = -1 + (static_cast<float>(j) + (static_cast<float>(sy) + 0.5f) / kSamples) * px;
          if (!in(x, y)) continue;
          ++shapeHits;
          // Inside the outline: the shape still holds a little further out in every direction.
          if (in(x * outline, y * outline) && in(x + 3 * px, y) && in(x - 3 * px, y) && in(x, y + 3 * px) && in(x, y - 3 * px))
            ++fillHits;
        }
      if (shapeHits == 0) continue;
      // Pixels with no hit were skipped above, so this never divides by zero. With 6 of 9 samples
      // in the shape and 3 of those in the fill, the colour is half fill and half line, at alpha
      // 6/9.
      const float f = static_cast<float>(fillHits) / static_cast<float>(shapeHits);
      const float alpha = static_cast<float>(shapeHits) / (kSamples * kSamples);
      out.setPixel(i, j, {fill.r * f + line.r * (1 - f), fill.g * f + line.g * (1 - f), fill.b * f + line.b * (1 - f), alpha});
    }
  return true;
}

std::vector<std::string> addStickerArt(const std::vector<std::string>& names) {
  std::vector<std::string> failed;
  for (const std::string& n : names) {
    // A name already held is passed over, which also means that a sticker listed twice is drawn
    // only once.
    if (engine::TextureLibrary::find(n)) continue;
    auto t = std::make_shared<engine::Texture>();
    if (drawSticker(n, *t)) engine::TextureLibrary::add(n, t);
    else if (n.compare(0, 8, "sticker/") == 0) failed.push_back(n);
  }
  return failed;
}

}  // namespace game
