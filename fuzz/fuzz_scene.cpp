// A scene file loaded by the game as it starts: every component type of the
// engine and the game is registered, the scene is built as build index 0 and
// runs a few frames, through the headless app's own start-up.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/Session.h"
#include "fuzz/FuzzInput.h"

namespace {

namespace fs = std::filesystem;

// A content folder whose only scene is the input; the rest is the shipped content.
const fs::path& content() {
  static const fs::path dir = [] {
    const fs::path d = fuzz::scratch() / "content";
    const fs::path shipped = fs::path(DS_SOURCE_DIR) / "content";
    fs::create_directories(d / "scenes");
    for (const auto& entry : fs::directory_iterator(shipped))
      if (entry.path().filename() != "scenes") fs::create_directory_symlink(entry.path(), d / entry.path().filename());
    std::ofstream(d / "scenes" / "scenes.json") << R"({"scenes": [{"index": 0, "name": "fuzz", "file": "fuzz.json"}]})";
    return d;
  }();
  return dir;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const fs::path dir = content();
  std::ofstream(dir / "scenes" / "fuzz.json", std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  const fs::path store = fuzz::scratch() / "data";
  fs::remove_all(store);
  app::Options o;
  o.contentDir = dir.string();
  o.dataDir = store.string();
  o.seconds = 0.05;
  std::ostringstream out;
  app::runSession(o, out);
  return 0;
}
