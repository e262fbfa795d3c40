// The looks the garage stores and puts back on the shared car materials, in
// process on the shipped menu scene: every car's own finish, the chosen
// factory colour and the bought palette colour 0 restored, a flag preview
// undone, every car's flag reset, stored numbers outside their catalogues,
// and the saved livery read from the gallery (or left as it was).
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/Content.h"
#include "engine/Platform.h"
#include "engine/core/Engine.h"
#include "engine/prefs/Prefs.h"
#include "engine/render/Material.h"
#include "engine/render/Png.h"
#include "engine/render/Texture.h"
#include "engine/scene_io/SceneFile.h"
#include "engine/services/Gallery.h"
#include "engine/services/Settings.h"
#include "engine/services/WallClock.h"
#include "game/GameTypes.h"
#include "game/Statics.h"
#include "game/garage/CarLook.h"
#include "game/garage/paintcontroller.h"
#include "game/garage/textureController.h"
#include "tests/TempDir.h"

namespace {

using namespace engine;
using game::paintcontroller;
using game::textureController;

const std::string kContent = std::string(DS_SOURCE_DIR) + "/content";

class Looks : public ::testing::Test {
 protected:
  // Statics are cleared before the engine exists, and the platform is installed before
  // WallClock::current() and Gallery::current() are used. The fixed clock and the temporary
  // picture folder keep the date and the user's own pictures out of the results.
  void SetUp() override {
    game::resetStatics();
    e = std::make_unique<Engine>();
    installPlatform(*e, Settings::fromFile(kContent + "/settings/device.json"));
    WallClock::current().set(*LocalDateTime::parse("2026-03-02 09:00:00"));
    Gallery::current().setFolder(dir.path("pictures"));
    game::registerGameTypes(e->registry());
    registerContent(*e, kContent);
  }
  void TearDown() override {
    // The engine is destroyed before the statics are cleared, so its teardown cannot leave values
    // in them for the next test.
    e.reset();
    game::resetStatics();
  }
  // A second call plays the next launch: prefs live on the same engine and carry over, while paint
  // and skin are looked up again because the old pointers belong to the previous load. A failed
  // ASSERT here returns from open() alone, not from the calling test.
  void open() {
    e->loadSceneNow(1);
    e->frame();
    paint = e->findObjectOfType<paintcontroller>();
    skin = e->findObjectOfType<textureController>();
    ASSERT_NE(paint, nullptr);
    ASSERT_NE(skin, nullptr);
  }
  Prefs& p() { return e->prefs(); }
  // Car numbers are padded to two digits: 3 gives Car/Car03 and 12 gives Car/Car12.
  Material& body(int car) { return *MaterialLibrary::get("Car/Car" + std::string(car < 10 ? "0" : "") + std::to_string(car)); }
  Material& flag(int car) { return *MaterialLibrary::get("Flag/Car" + std::string(car < 10 ? "0" : "") + std::to_string(car)); }
  Color palette(int k) { return paint->color[static_cast<size_t>(k)]; }
  Color factory(int car, int k) { return paint->vehicleSetting[static_cast<size_t>(car)].color_car1[static_cast<size_t>(k)]; }
  // Owning a car also selects it, so after own(3) and own(5) the current car is 5.
  void own(int car) {
    p().setInt(std::to_string(car) + "CarUnlocked", 1);
    p().setInt("whichcar", car);
  }

