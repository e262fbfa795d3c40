/*
 * Holds RGBA8 pixels in memory and finds textures by name. Pixel operations clip to the texture
 * and raise its revision, which tells holders of a copy that it is stale. The library keeps added
 * textures apart from pictures loaded out of a folder, and picture() asks the added ones first.
 * Scene values become render textures through FieldTraits, which finds, resizes or creates them in
 * that same library.
 */
#include "engine/render/Texture.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <tuple>

#include "engine/core/Engine.h"
#include "engine/render/Png.h"
#include "engine/scene_io/Json.h"

namespace engine {

std::uint8_t toByte(float channel) {
  // Written as a negated test because every comparison with NaN is false, so NaN ends here and
  // does not reach lround.
  if (!(channel > 0)) return 0;  // NaN too
  if (channel >= 1) return 255;
  // Rounds to nearest: 0.5 gives 127.5, stored as 128. A byte read by getPixel and written back
  // keeps its value.
  return static_cast<std::uint8_t>(std::lround(channel * 255.0f));
}

Texture::Texture(int width, int height) { resize(width, height); }

void Texture::resize(int width, int height) {
  width_ = std::max(width, 0);
  height_ = std::max(height, 0);
  pixels_.assign(static_cast<size_t>(width_) * static_cast<size_t>(height_) * 4, 0);
  // Counts even when the size is the same, since the pixels were cleared.
  ++revision_;
}

Color Texture::getPixel(int x, int y) const {
  if (!inside(x, y)) return {0, 0, 0, 0};
  const std::uint8_t* p = &pixels_[offset(x, y)];
  return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f};
}

void Texture::setPixel(int x, int y, const Color& c) {
  if (!inside(x, y)) return;
  ++revision_;
  std::uint8_t* p = &pixels_[offset(x, y)];
  p[0] = toByte(c.r);
  p[1] = toByte(c.g);
  p[2] = toByte(c.b);
  p[3] = toByte(c.a);
}

void Texture::fillRect(int x, int y, int w, int h, const Color& c) {
  // Converted once, before the loops, so each pixel is a plain four-byte copy.
  const std::uint8_t rgba[4] = {toByte(c.r), toByte(c.g), toByte(c.b), toByte(c.a)};
  // In a texture 4 wide, x = -1 and w = 3 give columns 0 and 1. A rectangle wholly outside leaves
  // an empty range and the loops do nothing.
  const int x0 = std::max(x, 0), x1 = std::min(x + w, width_);
  const int y0 = std::max(y, 0), y1 = std::min(y + h, height_);
  ++revision_;
  for (int py = y0; py < y1; ++py)
    for (int px = x0; px < x1; ++px) std::copy(rgba, rgba + 4, &pixels_[offset(px, py)]);
}

void Texture::readPixels(const Texture& source, int x, int y, int w, int h, int destX, int destY) {
  if (&source == this) {  // overlapping rows: copy from a snapshot
    // The snapshot has another address, so the nested call takes the normal path and recurses no
    // further.
    const Texture snapshot = *this;
    readPixels(snapshot, x, y, w, h, destX, destY);
    return;
  }
  // Source pixel (sx, sy) lands on (sx + shiftX, sy + shiftY) here; keep both inside.
  const int shiftX = destX - x, shiftY = destY - y;
  // The bounds are in source columns. Copying 10 columns from x = 0 to destX = -2, into a texture
  // 8 wide, gives shiftX = -2, x0 = 2 and x1 = 10: source columns 2 to 9 land on 0 to 7.
  const int x0 = std::max({x, 0, -shiftX}), x1 = std::min({x + w, source.width_, width_ - shiftX});
  const int y0 = std::max({y, 0, -shiftY}), y1 = std::min({y + h, source.height_, height_ - shiftY});
  // Nothing overlaps, so the revision stays as it was.
  if (x0 >= x1 || y0 >= y1) return;
  ++revision_;
  const size_t rowBytes = static_cast<size_t>(x1 - x0) * 4;
  for (int sy = y0; sy < y1; ++sy) {
    const std::uint8_t* from = &source.pixels_[source.offset(x0, sy)];
    std::copy(from, from + rowBytes, &pixels_[offset(x0 + shiftX, sy + shiftY)]);
  }
}

TextureLibrary::State& TextureLibrary::state() { return Engine::currentState<State>(); }

std::unordered_map<std::string, std::shared_ptr<Texture>>& TextureLibrary::all() { return state().textures; }

