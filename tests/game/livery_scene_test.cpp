// The livery painter in the shipped menu scene, as a player uses it: stickers
// and a text stamped on car 4 and saved in slot 2 land in the PNG at the
// texture coordinates where the finger hit the car; after a fresh start the
// car wears that livery in a lesson; the walkthrough steps on first use only.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/Content.h"
#include "engine/Platform.h"
#include "engine/core/Engine.h"
#include "engine/input/Input.h"
#include "engine/prefs/Prefs.h"
#include "engine/render/Material.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Collider.h"
#include "engine/render/Camera.h"
#include <cstdio>
#include "engine/render/Png.h"
#include "engine/render/Texture.h"
#include "engine/scene_io/SceneFile.h"
#include "engine/services/Gallery.h"
#include "engine/services/Settings.h"
#include "engine/services/WallClock.h"
#include "engine/ui/UiSystem.h"
#include "engine/ui/Widgets.h"
#include "game/GameTypes.h"
#include "game/Statics.h"
#include "game/garage/TexturePainter.h"
#include "tests/TempDir.h"

namespace {

using namespace engine;
using game::TexturePainter;

const std::string kContent = std::string(DS_SOURCE_DIR) + "/content";
const std::string kLivery = "Canvas/Garage/Livery/";

class LiveryScene : public ::testing::Test {
 protected:
  void SetUp() override { game::resetStatics(); }
  void TearDown() override {
    e.reset();
    game::resetStatics();
  }

  // A new engine on the test's store and gallery, in the menu after its first frames.
  void start() {
    e.reset();
    game::resetStatics();
    e = std::make_unique<Engine>();
    e->setPrefs(std::make_unique<Prefs>(dir.path("prefs.db")));
    Settings s = Settings::fromFile(kContent + "/settings/device.json");
    s.applyOverride("galleryFolder=" + dir.path("gallery"));
    installPlatform(*e, s);
    WallClock::current().set(*LocalDateTime::parse("2026-03-02 09:00:00"));
    game::registerGameTypes(e->registry());
    registerContent(*e, kContent);
    // Car 4 is owned and chosen for play: the garage shows it.
    e->prefs().setInt("4CarUnlocked", 1);
    e->prefs().setInt("whichcar", 4);
    e->loadSceneNow(1);
    frames(3);
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) e->frame();
  }
  void seconds(double s) { frames(static_cast<int>(s * 60 + 0.5)); }
  void tap(const std::string& path) {
    GameObject* o = e->findByPath(path);
    ASSERT_NE(o, nullptr) << path;
    EXPECT_TRUE(e->subsystem<UiSystem>()->tap(*o)) << path;
    frames(1);
  }
  void touch(Vec2 at) {
    Input& in = *e->subsystem<Input>();
    in.touchBegin(0, at);
    e->frame();
    in.touchEnd(0, at);
    e->frame();
  }
  // Into the painter with car 4 owned and chosen.
  void openPainter() {
    if (GameObject* privacy = e->findByPath("Canvas/PrivacyPolicy"); privacy && privacy->activeInHierarchy())
      tap("Canvas/PrivacyPolicy/Accept");
    tap("Canvas/Menu/Buttons/Garage");
    tap("Canvas/Garage/LiveryButton");
    if (GameObject* ok = e->findByPath("Canvas/GalleryPermission/Ok"); ok && ok->activeInHierarchy())
      tap("Canvas/GalleryPermission/Ok");
    painter = e->findObjectOfType<TexturePainter>();
    ASSERT_NE(painter, nullptr);
    frames(30);
  }
  // Points on the car's body the garage camera sees, on a grid over the
  // screen's middle, whose canvas places lie apart so no stamp covers another.
  std::vector<Vec2> pointsOnTheCar(size_t n) {
    std::vector<Vec2> found;
    std::vector<Vec3> places;
    for (float y = 200; y <= 800 && found.size() < n; y += 15)
      for (float x = 400; x <= 1500 && found.size() < n; x += 30) {
        Vec3 place;
        if (!painter->HitTestUVPosition({x, y}, place)) continue;
        if (std::abs(place.x) > 0.4f || std::abs(place.y) > 0.4f) continue;
        bool apart = true;
        for (const Vec3& p : places) apart = apart && glm::length(p - place) > 0.12f;
        if (!apart) continue;
        found.push_back({x, y});
        places.push_back(place);
      }
    return found;
  }