  TempDir dir{"looks"};
  std::unique_ptr<Engine> e;
  paintcontroller* paint = nullptr;
  textureController* skin = nullptr;
};

TEST_F(Looks, EachCarKeepsItsOwnFinishWhenAnotherCarIsDressed) {
  own(3);
  own(5);
  p().setInt("Money", 100000);
  open();
  // own(5) left car 5 selected, so the selection goes back to 3 before painting.
  p().setInt("whichcar", 3);
  paint->ActiveCurrentColor(6);
  paint->BuyFunc();
  p().setInt("whichcar", 5);
  skin->ActiveCurrentColor(2);
  skin->BuyFunc();
  open();  // the next launch of the menu
  EXPECT_EQ(body(3).color, palette(6)) << "car 3 still wears its paint";
  EXPECT_EQ(body(3).mainTexture, "");
  EXPECT_EQ(body(5).mainTexture, "skin02");
}

TEST_F(Looks, AFactoryColourChosenOverPaintIsWhatTheCarWearsAfterLeavingAndAtTheNextStart) {
  own(2);
  p().setInt("Money", 100000);
  open();
  paint->ActiveCurrentColor(9);
  paint->BuyFunc();
  // Index 2 exists in both the palette and the factory list, so mixing up the two would show as
  // palette(2) here.
  paint->activedefaultcolor(2);
  paint->back();
  EXPECT_EQ(body(2).color, factory(2, 2)) << "not palette colour 2, which nobody bought";
  open();
  EXPECT_EQ(body(2).color, factory(2, 2));
}

TEST_F(Looks, ABoughtPaletteColourZeroComesBackAtTheNextStart) {
  own(1);
  p().setInt("Money", 100000);
  open();
  // An int pref that was never set also reads as 0, so a bought colour 0 has to be told apart from
  // no purchase.
  paint->ActiveCurrentColor(0);
  paint->BuyFunc();
  open();
  EXPECT_EQ(body(1).color, palette(0));
}

TEST_F(Looks, AFlagPreviewIsUndoneByLeavingAndNoFlagResetsEveryCar) {
  own(4);
  p().setInt("defaultflag", 1);
  p().setInt("bodyflag4", 2);
  p().setInt("bodyflag7", 5);
  p().setInt("textureflagselected2", 1);
  p().setInt("textureflagselected5", 1);
  open();
  EXPECT_EQ(flag(4).mainTexture, "flag02");
  EXPECT_EQ(flag(7).mainTexture, "flag05");
  skin->setboolvalue(true);
  skin->Activeflag(11);  // not owned: a preview
  EXPECT_EQ(flag(4).mainTexture, "flag11");
  skin->back();
  EXPECT_EQ(flag(4).mainTexture, "flag02");
  // Car 4 is the current one; car 7 is checked too, to show that the reset reaches a car that is
  // not selected.
  skin->nullflag();
  open();
  for (int car : {4, 7}) EXPECT_EQ(flag(car).mainTexture, "flag_own") << car;
}

TEST_F(Looks, StoredNumbersOutsideTheCataloguesShowTheFactoryLook) {
  own(6);
  p().setInt("set6", 1);
  p().setInt("set", 1);
  p().setInt("defaultcolor6", 1);
  p().setInt("bodycolor6", 99);
  p().setInt("set7", 2);
  p().setInt("defaultmaterial7", 1);
  p().setInt("bodytexture7", -4);
  p().setInt("defaultflag", 1);
  p().setInt("bodyflag6", 300);
  open();
  EXPECT_EQ(body(6).color, factory(6, 0));
  EXPECT_EQ(body(7).mainTexture, "");
  EXPECT_EQ(flag(6).mainTexture, "flag_own");
  EXPECT_TRUE(e->log().contains("bodycolor6 = 99")) << "the bad value is named";
}

TEST_F(Looks, ASavedLiveryIsShownFromTheGalleryAndAMissingOneLeavesTheBodyAsItWas) {
  own(8);
  p().setInt("set8", 3);
  p().setInt("8customtexture", 1);
  // The slot is the stored number less 99: 101 gives slot 2, and car 8 with slot 2 gives
  // Livery_82.png. Further down, 104 gives slot 5, while 98 and 105 give no file name.
  p().setInt("8Livery", 101);  // slot 2
  Gallery& g = Gallery::current();
  g.requestPermission();
  Texture picture(4, 4);
  picture.fill({0.2f, 0.8f, 0.4f, 1});
  // The name x serves just to get the gallery folder, which must exist before the PNG is written
  // into it.
  std::filesystem::create_directories(std::filesystem::path(g.pathFor("x")).parent_path());
  writePng(g.pathFor("Livery_82.png"), picture);
  open();
  EXPECT_EQ(body(8).mainTexture, "gallery:Livery_82.png");
  std::shared_ptr<Texture> shown = TextureLibrary::find("gallery:Livery_82.png");
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(shown->getPixel(1, 1), picture.getPixel(1, 1));

  std::filesystem::remove(g.pathFor("Livery_82.png"));
  // A different texture is planted first, so a leftover gallery name cannot pass for an untouched
  // body.
  body(8).mainTexture = "skin05";
  paint->SetCarSelected(8);
  EXPECT_EQ(body(8).mainTexture, "skin05") << "an unreadable livery leaves the texture as it was";
  EXPECT_EQ(game::CarLook::liveryFile(8, 98), "");
  EXPECT_EQ(game::CarLook::liveryFile(8, 105), "");
  EXPECT_EQ(game::CarLook::liveryFile(8, 104), "Livery_85.png");
}

}  // namespace