void TextureLibrary::setPictureFolder(const std::string& folder) {
  State& s = state();
  s.folder = folder;
  s.looks.clear();
  // Forgets the old folder's pictures, and also its remembered misses, so every name is looked up
  // afresh. Textures put in with add are kept.
  s.pictures.clear();
  if (folder.empty()) return;
  const std::string table = folder + "/pictures.json";
  if (!std::filesystem::exists(table)) return;
  try {
    const Value v = readJsonFile(table);
    for (const auto& [name, entry] : v.members()) {
      const Value* slice = entry.find("slice");
      const Value* fit = entry.find("fit");
      // The slice is held to 0..4096; a missing key means 0 for slice and false for fit.
      s.looks[name] = {slice ? std::clamp(static_cast<int>(slice->asNumber()), 0, 4096) : 0, fit && fit->asBool()};
    }
  } catch (const std::exception& e) {
    Engine::get().log().error(std::string("pictures: ") + e.what());
  }
}

const std::string& TextureLibrary::pictureFolder() { return state().folder; }

std::shared_ptr<Texture> TextureLibrary::picture(const std::string& name) {
  // Asked before the picture cache, so a texture added later under the same name takes over from
  // the folder's picture.
  if (auto t = find(name)) return t;
  State& s = state();
  if (s.folder.empty() || name.empty()) return nullptr;
  auto it = s.pictures.find(name);
  if (it != s.pictures.end()) return it->second;
  std::shared_ptr<Texture> t;
  const std::string file = s.folder + "/" + name + ".png";
  // Names are plain words: a path in one never reaches outside the folder.
  if (name.find('/') == std::string::npos && name.find('\\') == std::string::npos && std::filesystem::exists(file)) {
    try {
      t = std::make_shared<Texture>(readPng(file));
      t->name = name;
      if (auto look = s.looks.find(name); look != s.looks.end()) std::tie(t->slice, t->fit) = look->second;
    } catch (const std::exception& e) {
      Engine::get().log().error(std::string("picture \"") + name + "\": " + e.what());
      t = nullptr;
    }
  }
  // A null is stored too: a missing or damaged file is tried once, and not again on every request
  // until the folder is set anew.
  s.pictures[name] = t;
  return t;
}

void TextureLibrary::add(const std::string& name, std::shared_ptr<Texture> texture) {
  // A texture added under two names carries the later one.
  if (texture) texture->name = name;
  all()[name] = std::move(texture);
}

std::shared_ptr<Texture> TextureLibrary::find(const std::string& name) {
  auto it = all().find(name);
  return it == all().end() ? nullptr : it->second;
}

std::shared_ptr<RenderTexture> TextureLibrary::findRenderTexture(const std::string& name) {
  // Null both for an unknown name and for a texture that is not a render texture; assign tells the
  // two apart with find.
  return std::dynamic_pointer_cast<RenderTexture>(find(name));
}

// Takes null, an object with name and size, or the name of an existing render texture. The field
// is set last, so a value that throws leaves it unchanged.
void FieldTraits<std::shared_ptr<RenderTexture>>::assign(std::shared_ptr<RenderTexture>& d, const Value& v,
                                                         const RefResolver&) {
  if (v.isNull()) {
    d = nullptr;
    return;
  }
  if (v.isObject()) {
    const Value* name = v.find("name");
    const Value* size = v.find("size");
    for (const auto& [key, value] : v.members())
      if (key != "name" && key != "size") throw FieldError("unknown key \"" + key + "\" in a render texture (name, size)");
    if (!name || !name->isString() || name->asString().empty()) throw FieldError("a render texture needs a \"name\"");
    if (!size) throw FieldError("render texture \"" + name->asString() + "\" needs a \"size\" [width, height]");
    float wh[2];
    readFloats(*size, wh, 2, "a size [width, height]");
    // The negated range test refuses NaN as well, and the floor test refuses fractions such as
    // 256.5.
    for (float f : wh)
      if (!(f >= 1 && f <= 8192) || f != std::floor(f))
        throw FieldError("render texture \"" + name->asString() + "\": a side must be a whole number of pixels, 1 to 8192");
    const int w = static_cast<int>(wh[0]), h = static_cast<int>(wh[1]);
    auto t = TextureLibrary::findRenderTexture(name->asString());
    if (!t) {
      if (TextureLibrary::find(name->asString()))
        throw FieldError("\"" + name->asString() + "\" is a texture, not a render texture");
      t = std::make_shared<RenderTexture>(w, h);
      TextureLibrary::add(name->asString(), t);
    } else if (t->width() != w || t->height() != h) {
      // Resized in place, so everything already sharing this texture sees the new size. When the
      // size matches, its pixels are left as they are.
      t->resize(w, h);
    }
    d = std::move(t);
    return;
  }
  expectKind(v, Value::Kind::String);
  auto t = TextureLibrary::findRenderTexture(v.asString());
  if (!t) throw FieldError("no render texture named \"" + v.asString() + "\"");
  d = std::move(t);
}

}  // namespace engine