  TempDir dir{"livery_scene"};
  std::unique_ptr<Engine> e;
  TexturePainter* painter = nullptr;
};

TEST_F(LiveryScene, StampsSavedInSlotTwoAreInThePngWhereTheyHitAndTheCarWearsItInALessonAfterARestart) {
  start();
  ASSERT_NO_FATAL_FAILURE(openPainter());
  EXPECT_EQ(painter->CarIndex, 4);
  tap(kLivery + "Panels/Stickers/Page0/Sticker0");
  tap(kLivery + "Explain/Ok");
  const std::vector<Vec2> points = pointsOnTheCar(4);
  ASSERT_EQ(points.size(), 4u) << "the sticker mesh is under the garage camera";
  // Three stickers (red star, yellow circle, blue heart), then a text.
  const int stickers[] = {0, 1, 2};
  for (int i = 0; i < 3; ++i) {
    tap(kLivery + "Panels/Stickers/Page0/Sticker" + std::to_string(stickers[i]));
    if (!painter->ISenabled) touch(points[static_cast<size_t>(i)]);
    touch(points[static_cast<size_t>(i)]);
  }
  ASSERT_EQ(painter->brushCounter, 3);
  painter->SetTextString("GO");
  tap(kLivery + "Tools/Text");
  tap(kLivery + "Panels/Text/Font0");
  touch(points[3]);
  ASSERT_EQ(painter->brushCounter, 4);
  std::vector<Vec2> uvs;
  for (int i = 0; i < 3; ++i) {
    const Vec3 p = painter->placed(i)->transform().localPosition();
    uvs.push_back({p.x + 0.5f, p.y + 0.5f});
  }

  tap(kLivery + "Tools/Save");
  tap(kLivery + "SaveSlots/Slot2");
  Gallery& gallery = Gallery::current();
  const std::string file = gallery.pathFor("Livery_42.png");
  EXPECT_FALSE(e->prefs().hasKey("4Livery"));
  seconds(0.3);
  ASSERT_TRUE(std::filesystem::exists(file));
  EXPECT_EQ(e->prefs().getInt("4Livery"), 101);
  EXPECT_EQ(e->prefs().getInt("set"), 3);
  EXPECT_EQ(e->prefs().getInt("4customtexture"), 1);
  const Texture png = readPng(file);
  EXPECT_EQ(png.width(), 1024);
  EXPECT_EQ(png.height(), 1024);
  const Color want[] = {{0.91f, 0.19f, 0.16f, 1}, {1, 0.8f, 0, 1}, {0.16f, 0.49f, 0.88f, 1}};
  for (int i = 0; i < 3; ++i) {
    const Color c = png.getPixel(static_cast<int>(uvs[static_cast<size_t>(i)].x * 1024),
                                 static_cast<int>(uvs[static_cast<size_t>(i)].y * 1024));
    EXPECT_NEAR(c.r, want[i].r, 0.06f) << "sticker " << i;
    EXPECT_NEAR(c.g, want[i].g, 0.06f) << "sticker " << i;
    EXPECT_NEAR(c.b, want[i].b, 0.06f) << "sticker " << i;
  }
  seconds(3);
  // Leaving puts the saved livery back on the car: a stamp placed since stays off it.
  touch(points[3]);
  tap(kLivery + "Back");
  Material* shown = MaterialLibrary::find("Car/Car04");
  ASSERT_NE(shown, nullptr);
  EXPECT_NE(shown->mainTexture, "LiveryCanvas");
  EXPECT_FALSE(shown->mainTexture.empty());
  seconds(0.5);
  EXPECT_NE(shown->mainTexture, "LiveryCanvas") << "the painter closed: nothing turns the canvas back on";
  e->prefs().flush();

  // A fresh start: the menu puts the saved livery on the car, which a lesson shares.
  start();
  e->loadSceneNow(2);
  frames(2);
  Material* body = MaterialLibrary::find("Car/Car04");
  ASSERT_NE(body, nullptr);
  ASSERT_FALSE(body->mainTexture.empty()) << "the lesson's car wears a picture";
  auto worn = TextureLibrary::find(body->mainTexture);
  ASSERT_NE(worn, nullptr);
  ASSERT_EQ(worn->width(), 1024);
  for (const Vec2& uv : uvs)
    EXPECT_EQ(worn->getPixel(static_cast<int>(uv.x * 1024), static_cast<int>(uv.y * 1024)),
              png.getPixel(static_cast<int>(uv.x * 1024), static_cast<int>(uv.y * 1024)));
}

