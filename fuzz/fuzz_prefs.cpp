// The preferences store opened on a corrupted file: it either opens (salvaging
// what reads from a damaged store, which it keeps beside) or refuses with an
// error, and an opened store takes writes.
#include <cstddef>
#include <cstdint>
#include <filesystem>

#include "engine/prefs/Prefs.h"
#include "fuzz/FuzzInput.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::filesystem::path dir = fuzz::scratch() / "store";
  std::filesystem::remove_all(dir);
  const std::string path = fuzz::writeInput("store/prefs.db", data, size);
  try {
    engine::Prefs p(path);
    for (const auto& e : p.entries()) (void)engine::Prefs::formatValue(e);
    p.setInt("fuzz.after", 1);
    p.flush();
  } catch (const engine::PrefsError&) {
  }
  return 0;
}
