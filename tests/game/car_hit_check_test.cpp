// The car's obstacle-hit counter and the lessons' fail trigger, on a small
// fixture: a kinematic car moved by its transform onto static boxes.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/Engine.h"
#include "engine/physics/Physics.h"
#include "engine/prefs/Prefs.h"
#include "engine/services/Device.h"
#include "engine/ui/Widgets.h"
#include "game/driving/DrivingTypes.h"
#include "game/driving/gamemanger.h"
#include "game/parking/ParkingTypes.h"
#include "game/parking/car_hit_check.h"
#include "game/parking/gamemangerparking.h"
#include "game/Statics.h"

using namespace engine;
using game::car_hit_check;
using game::gamemanger;
using game::gamemangerparking;

namespace {

// The levels sit on both edges of each band, so a bound that slips by one shows up: 12 still
// allows 12 hits while 13 allows 10, and 27 still allows 6 while 28 allows 4.
TEST(CarHitAllowance, BandsByLevelNumber) {
  struct Case {
    int level, allowance;
  };
  const Case cases[] = {{0, 12}, {12, 12}, {13, 10}, {17, 10}, {18, 8}, {20, 8}, {22, 8},
                        {23, 6}, {27, 6},  {28, 4},  {39, 4},  {40, 0}, {41, 0}};
  for (const Case& c : cases) EXPECT_EQ(car_hit_check::allowanceFor(c.level, 0), c.allowance) << "level " << c.level;
  // The loop passes 0 as the value to keep, so its 0 for level 40 could be either a band of its
  // own or no band. Passing 4 and getting 4 back settles that no band matched.
  EXPECT_EQ(car_hit_check::allowanceFor(40, 4), 4) << "outside every band the allowance keeps its value";
}

// Every test drives the same car along the x axis. The car is 2 wide and each box 1 wide, so a car
// at x covers x - 1 to x + 1. ObstacleA covers 19.5 to 20.5, ObstacleB 21.5 to 22.5 and the kerb
// -20.5 to -19.5. At 19.5 the car touches A alone, at 21 both obstacles, at -19.5 the kerb and at
// 0 nothing.
class HitWorld : public ::testing::Test {
 protected:
  void SetUp() override {
    game::resetStatics();
    e = std::make_unique<Engine>();
    game::registerDrivingTypes(e->registry());
    game::registerParkingTypes(e->registry());
    device = &Device::install(*e);
    PhysicsWorld::install(*e).setGravity(Vec3(0));
    // The builders run inside loadSceneNow, not here, so they read level_ and startX_ as they
    // stand at load time. A test must set those before it loads.
    e->registerScene({7, "parking", [this](Engine& en) { make(en, false); }});
    e->registerScene({2, "lesson", [this](Engine& en) { make(en, true); }});
  }
  void TearDown() override {
    // The engine goes first, so the reset that follows also clears whatever its objects leave in
    // the statics while they are destroyed.
    e.reset();
    game::resetStatics();
  }

