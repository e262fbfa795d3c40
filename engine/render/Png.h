#pragma once
// PNG files of textures and frames.

#include <string>
#include <vector>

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

// The same in memory: the PNG bytes of a texture (RGBA, 8 bits a channel, no
// other chunks), and a texture from PNG bytes. `name` names the picture in
// the std::runtime_error they throw.
std::vector<unsigned char> encodePng(const Texture& texture, const std::string& name);
Texture decodePng(const std::vector<unsigned char>& bytes, const std::string& name);

}  // namespace engine