TEST_F(LiveryScene, TheWalkthroughStepsOnFirstUseOnly) {
  start();
  ASSERT_NO_FATAL_FAILURE(openPainter());
  GameObject* one = e->findByPath(kLivery + "OneFinger");
  GameObject* explain = e->findByPath(kLivery + "Explain");
  ASSERT_TRUE(one && explain);
  EXPECT_TRUE(one->activeSelf()) << "first use: the hand points at the stickers";
  tap(kLivery + "Panels/Stickers/Page0/Sticker1");
  EXPECT_EQ(e->prefs().getInt("buyonce"), 1);
  EXPECT_FALSE(one->activeSelf());
  EXPECT_TRUE(explain->activeSelf());
  tap(kLivery + "Explain/Ok");
  EXPECT_EQ(e->prefs().getInt("buyonce"), 2);
  EXPECT_FALSE(explain->activeSelf());
  tap(kLivery + "Sides/Apply");
  EXPECT_EQ(e->prefs().getInt("buyonce"), 5);
  e->prefs().flush();

  // Next time nothing of the walkthrough comes back.
  start();
  ASSERT_NO_FATAL_FAILURE(openPainter());
  tap(kLivery + "Panels/Stickers/Page0/Sticker1");
  EXPECT_FALSE(e->findByPath(kLivery + "OneFinger")->activeSelf());
  EXPECT_FALSE(e->findByPath(kLivery + "Explain")->activeSelf());
  EXPECT_EQ(e->prefs().getInt("buyonce"), 5);
}

TEST_F(LiveryScene, TheViewSlidesAlongTheCarAndComesBackToTheMiddle) {
  start();
  ASSERT_NO_FATAL_FAILURE(openPainter());
  GameObject* camera = e->findByPath("Main Camera");
  ASSERT_NE(camera, nullptr);
  tap(kLivery + "Sides/Left");
  seconds(8);
  const Vec3 side = camera->transform().position();
  struct Step {
    const char* button;
    float along;  // the camera's move along the car (z, towards its nose) from the side view
  };
  for (const Step& s : {Step{"Nose", 1.2f}, Step{"Tail", -1.2f}, Step{"Mid", 0.0f}}) {
    SCOPED_TRACE(s.button);
    tap(kLivery + "Sides/" + s.button);
    seconds(8);
    const Vec3 at = camera->transform().position();
    EXPECT_NEAR(at.z - side.z, s.along, 0.05f);
    EXPECT_NEAR(at.x, side.x, 0.05f) << "the view keeps its side";
  }
  // Leaving the painter puts the views back, so the next visit starts in the middle.
  tap(kLivery + "Sides/Tail");
  tap(kLivery + "Back");
  seconds(4);
  GameObject* views = e->findByPath("PaintViews");
  ASSERT_NE(views, nullptr);
  EXPECT_NEAR(glm::length(views->transform().localPosition()), 0.0f, 0.02f);
}

}  // namespace