  // The manager, the car with the counter and its texts, and three boxes
  // side by side: two obstacles 1 m apart and a fail trigger.
  void make(Engine& en, bool lessonScene) {
    GameObject* m = en.createObject("Manager");
    if (lessonScene) {
      lesson = m->addComponent<gamemanger>();
      lesson->totalxp = en.createObject("xp", m)->addComponent<Text>();
      lesson->american_totalxp = en.createObject("xp2", m)->addComponent<Text>();
    } else {
      parking = m->addComponent<gamemangerparking>();
      // The level number is in place before any physics step, because a contact may need the
      // level's allowance before the first start pass.
      parking->levelnum = level_;
    }
    car = en.createObject("Car");
    car->setTag("Player");
    car->transform().setPosition(Vec3(startX_, 0, 0));
    car->addComponent<Rigidbody>()->setKinematic(true);
    car->addComponent<BoxCollider>()->setSize(Vec3(2, 1, 4));
    hit = car->addComponent<car_hit_check>();
    hit->hits = en.createObject("Hits")->addComponent<Text>();
    hit->hit_america = en.createObject("HitsRight")->addComponent<Text>();
    hit->leveltext = en.createObject("LevelText")->addComponent<Text>();
    alarm = en.createObject("Alarm");
    // The alarm begins hidden, so finding it active later proves that a contact switched it on.
    alarm->setActive(false);
    hit->carhitalram = alarm;
    box(en, "ObstacleA", "obstacle", Vec3(20, 0, 0));
    box(en, "ObstacleB", "obstacle", Vec3(22, 0, 0));
    box(en, "Kerb", "failtrigger", Vec3(-20, 0, 0));
  }
  static void box(Engine& en, const std::string& name, const std::string& tag, Vec3 at) {
    GameObject* o = en.createObject(name);
    o->setTag(tag);
    o->transform().setPosition(at);
    o->addComponent<BoxCollider>()->setSize(Vec3(1, 1, 1));
  }

  void load(int scene, int level = 1) {
    level_ = level;
    // The old managers go away with their scene. make() sets just one of the two, so the other
    // stays null instead of pointing into the scene before.
    lesson = nullptr;
    parking = nullptr;
    e->loadSceneNow(scene);
    e->frame();
    e->frame();
  }
  // Puts the car at x and lets physics see it (a frame is shorter than a
  // fixed step, so two frames make sure one step ran).
  void moveTo(float x) {
    car->transform().setPosition(Vec3(x, 0, 0));
    e->frame(16667);
    e->frame(16667);
  }
  // The journal belongs to the device installed in SetUp, so the count runs over the whole test,
  // across scene loads as well.
  int vibrations() const {
    int n = 0;
    for (const auto& ev : device->journal()) n += ev.what == "vibrate";
    return n;
  }

