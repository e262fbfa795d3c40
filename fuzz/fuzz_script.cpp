// The headless app's script parser.
#include <cstddef>
#include <cstdint>

#include "app/Script.h"
#include "fuzz/FuzzInput.h"

// Only ScriptError counts as a proper refusal of the input; any other exception leaves the
// function and ends the run.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  try {
    app::parseScript(fuzz::text(data, size), "fuzz.txt");
  } catch (const app::ScriptError&) {
  }
  return 0;
}
