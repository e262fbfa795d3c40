// The audio clip catalogue (content/audio/clips.json).
#include <cstddef>
#include <cstdint>
#include <stdexcept>

#include "engine/audio/AudioClip.h"
#include "engine/core/Engine.h"
#include "fuzz/FuzzInput.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  engine::Engine e;  // a fresh engine: an empty clip library
  try {
    engine::AudioLibrary::loadCatalogue(fuzz::writeInput("clips.json", data, size));
  } catch (const std::exception&) {
  }
  return 0;
}
