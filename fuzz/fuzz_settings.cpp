// A settings file (content/settings/*.json), read and looked up as the
// services read it.
#include <cstddef>
#include <cstdint>
#include <stdexcept>

#include "engine/services/Settings.h"
#include "fuzz/FuzzInput.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  try {
    const engine::Settings s = engine::Settings::fromFile(fuzz::writeInput("settings.json", data, size));
    (void)s.getString("platform", "Android");
    (void)s.getNumber("standIn.latency", 1);
    (void)s.getInt("memoryMB", 2048);
  } catch (const std::exception&) {
  }
  return 0;
}
