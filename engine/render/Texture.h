#pragma once
// Textures held in memory as RGBA8 pixels, row 0 at the bottom.
//
// A RenderTexture is a texture a camera draws into (Camera::targetTexture).
// Rendering is headless: Camera::render() clears the target to the camera's
// background colour and nothing else, which is enough for code that renders a
// camera into a texture and reads the pixels back.

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Registry.h"

namespace engine {

class Texture {
 public:
  Texture() = default;
  Texture(int width, int height);  // every pixel transparent black
  virtual ~Texture() = default;

  std::string name;
  // A picture drawn on the interface in nine parts: this many pixels at each
  // edge keep their size (as canvas units) and the middle stretches. 0: the
  // whole picture stretches.
  int slice = 0;
  // A picture drawn on the interface as large as fits its rectangle, centred,
  // keeping its shape; otherwise it stretches to the rectangle.
  bool fit = false;

  int width() const { return width_; }
  int height() const { return height_; }
  // Changes the size; the pixels become transparent black.
  void resize(int width, int height);

  // Outside the texture, reads give transparent black and writes do nothing.
  Color getPixel(int x, int y) const;
  void setPixel(int x, int y, const Color& c);
  void fill(const Color& c) { fillRect(0, 0, width_, height_, c); }
  void fillRect(int x, int y, int w, int h, const Color& c);  // clipped to the texture

  // Copies the block of `source` at (x, y) of size w x h to (destX, destY)
  // here. Parts that fall outside either texture are skipped.
  void readPixels(const Texture& source, int x, int y, int w, int h, int destX = 0, int destY = 0);

  // RGBA bytes, width * height * 4, rows bottom to top. Taking the pixels
  // for writing counts as a change.
  const std::vector<std::uint8_t>& pixels() const { return pixels_; }
  std::vector<std::uint8_t>& pixels() {
    ++revision_;
    return pixels_;
  }

  // Goes up with every change of size or pixels, so a copy made of them (the
  // renderer's) knows when it is out of date.
  std::uint64_t revision() const { return revision_; }

 private:
  bool inside(int x, int y) const { return x >= 0 && y >= 0 && x < width_ && y < height_; }
  size_t offset(int x, int y) const {
    return (static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)) * 4;
  }
  int width_ = 0, height_ = 0;
  std::vector<std::uint8_t> pixels_;
  std::uint64_t revision_ = 0;
};

class RenderTexture : public Texture {
 public:
  using Texture::Texture;
  int depthBits = 24;
};

// Textures by name, for scenes that refer to them. The library belongs to the
// engine: a new engine starts with none.
//
// Pictures: with a pictures folder set, a name the library does not hold is
// looked up as <folder>/<name>.png the first time it is asked for, and kept.
// The folder's pictures.json gives pictures their slice or fit ({"button":
// {"slice": 28}, "lock": {"fit": true}}). A damaged PNG or table is logged once as an error naming the
// file, and the name then has no picture.
class TextureLibrary {
 public:
  static void add(const std::string& name, std::shared_ptr<Texture> texture);  // replaces; sets texture->name
  static std::shared_ptr<Texture> find(const std::string& name);                // null when unknown
  static std::shared_ptr<RenderTexture> findRenderTexture(const std::string& name);

  // The library's texture of that name, else the folder's picture; null for neither.
  static std::shared_ptr<Texture> picture(const std::string& name);
  static void setPictureFolder(const std::string& folder);  // "" for none
  static const std::string& pictureFolder();

 private:
  struct State {
    std::unordered_map<std::string, std::shared_ptr<Texture>> textures;
    std::string folder;
    std::unordered_map<std::string, std::pair<int, bool>> looks;  // slice, fit
    std::unordered_map<std::string, std::shared_ptr<Texture>> pictures;  // null: no picture of that name
  };
  static State& state();
  static std::unordered_map<std::string, std::shared_ptr<Texture>>& all();
};

// One byte of a channel in 0..1, rounded; out-of-range values are clamped.
std::uint8_t toByte(float channel);

// Scenes write a render texture as the name it was added to the library under,
// or as {"name": NAME, "size": [width, height]}: the one of that name, made
// with that size (transparent black) when the library has none; one that
// exists takes the size (1 to 8192 pixels a side).
template <>
struct FieldTraits<std::shared_ptr<RenderTexture>> {
  static void assign(std::shared_ptr<RenderTexture>& d, const Value& v, const RefResolver&);
};

}  // namespace engine
