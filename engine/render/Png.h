#pragma once
// PNG files of textures and frames.

#include <string>

namespace engine {

class Texture;

// Writes the texture (row 0 at the bottom) as a PNG, atomically: a temporary
// file next to it, flushed, then renamed (writeFileAtomic). Throws
// std::runtime_error (FileWriteError for the write) naming the file.
void writePng(const std::string& path, const Texture& texture);

// Reads a PNG file into a texture (row 0 at the bottom, RGBA whatever the file
// holds). Throws std::runtime_error naming the file when it is missing,
// unreadable or not a whole PNG.
Texture readPng(const std::string& path);

}  // namespace engine
