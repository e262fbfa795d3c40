// The audio clip catalogue (content/audio/clips.json).
#include <cstddef>
#include <cstdint>
#include <stdexcept>

#include "engine/audio/AudioClip.h"
#include "fuzz/FuzzInput.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  engine::AudioLibrary::reset();
  try {
    engine::AudioLibrary::loadCatalogue(fuzz::writeInput("clips.json", data, size));
  } catch (const std::exception&) {
  }
  return 0;
}
