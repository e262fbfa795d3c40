#include "engine/render/Png.h"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

#include <stdexcept>
#include <vector>

#include "engine/render/Texture.h"
#include "engine/services/AtomicFile.h"

namespace engine {

void writePng(const std::string& path, const Texture& texture) {
  if (texture.width() <= 0 || texture.height() <= 0) throw std::runtime_error(path + ": nothing to write (empty image)");
  std::vector<unsigned char> png;
  auto sink = [](void* context, void* data, int size) {
    auto* out = static_cast<std::vector<unsigned char>*>(context);
    out->insert(out->end(), static_cast<unsigned char*>(data), static_cast<unsigned char*>(data) + size);
  };
  // PNG rows run top to bottom: start at the last row and step backwards.
  const int stride = texture.width() * 4;
  const unsigned char* last = texture.pixels().data() + static_cast<size_t>(texture.height() - 1) * stride;
  if (!stbi_write_png_to_func(sink, &png, texture.width(), texture.height(), 4, last, -stride))
    throw std::runtime_error(path + ": cannot encode the PNG");
  writeFileAtomic(path, png);
}

}  // namespace engine