  std::unique_ptr<Engine> e;
  Device* device = nullptr;
  int level_ = 1;
  float startX_ = 0;
  gamemanger* lesson = nullptr;
  gamemangerparking* parking = nullptr;
  GameObject *car = nullptr, *alarm = nullptr;
  car_hit_check* hit = nullptr;
};

using CarHitCheck = HitWorld;

TEST_F(CarHitCheck, CountsContactsUpToTheAllowanceThenFails) {
  load(7, 12);
  EXPECT_EQ(hit->leveltext->text(), "LEVEL Failed");
  EXPECT_EQ(hit->hits->text(), "0/12");
  // Each round needs the trip back to 0: a new contact counts after the car has left the last one,
  // and leaving also hides the alarm.
  for (int k = 1; k <= 12; ++k) {
    moveTo(19.5f);
    EXPECT_TRUE(alarm->activeSelf()) << "contact " << k;
    moveTo(0);
    EXPECT_FALSE(alarm->activeSelf());
  }
  EXPECT_EQ(hit->carhit, 12);
  EXPECT_EQ(hit->hits->text(), "12/12");
  EXPECT_EQ(hit->hit_america->text(), "12/12");
  EXPECT_EQ(vibrations(), 12);
  // Using up the allowance is not yet a failure: at 12/12 the level still runs, and the contact
  // after that ends it without raising carhit to 13.
  EXPECT_FALSE(parking->levelfail);
  moveTo(19.5f);
  EXPECT_TRUE(parking->levelfail) << "the thirteenth contact fails the level";
  EXPECT_EQ(vibrations(), 12) << "the failing contact does not vibrate";
  EXPECT_EQ(hit->carhit, 12);
}

TEST_F(CarHitCheck, LastLevelFailsOnTheFirstContact) {
  load(7, 40);
  // Level 40 is outside the bands, so the allowance is 0 and the first contact is already one too
  // many.
  EXPECT_EQ(hit->hits->text(), "0/0");
  moveTo(19.5f);
  EXPECT_TRUE(parking->levelfail);
  EXPECT_EQ(vibrations(), 0);
}

TEST_F(CarHitCheck, AContactBeforeTheFirstFrameCountsAgainstTheLevelsAllowance) {
  startX_ = 19.5f;  // the car starts touching an obstacle
  level_ = 5;
  // load() would run two ordinary frames of its own, so the scene is loaded directly to control
  // the length of the very first frame.
  e->loadSceneNow(7);
  e->frame(20000);  // a physics step before the first frame's start pass
  EXPECT_FALSE(parking->levelfail);
  // If the allowance were still 0 at this moment, the contact would fail the level as it does on
  // level 40. The count must also survive the start pass, which the text after the next frame
  // shows as 1/12.
  EXPECT_EQ(hit->carhit, 1);
  e->frame();
  EXPECT_EQ(hit->hits->text(), "1/12");
}

TEST_F(CarHitCheck, TwoObstaclesAtOnceCountOnce) {
  load(7, 5);
  moveTo(21);  // touching both boxes
  EXPECT_EQ(hit->carhit, 1);
  EXPECT_EQ(vibrations(), 2) << "both contacts vibrate, one counts";
  EXPECT_TRUE(alarm->activeSelf());
  // At 20.2 the car covers 19.2 to 21.2, which clears B at 21.5 but not A. Leaving one obstacle is
  // enough to re-arm, so touching B again raises the count to 2 although A was never left.
  moveTo(20.2f);  // off B, still on A: the alarm goes and counting re-arms
  EXPECT_FALSE(alarm->activeSelf());
  moveTo(21);
  EXPECT_EQ(hit->carhit, 2);
}

TEST_F(CarHitCheck, FailTriggerFailsTheLessonHalfASecondLater) {
  load(2);
  moveTo(-19.5f);
  EXPECT_EQ(vibrations(), 1);
  EXPECT_FALSE(lesson->hasResult());
  // 28 frames of 16667 microseconds are about 0.467 s, and the 4 after them bring it to about
  // 0.533 s, so the two checks lie on either side of the half second.
  for (int i = 0; i < 28; ++i) e->frame(16667);
  EXPECT_FALSE(lesson->hasResult()) << "not before half a second of game time";
  for (int i = 0; i < 4; ++i) e->frame(16667);
  EXPECT_EQ(lesson->outcome(), game::LevelResult::Outcome::Failed);
}

TEST_F(CarHitCheck, ASecondTouchVibratesButTheLessonFailsOnce) {
  load(2);
  moveTo(-19.5f);
  moveTo(0);
  moveTo(-19.5f);
  EXPECT_EQ(vibrations(), 2) << "each touch before the fail vibrates";
  int fails = 0;
  // 60 frames are about one second, long enough for both delayed fails to come due. levelfail is
  // added up frame by frame, so a sum of 1 means the flag was up in a single frame.
  for (int i = 0; i < 60; ++i) {
    e->frame(16667);
    fails += lesson->levelfail;
  }
  EXPECT_EQ(lesson->outcome(), game::LevelResult::Outcome::Failed);
  EXPECT_EQ(fails, 1) << "the second delayed fail finds the level over and raises nothing";
}

TEST_F(CarHitCheck, ObstaclesDoNothingInALessonAndKerbsNothingInParking) {
  load(2);
  moveTo(19.5f);
  EXPECT_EQ(hit->carhit, 0);
  EXPECT_EQ(hit->hits->text(), "0/0");
  EXPECT_EQ(vibrations(), 0);
  load(7, 3);
  moveTo(-19.5f);
  // 40 frames are about 0.667 s, past the half-second delay a lesson uses, so a late failure would
  // have shown by now.
  for (int i = 0; i < 40; ++i) e->frame(16667);
  EXPECT_EQ(vibrations(), 0);
  EXPECT_FALSE(parking->levelfail);
}

}  // namespace
