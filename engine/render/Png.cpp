/*
 * Converts between PNG bytes and Texture, turning the rows over on the way because PNG starts at
 * the top and Texture at the bottom. The file functions are thin layers over the in-memory ones
 * and pass the path as the name used in errors. The defines put stb's function bodies here and
 * leave out its own file reading, so streams do that work.
 */
#include "engine/render/Png.h"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_NO_STDIO
#include <stb_image.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <vector>

#include "engine/render/Texture.h"
#include "engine/core/AtomicFile.h"

namespace engine {

std::vector<unsigned char> encodePng(const Texture& texture, const std::string& name) {
  if (texture.width() <= 0 || texture.height() <= 0) throw std::runtime_error(name + ": nothing to write (empty image)");
  std::vector<unsigned char> png;
  // stb takes a plain function pointer, so the lambda captures nothing and reaches the vector
  // through context.
  auto sink = [](void* context, void* data, int size) {
    auto* out = static_cast<std::vector<unsigned char>*>(context);
    out->insert(out->end(), static_cast<unsigned char*>(data), static_cast<unsigned char*>(data) + size);
  };
  // PNG rows run top to bottom: start at the last row and step backwards.
  const int stride = texture.width() * 4;
  // For a 2 x 3 picture the stride is 8: writing starts at byte 16 and steps back 8 bytes a row.
  const unsigned char* last = texture.pixels().data() + static_cast<size_t>(texture.height() - 1) * stride;
  if (!stbi_write_png_to_func(sink, &png, texture.width(), texture.height(), 4, last, -stride))
    throw std::runtime_error(name + ": cannot encode the PNG");
  return png;
}

// Encoding finishes before the write starts, so a picture that cannot be encoded leaves an
// existing file as it was.
void writePng(const std::string& path, const Texture& texture) { writeFileAtomic(path, encodePng(texture, path)); }

Texture readPng(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  if (!f) throw std::runtime_error(path + ": cannot read the picture");
  const std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  return decodePng(bytes, path);
}

Texture decodePng(const std::vector<unsigned char>& bytes, const std::string& name) {
  if (bytes.empty()) throw std::runtime_error(name + ": the picture is empty");
  int w = 0, h = 0, channels = 0;
  // Asking for 4 channels gives RGBA whatever the file holds. The unique_ptr frees stb's buffer on
  // the error paths too.
  std::unique_ptr<unsigned char, void (*)(void*)> data(
      stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &w, &h, &channels, 4), stbi_image_free);
  if (!data || w <= 0 || h <= 0)
    throw std::runtime_error(name + ": not a readable PNG (" + (stbi_failure_reason() ? stbi_failure_reason() : "?") + ")");
  Texture out(w, h);
  const size_t stride = static_cast<size_t>(w) * 4;
  std::vector<std::uint8_t>& px = out.pixels();
  for (int y = 0; y < h; ++y)  // the file's first row is the top
    std::copy(data.get() + static_cast<size_t>(y) * stride, data.get() + static_cast<size_t>(y + 1) * stride,
              px.begin() + static_cast<std::ptrdiff_t>(static_cast<size_t>(h - 1 - y) * stride));
  return out;
}

}  // namespace engine
