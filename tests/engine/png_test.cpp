// PNG files: what is written reads back the same; a damaged file is an error
// that names it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include "engine/render/Png.h"
#include "engine/render/Texture.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

// Gives each test its own directory under the system's temporary one, named after the process id
// and the test, so runs side by side do not overwrite each other's files. SetUp creates it, path()
// places file names in it, and TearDown removes it with everything inside.
class PngTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("png_test_" + std::to_string(::getpid()) +
                                       "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }
  std::string path(const std::string& name) const { return (dir / name).string(); }
  fs::path dir;
};

TEST_F(PngTest, APictureWrittenReadsBackPixelForPixel) {
  // Odd sizes, every corner different, partly transparent pixels: rows and channels keep their places.
  Texture t(5, 3);
  // Filled first, since the corners overwrite it. The values are whole steps of 1/255 (0.2 is 51,
  // 0.4 is 102, 0.6 is 153), so eight bits per channel lose nothing and the pixels can be compared
  // exactly.
  t.fill({0.2f, 0.4f, 0.6f, 1});
  t.setPixel(0, 0, {1, 0, 0, 1});          // bottom-left
  t.setPixel(4, 0, {0, 1, 0, 1});          // bottom-right
  t.setPixel(0, 2, {0, 0, 1, 1});          // top-left
  t.setPixel(4, 2, {1, 1, 1, 128 / 255.0f});  // top-right, half transparent
  writePng(path("round.png"), t);
  const Texture back = readPng(path("round.png"));
  ASSERT_EQ(back.width(), 5);
  ASSERT_EQ(back.height(), 3);
  EXPECT_EQ(back.pixels(), t.pixels());
}

TEST_F(PngTest, AFileThatIsNotAWholePngIsAnErrorNamingIt) {
  Texture t(16, 16);
  t.fill({0.5f, 0.1f, 0.9f, 1});
  writePng(path("good.png"), t);
  std::ifstream in(path("good.png"), std::ios::binary);
  // The extra parentheses around the first iterator keep this from being parsed as a function
  // declaration.
  const std::string good((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Each case breaks off at a different point: no bytes at all, no PNG signature, data that stops
  // halfway, and the 8-byte signature with nothing after it.
  struct Case {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"empty.png", ""},
      {"text.png", "<svg xmlns='http://www.w3.org/2000/svg'/>"},
      {"cut.png", good.substr(0, good.size() / 2)},
      {"header.png", good.substr(0, 8)},
  };
  for (const Case& c : cases) {
    // The temporary stream closes at the end of this statement, so the bytes are in the file
    // before readPng opens it.
    std::ofstream(path(c.name), std::ios::binary) << c.bytes;
    try {
      readPng(path(c.name));
      ADD_FAILURE() << c.name << " was read";
    } catch (const std::runtime_error& e) {
      EXPECT_NE(std::string(e.what()).find(path(c.name)), std::string::npos) << e.what();
    }
  }
  try {
    readPng(path("absent.png"));
    ADD_FAILURE() << "a missing file was read";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("absent.png"), std::string::npos) << e.what();
  }
}

}  // namespace
