// The autopilot's lesson routes (content/routes/lessons.json).
#include <cstddef>
#include <cstdint>
#include <stdexcept>

#include "app/Autopilot.h"
#include "fuzz/FuzzInput.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  try {
    const app::RouteBook book = app::RouteBook::load(fuzz::writeInput("lessons.json", data, size));
    // Looks up lesson 0 with true, 1 with false and 2 with true; the results are dropped, since
    // only the look-up is exercised.
    for (int lesson = 0; lesson < 3; ++lesson) (void)book.find(lesson, lesson % 2 == 0);
  } catch (const std::exception&) {
  }
  return 0;
}
