// The livery painter played through the headless app from a fresh data
// folder: a touch on the car stamps, a slider drag resizes, a save writes the
// gallery file before its keys, and a refused gallery or a full disk shows the
// painter's message and writes no key.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/core/Math.h"
#include "engine/render/Png.h"
#include "engine/render/Texture.h"
#include "tests/app/SessionFixture.h"

namespace {

// Into the painter with car 4 chosen, a sticker picked and the first hint read.
const std::string kIntoPainter =
    "set int 4CarUnlocked 1\n"
    "set int whichcar 4\n"
    "wait 2.5\n"
    "tap Canvas/PrivacyPolicy/Accept\n"
    "tap Canvas/Menu/Buttons/Garage\n"
    "tap Canvas/Garage/LiveryButton\n"
    "wait 0.2\n"
    "tap Canvas/GalleryPermission/Ok\n"
    "wait 0.2\n"
    "tap Canvas/Garage/Livery/Panels/Stickers/Page0/Sticker0\n"
    "wait 0.1\n"
    "tap Canvas/Garage/Livery/Explain/Ok\n"
    "wait 0.1\n"
    "tap Canvas/Garage/Livery/Tools/Size\n"
    "drag Canvas/Garage/Livery/Panels/Size/Size 0.3\n"
    "tap Canvas/Garage/Livery/Sides/Hood\n"
    "wait 1.5\n"
    "touch 960 540\n"
    "touch 960 540\n";

const std::string kSave =
    "tap Canvas/Garage/Livery/Tools/Save\n"
    "tap Canvas/Garage/Livery/SaveSlots/Slot2\n"
    "print 4Livery\n"
    "wait 3\n"
    "print 4Livery\n"
    "print set\n";

class LiveryRun : public SessionTest {
 protected:
  void SetUp() override {
    SessionTest::SetUp();
    options.clock = "2026-03-02 09:00:00";
    options.overrides.push_back("galleryFolder=" + (dir / "gallery").string());
  }
  std::string savedFile() const {
    if (!std::filesystem::exists(dir / "gallery")) return "";
    for (const auto& f : std::filesystem::recursive_directory_iterator(dir / "gallery"))
      if (f.path().filename() == "Livery_42.png") return f.path().string();
    return "";
  }
  bool fileSaved() const { return !savedFile().empty(); }
};

TEST_F(LiveryRun, ATouchStampsADragResizesAndASaveWritesItsKeysAfterTheFile) {
  ASSERT_EQ(run(kIntoPainter + kSave), 0) << out.str();
  EXPECT_TRUE(printed("drag Canvas/Garage/Livery/Panels/Size/Size 0.3\n")) << out.str();
  EXPECT_TRUE(printed("touch 960 540"));
  EXPECT_TRUE(printed("4Livery is not set")) << "no key at the press: the file comes first";
  EXPECT_TRUE(printed("4Livery = 101")) << out.str();
  EXPECT_TRUE(printed("set = 3"));
  EXPECT_TRUE(printed("text Canvas/Garage/Livery/Message: Livery saved"));
  ASSERT_TRUE(fileSaved());
  auto keys = store();
  EXPECT_EQ(keys["4customtexture"], "1");
  // The touched sticker (the red star) is in the picture.
  const engine::Texture png = engine::readPng(savedFile());
  int red = 0;
  for (int y = 0; y < png.height(); y += 2)
    for (int x = 0; x < png.width(); x += 2) {
      const engine::Color c = png.getPixel(x, y);
      red += c.r > 0.8f && c.g < 0.3f && c.b < 0.3f;
    }
  EXPECT_GT(red, 0);
}

TEST_F(LiveryRun, ARefusedGalleryOrAFullDiskShowsTheMessageAndWritesNoKey) {
  const struct {
    const char* setting;
    const char* message;
  } cases[] = {{"galleryAnswer=refuse", "Saving needs the gallery"}, {"galleryFreeBytes=100", "could not be saved"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.setting);
    std::filesystem::remove_all(dir / "data");
    std::filesystem::remove_all(dir / "gallery");
    options.overrides = {"galleryFolder=" + (dir / "gallery").string(), c.setting};
    ASSERT_EQ(run(kIntoPainter + kSave), 0) << out.str();
    EXPECT_TRUE(printed(c.message)) << out.str();
    EXPECT_FALSE(printed("4Livery = ")) << "no key";
    EXPECT_FALSE(fileSaved());
    auto keys = store();
    EXPECT_EQ(keys.count("4Livery"), 0u);
    EXPECT_EQ(keys.count("4customtexture"), 0u);
  }
}

}  // namespace
