// The one JSON reader every content file goes through.
#include <cstddef>
#include <cstdint>
#include <stdexcept>

#include "engine/scene_io/Json.h"
#include "fuzz/FuzzInput.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  try {
    engine::parseJson(fuzz::text(data, size), "fuzz.json");
  } catch (const std::runtime_error&) {
  }
  return 0;
}
