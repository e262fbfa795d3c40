/*
 * Turns UTF-8 text into glyph quads placed on lines, using one bitmap of the font baked at a
 * single size. The first call of Font::get reads and bakes the font file; later calls share the
 * result. layout decodes the text into code points, breaks it into lines and scales the baked
 * offsets to the size asked for, so one atlas serves text of different sizes. The define below
 * puts stb_truetype's function bodies in this source file, and a second file doing the same would
 * clash at link time.
 */
#include "engine/render/Font.h"

#define STB_TRUETYPE_IMPLEMENTATION
#include <stb_truetype.h>

#include <fstream>
#include <iterator>
#include <stdexcept>

namespace engine {

namespace {
const char* kFontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

// Code points of UTF-8 text; broken bytes read as '?'.
std::vector<unsigned> decode(const std::string& s) {
  std::vector<unsigned> out;
  for (size_t i = 0; i < s.size();) {
    const auto c = static_cast<unsigned char>(s[i]);
    int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
    if (extra < 0) {
      out.push_back('?');
      ++i;
      continue;
    }
    // The lead byte keeps 5, 4 or 3 value bits for 1, 2 or 3 continuation bytes. For the bytes C3
    // A9, C3 leaves 3, then (3 << 6) | 0x29 gives 233.
    unsigned cp = extra == 0 ? c : c & (0x3f >> extra);
    bool ok = true;
    for (int k = 1; k <= extra; ++k) {
      if (i + k >= s.size()) { ok = false; break; }
      const auto cc = static_cast<unsigned char>(s[i + k]);
      if ((cc >> 6) != 2) { ok = false; break; }
      cp = (cp << 6) | (cc & 0x3f);
    }
    out.push_back(ok ? cp : '?');
    // After a broken sequence only its lead byte is skipped, so a good character right behind it
    // is still read. A cut-off E2 82 gives two '?'.
    i += ok ? extra + 1 : 1;
  }
  return out;
}
}  // namespace

const Font& Font::get() {
  static const Font font;
  return font;
}

Font::Font() {
  std::ifstream f(kFontFile, std::ios::binary);
  if (!f) throw std::runtime_error(std::string(kFontFile) + ": cannot read the font (fonts-dejavu-core)");
  const std::vector<unsigned char> ttf((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  std::vector<unsigned char> gray(static_cast<size_t>(kAtlas) * kAtlas);
  bakedChars_.resize(sizeof(stbtt_bakedchar) * kCount);
  auto* chars = reinterpret_cast<stbtt_bakedchar*>(bakedChars_.data());
  if (stbtt_BakeFontBitmap(ttf.data(), 0, kBakePixels, gray.data(), kAtlas, kAtlas, kFirst, kCount, chars) == 0)
    throw std::runtime_error(std::string(kFontFile) + ": cannot bake the font");
  stbtt_fontinfo info;
  // Measured at a pixel height of 1, so the accessors only multiply by the size. When this fails,
  // the header's defaults stay.
  if (stbtt_InitFont(&info, ttf.data(), 0)) {
    int a, d, g;
    stbtt_GetFontVMetrics(&info, &a, &d, &g);
    const float scale = stbtt_ScaleForPixelHeight(&info, 1.0f);
    ascent_ = a * scale;
    descent_ = d * scale;
    lineGap_ = (a - d + g) * scale;
  }
  atlas_.resize(gray.size() * 4);
  for (size_t i = 0; i < gray.size(); ++i) {
    atlas_[i * 4 + 0] = atlas_[i * 4 + 1] = atlas_[i * 4 + 2] = 255;
    atlas_[i * 4 + 3] = gray[i];
  }
}

std::vector<Font::Line> Font::layout(const std::string& text, float px, float maxWidth) const {
  const auto* chars = reinterpret_cast<const stbtt_bakedchar*>(bakedChars_.data());
  const float k = px / kBakePixels;
  std::vector<Line> lines(1);
  std::vector<unsigned> cps = decode(text);
  auto advance = [&](unsigned cp) {
    // The same fallback as in the placing loop below; if the two differed, lines would break at
    // widths other than those drawn.
    if (cp < kFirst || cp >= kFirst + kCount) cp = '?';
    return chars[cp - kFirst].xadvance * k;
  };
  float x = 0;
  size_t i = 0;
  while (i < cps.size()) {
    if (cps[i] == '\n') {
      lines.back().width = x;
      lines.emplace_back();
      x = 0;
      ++i;
      continue;
    }
    // The next word and the spaces before it.
    size_t j = i;
    float w = 0;
    while (j < cps.size() && cps[j] == ' ') w += advance(cps[j++]);
    while (j < cps.size() && cps[j] != ' ' && cps[j] != '\n') w += advance(cps[j++]);
    // A word wider than maxWidth stays whole on its own line, since x is 0 there. With a limit of
    // 100, x at 80 and w at 25, the word moves down.
    if (maxWidth > 0 && x > 0 && x + w > maxWidth) {
      lines.back().width = x;
      lines.emplace_back();
      x = 0;
      while (i < j && cps[i] == ' ') ++i;  // no spaces at the start of a line
    }
    for (; i < j; ++i) {
      unsigned cp = cps[i];
      if (cp < kFirst || cp >= kFirst + kCount) cp = '?';
      const stbtt_bakedchar& b = chars[cp - kFirst];
      if (cp != ' ') {
        Glyph g;
        // yoff runs downwards from the baseline to the glyph's top, so the bottom edge is negated
        // for y up: yoff -40 with height 42 puts it at -2.
        g.rect = {x + b.xoff * k, -(b.yoff + (b.y1 - b.y0)) * k, (b.x1 - b.x0) * k, (b.y1 - b.y0) * k};
        g.uv = {b.x0 / float(kAtlas), b.y1 / float(kAtlas), b.x1 / float(kAtlas), b.y0 / float(kAtlas)};
        lines.back().glyphs.push_back(g);
      }
      x += b.xadvance * k;
    }
  }
  lines.back().width = x;
  return lines;
}

}  // namespace engine
