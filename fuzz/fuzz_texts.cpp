// A language's texts (content/texts/<language>.json).
#include <cstddef>
#include <cstdint>
#include <stdexcept>

#include "engine/core/Engine.h"
#include "engine/services/Localization.h"
#include "fuzz/FuzzInput.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The file's base name has to be the language name passed to setLanguage below.
  fuzz::writeInput("texts/Fuzzish.json", data, size);
  engine::Engine e;  // a fresh engine: no language read yet
  // Set before setLanguage, so that the language is looked for in the scratch folder where the
  // input was just written.
  engine::Localization::setContentDir((fuzz::scratch() / "texts").string());
  try {
    engine::Localization::setLanguage("Fuzzish");
    (void)engine::Localization::translate("Play");
  } catch (const std::exception&) {
  }
  return 0;
}
