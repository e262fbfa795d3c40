#pragma once
// The interface's font: DejaVu Sans Bold baked once into an RGBA atlas
// (white, coverage in alpha) for Latin-1 text, laid out in pixels.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

class Font {
 public:
  struct Glyph {
    Vec4 rect;  // x, y (bottom-left), width, height in layout units, y up
    Vec4 uv;    // u0, v0, u1, v1 in the atlas (v0 at the glyph's bottom)
  };
  struct Line {
    std::vector<Glyph> glyphs;
    float width = 0;
  };

  // The shared font; throws std::runtime_error naming the file when it cannot be read.
  static const Font& get();

  int atlasSize() const { return kAtlas; }
  const std::vector<std::uint8_t>& atlas() const { return atlas_; }  // RGBA, row 0 at the top

  // Lines of `text` at `pixelSize`, broken at spaces to fit `maxWidth` (0: no
  // limit) and at newlines. Glyph rects start at x 0 with the baseline at y 0.
  std::vector<Line> layout(const std::string& text, float pixelSize, float maxWidth) const;
  float ascent(float pixelSize) const { return ascent_ * pixelSize; }
  float descent(float pixelSize) const { return descent_ * pixelSize; }  // negative
  float lineHeight(float pixelSize) const { return lineGap_ * pixelSize; }

 private:
  Font();
  static constexpr int kAtlas = 1024;
  static constexpr float kBakePixels = 56;
  static constexpr int kFirst = 32, kCount = 224;  // Latin-1 from the space
  std::vector<std::uint8_t> atlas_;
  std::vector<std::uint8_t> bakedChars_;  // stbtt_bakedchar records
  float ascent_ = 0.8f, descent_ = -0.2f, lineGap_ = 1.2f;
};

}  // namespace engine
