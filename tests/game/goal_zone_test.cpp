// The goal zone and the bay check on small fixture scenes: when each mode's
// level is won, the progression keys it writes, the classic-parking hold and
// heading windows, and the corner flags reported by the physics.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "engine/core/Engine.h"
#include "engine/physics/Physics.h"
#include "engine/prefs/Prefs.h"
#include "engine/services/Analytics.h"
#include "engine/services/Device.h"
#include "engine/ui/Widgets.h"
#include "engine/vehicle/VehicleController.h"
#include "game/driving/DrivingTypes.h"
#include "game/driving/checkparking.h"
#include "game/driving/gamemanger.h"
#include "game/driving/lastwaypoint.h"
#include "game/frontend/Levelselection.h"
#include "game/parking/ArrowDirection.h"
#include "game/parking/gamemangerparking.h"
#include "game/Statics.h"

using namespace engine;
using game::gamemanger;
using game::gamemangerparking;
using game::lastwaypoint;
using game::Levelselection;

namespace {

enum class Mode { Lesson, Classic, OneTap, FreeDrive };

// At most one of the three static flags is set. FreeDrive matches none of them, so it is expressed
// by all three being false.
void setMode(Mode m) {
  gamemanger::lernova = m == Mode::Lesson;
  gamemangerparking::parkingmode = m == Mode::Classic;
  gamemangerparking::parkingmodenew = m == Mode::OneTap;
}

// Sets the four static flags by hand, so a test can put the corners in the bay without markers or
// a bay trigger. No checkparking is in the fixture's scenes, so the values stay as the test left
// them until the game code clears them.
void setCorners(bool on) { lastwaypoint::p1 = lastwaypoint::p2 = lastwaypoint::p3 = lastwaypoint::p4 = on; }

// Builds a tiny level in code and keeps raw pointers into it. The pointers are refilled by make()
// on each scene load, so a test calls load() before it touches the car, the goal or the bar.
class GoalWorld : public ::testing::Test {
 protected:
  void SetUp() override {
    game::resetStatics();
    e = std::make_unique<Engine>();
    game::registerDrivingTypes(e->registry());
    Device::install(*e);
    Settings quiet;
    quiet.applyOverride("analytics.writeFile=false");
    AnalyticsStandIn::install(*e, quiet);
    // Gravity is off because several tests make the car non-kinematic with no floor under it; it
    // would otherwise fall while the hold is counted.
    PhysicsWorld::install(*e).setGravity(Vec3(0));
    // Scene 2 serves lessons and free driving, 7 classic parking and 8 one-tap. The lambda runs at
    // load time, not here, so make() sees the mode and yaw chosen by load().
    for (int index : {2, 7, 8}) e->registerScene({index, "level" + std::to_string(index), [this](Engine& en) { make(en); }});
  }
  void TearDown() override {
    e.reset();
    game::resetStatics();
  }

  // A level scene: its manager, the player's car (a kinematic body with a
  // box, moved by its transform) and the goal zone, a trigger box 20 m ahead
  // with its hint child, and the hold bar.
  void make(Engine& en) {
    GameObject* m = en.createObject("Manager");
    // Just one kind of manager exists per scene, and free driving takes the lesson branch. won()
    // relies on this to decide which manager to ask.
    if (mode_ == Mode::Classic || mode_ == Mode::OneTap) {
      parking = m->addComponent<gamemangerparking>();
    } else {
      lesson = m->addComponent<gamemanger>();
      lesson->totalxp = en.createObject("xp", m)->addComponent<Text>();
      lesson->american_totalxp = en.createObject("xp2", m)->addComponent<Text>();
    }
    car = en.createObject("Car");
    car->setTag("Player");
    car->transform().setEulerAngles(Vec3(0, yaw_, 0));
    body = car->addComponent<Rigidbody>();
    body->setKinematic(true);
    carBox = car->addComponent<BoxCollider>();
    carBox->setSize(Vec3(2, 1, 4));
    controller = car->addComponent<VehicleController>();
    controller->playerControlled = false;

    goalObject = en.createObject("Goal");
    // The raw goalObject pointer cannot be used once the zone is destroyed, so tests that expect
    // it to vanish ask this handle instead.
    goalRef = goalObject;
    goalObject->transform().setPosition(Vec3(0, 0, 20));
    auto* zone = goalObject->addComponent<BoxCollider>();
    zone->setTrigger(true);
    // Centred at z 20 and 8 long, the zone spans z 16 to 24. The car is 4 long and starts at z 0,
    // so its front reaches z 2 and it begins well outside.
    zone->setSize(Vec3(6, 4, 8));
    hint = en.createObject("Hint", goalObject);
    goal = goalObject->addComponent<lastwaypoint>();
    bar = en.createObject("HoldBar");
    bar->setActive(false);
    barImage = bar->addComponent<Image>();
    barImage->setFillAmount(0);
    goal->parkingwait = bar;
  }

  // Loads the level's scene and runs its first frame (which clears the corner flags).
  void load(Mode mode, int level, float carYaw = 0) {
    // Mode and yaw are stored before the scene is loaded because make() reads both while building
    // it.
    mode_ = mode;
    yaw_ = carYaw;
    setMode(mode);
    Levelselection::levelnum = level;
    // Both managers are cleared so that a pointer from an earlier load cannot mislead won();
    // make() then fills in one of them.
    lesson = nullptr;
    parking = nullptr;
    e->loadSceneNow(mode == Mode::Classic ? 7 : mode == Mode::OneTap ? 8 : 2);
    e->frame();
  }

  // Drives the car into the zone (or out to its start) and lets physics see it.
  void enter() {
    // The car is placed rather than driven, and one frame is enough for the trigger to report it.
    // Corner flags are untouched, so entry and corners can be tested apart.
    car->transform().setPosition(Vec3(0, 0, 20));
    e->frame();
  }
  void leave() {
    car->transform().setPosition(Vec3(0, 0, 0));
    e->frame();
  }
  bool won() const {
    // The lesson manager takes the flag on its next per-frame step.
    if (lesson) return lesson->outcome() == game::LevelResult::Outcome::Won || lesson->levelcomplete;
    return parking->levelcomplete;
  }
  Prefs& prefs() { return e->prefs(); }
  void expectPrefs(const std::map<std::string, int>& want) {
    // A missing key reads as 0, so an expected 0 also passes when the key was never written.
    for (const auto& [k, v] : want) EXPECT_EQ(prefs().getInt(k), v) << k;
  }

  Mode mode_ = Mode::Lesson;
  float yaw_ = 0;
  std::unique_ptr<Engine> e;
  gamemanger* lesson = nullptr;
  gamemangerparking* parking = nullptr;
  GameObject *car = nullptr, *goalObject = nullptr, *hint = nullptr, *bar = nullptr;
  Rigidbody* body = nullptr;
  BoxCollider* carBox = nullptr;
  VehicleController* controller = nullptr;
  lastwaypoint* goal = nullptr;
  Handle<GameObject> goalRef;  // reads missing once the zone is destroyed
  Image* barImage = nullptr;
};


using GoalZone = GoalWorld;

struct EntryCase {
  const char* name;
  Mode mode;
  int level;
  std::map<std::string, int> before;
  std::map<std::string, int> after;
};

// Entering the zone wins lessons and one-tap levels and writes the first win.
TEST_F(GoalZone, EntryWinsAndWritesTheFirstWin) {
  // A win opens the next level's key, but the mode's counter and level_tutorial move only when the
  // level is next in line. Lesson 29 with level at 29 raises it to 30; lesson 7 with level at 3
  // writes level8 and leaves 3. One-tap levels start at 1, so level 20 is next when the counter is
  // 19.
  const EntryCase cases[] = {
      {"lesson 0, fresh", Mode::Lesson, 0, {}, {{"level1", 1}, {"level", 1}, {"level_tutorial", 1}}},
      {"lesson 0 again", Mode::Lesson, 0, {{"level1", 1}, {"level", 1}, {"level_tutorial", 1}},
       {{"level1", 1}, {"level", 1}, {"level_tutorial", 1}}},
      {"lesson 3 replayed", Mode::Lesson, 3, {{"level4", 1}, {"level", 10}, {"level_tutorial", 14}},
       {{"level4", 1}, {"level", 10}, {"level_tutorial", 14}}},
      {"lesson 7 out of order", Mode::Lesson, 7, {{"level", 3}, {"level_tutorial", 5}},
       {{"level8", 1}, {"level", 3}, {"level_tutorial", 5}}},
      {"lesson 29", Mode::Lesson, 29, {{"level", 29}, {"level_tutorial", 40}},
       {{"level30", 1}, {"level", 30}, {"level_tutorial", 41}}},
      {"one-tap 20", Mode::OneTap, 20, {{"parkinglevelonetap", 19}, {"level_tutorial", 30}},
       {{"levelpm21", 1}, {"parkinglevelonetap", 20}, {"level_tutorial", 31}}},
      {"one-tap 1, fresh", Mode::OneTap, 1, {}, {{"levelpm2", 1}, {"parkinglevelonetap", 1}, {"level_tutorial", 1}}},
      {"one-tap 5 out of order", Mode::OneTap, 5, {{"parkinglevelonetap", 2}},
       {{"levelpm6", 1}, {"parkinglevelonetap", 2}, {"level_tutorial", 0}}},
  };
  for (const EntryCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Each row gets a fresh engine and empty prefs by running the fixture's own steps by hand.
    // Prefs are then set before load(), so the level starts with the row's progress.
    TearDown();
    SetUp();
    for (const auto& [k, v] : c.before) prefs().setInt(k, v);
    load(c.mode, c.level);
    // A non-zero count is planted so that the 0 checked after the win proves it was reset.
    game::ArrowDirection::totalwaypoint = 3;
    EXPECT_FALSE(won());
    enter();
    EXPECT_TRUE(won());
    EXPECT_EQ(game::ArrowDirection::totalwaypoint, 0) << "the guide has nothing left to point at";
    expectPrefs(c.after);
    if (c.mode == Mode::OneTap) {
      EXPECT_TRUE(body->isKinematic()) << "the car freezes at once";
    }
    EXPECT_TRUE(goalRef.missing()) << "the zone goes";
  }
}

TEST_F(GoalZone, OnlyThePlayersCarCounts) {
  load(Mode::Lesson, 2);
  // The tag changes after the load while the body and box stay the same, so the tag alone makes
  // the difference.
  car->setTag("Car");
  enter();
  EXPECT_FALSE(won());
  EXPECT_EQ(prefs().getInt("level3"), 0);
}

TEST_F(GoalZone, FreeDrivingHasNoGoal) {
  load(Mode::FreeDrive, 1);
  enter();
  EXPECT_FALSE(won());
  EXPECT_FALSE(prefs().hasKey("level2") || prefs().hasKey("level") || prefs().hasKey("level_tutorial"));
  EXPECT_FALSE(goalRef.missing());
  EXPECT_EQ(goal->player.get(), car) << "the entering car is still taken as the player";
}

TEST_F(GoalZone, OneTapLevelZeroIsNeverWon) {
  load(Mode::OneTap, 0);
  enter();
  EXPECT_FALSE(won());
  EXPECT_FALSE(prefs().hasKey("levelpm1"));
}

TEST_F(GoalZone, BayLessonsEndOnTheCorners) {
  struct Case {
    int lesson;
    bool entryWins;
    bool braked;  // braked instead of frozen
  };
  // Lessons 4 and 24 ignore entry and wait for the corners, while lesson 5 is won either way.
  // Lesson 24 also differs in how it stops the car.
  for (const Case c : {Case{4, false, false}, Case{5, true, false}, Case{24, false, true}}) {
    for (bool byEntry : {true, false}) {
      SCOPED_TRACE("lesson " + std::to_string(c.lesson) + (byEntry ? " entered" : " on the corners"));
      TearDown();
      SetUp();
      prefs().setInt("level", c.lesson);
      load(Mode::Lesson, c.lesson);
      if (byEntry) {
        enter();
        EXPECT_EQ(won(), c.entryWins) << "no corner is in the bay";
        if (!c.entryWins) {
          EXPECT_FALSE(goalObject->destroyRequested());
        }
        continue;
      }
      // The car starts out kinematic, so this is switched off first; otherwise the later check
      // could not tell a freeze from the initial state. The zone is never entered in this half, so
      // the corners win on their own.
      body->setKinematic(false);
      setCorners(true);
      e->frame();
      ASSERT_TRUE(won());
      expectPrefs({{"level" + std::to_string(c.lesson + 1), 1}, {"level", c.lesson + 1}, {"level_tutorial", 1}});
      EXPECT_EQ(body->isKinematic(), !c.braked) << "frozen in the bay, or braked in lesson 24";
      if (c.braked) {
        EXPECT_FLOAT_EQ(body->drag(), 3);
        EXPECT_FLOAT_EQ(controller->brakeInput, 1);
        EXPECT_TRUE(e->log().contains("inthepark"));
      } else {
        EXPECT_FLOAT_EQ(controller->brakeInput, 0);
      }
      EXPECT_TRUE(goalRef.missing());
    }
  }
}

TEST_F(GoalZone, LessonTwentyFourBrakesRatherThanFreezes) {
  // Unlike the table above, no stored level is set, so the win and the braking are shown not to
  // depend on earlier progress.
  load(Mode::Lesson, 24);
  body->setKinematic(false);
  setCorners(true);
  e->frame();
  EXPECT_TRUE(won());
  EXPECT_FALSE(body->isKinematic());
  EXPECT_FLOAT_EQ(body->drag(), 3);
}

TEST_F(GoalZone, AFailedLevelOpensNothing) {
  for (Mode mode : {Mode::Lesson, Mode::OneTap, Mode::Classic}) {
    SCOPED_TRACE(static_cast<int>(mode));
    TearDown();
    SetUp();
    load(mode, mode == Mode::Lesson ? 6 : 3);
    if (lesson) {
      lesson->levelfail = true;
      // The lesson manager needs a frame to turn the flag into an outcome, and the failure must be
      // settled before the car enters. The parking manager's flag is left standing as it is.
      e->frame();
      ASSERT_EQ(lesson->outcome(), game::LevelResult::Outcome::Failed);
    } else {
      parking->levelfail = true;
    }
    enter();
    setCorners(true);
    // 120 frames outlast the 101 a classic hold takes, so a hold that ran in spite of the failure
    // would have finished by now.
    e->runFrames(120);
    EXPECT_FALSE(won());
    for (const char* key : {"level7", "levelp4", "levelpm4", "level", "parkinglevel", "parkinglevelonetap", "level_tutorial"})
      EXPECT_FALSE(prefs().hasKey(key)) << key << ": no progression after a failure";
  }
}

TEST_F(GoalZone, AMissingManagerMakesTheZoneDoNothing) {
  load(Mode::Lesson, 6);
  e->destroy(lesson);
  // The frame lets the destruction take effect, after which the instance handle reads missing.
  e->frame();
  ASSERT_TRUE(gamemanger::instance.missing());
  enter();
  EXPECT_FALSE(prefs().hasKey("level7"));
  EXPECT_EQ(e->log().errorCount(), 0u);
}

// Classic parking: the corners in, the car frozen, the bar fills 0.01 a frame
// and the 101st frame ends the level; the next level opens on the first.
TEST_F(GoalZone, ClassicHoldEndsOnTheHundredAndFirstFrame) {
  load(Mode::Classic, 1);
  body->setKinematic(false);
  setCorners(true);
  // Progress is written on this first frame of the hold, long before the level is complete, which
  // is why the keys are checked here and again at the end: the second check shows they were not
  // counted twice.
  e->frame();
  expectPrefs({{"levelp2", 1}, {"parkinglevel", 1}, {"level_tutorial", 1}});
  EXPECT_TRUE(e->log().contains("levelp2=1"));
  EXPECT_TRUE(e->log().contains("parkinglevel=1"));
  EXPECT_TRUE(body->isKinematic());
  EXPECT_TRUE(bar->activeSelf());
  EXPECT_FLOAT_EQ(barImage->fillAmount(), 0.01f);
  // With the frame above this makes 100 steps, and rounding in the float sum leaves the bar just
  // short of full, so one more frame is needed.
  e->runFrames(99);
  EXPECT_FALSE(parking->levelcomplete);
  EXPECT_LT(barImage->fillAmount(), 1.0f) << "100 steps of 0.01 stay just below 1";
  EXPECT_TRUE(goalObject->activeSelf());
  e->frame();
  EXPECT_EQ(barImage->fillAmount(), 1.0f) << "the bar clamps";
  EXPECT_TRUE(parking->levelcomplete);
  EXPECT_FALSE(bar->activeSelf());
  EXPECT_FALSE(goalObject->activeSelf()) << "switched off, not destroyed";
  EXPECT_FALSE(goalObject->destroyRequested());
  EXPECT_FALSE(goal->park);
  expectPrefs({{"levelp2", 1}, {"parkinglevel", 1}, {"level_tutorial", 1}});
}

TEST_F(GoalZone, ClassicHoldPausesWhileACornerIsOut) {
  load(Mode::Classic, 5);
  setCorners(true);
  e->runFrames(50);
  // One corner out stops the bar without emptying it: 50 frames give 0.5, the next 30 add nothing,
  // and 51 more complete the 101.
  lastwaypoint::p3 = false;
  e->runFrames(30);
  EXPECT_NEAR(barImage->fillAmount(), 0.5f, 1e-4);
  lastwaypoint::p3 = true;
  e->runFrames(51);
  EXPECT_TRUE(parking->levelcomplete);
}

struct WindowCase {
  int level;
  float yaw;
  bool inside;
};

TEST_F(GoalZone, HeadingWindowsHaveExclusiveBounds) {
  // Yaw is in degrees and the limits themselves are outside. Level 22 accepts 81 and 299 but
  // refuses 80 and 300; level 24 refuses 40 and 180 but accepts 179.
  const WindowCase cases[] = {
      {21, 0, true},     {21, 279.5f, true}, {21, 280, false}, {21, 300, false}, {22, 60, false},
      {22, 80, false},   {22, 81, true},     {22, 299, true},  {22, 300, false}, {23, 90, true},
      {24, 40, false},   {24, 179, true},    {24, 180, false}, {27, 100, true},  {27, 200, false},
      {32, 40.5f, true}, {33, 280, false},   {34, 10, true},   {35, 80, false},  {36, 25, false},
      {36, 26, true},    {37, 280, false},   {37, 1, true},
  };
  for (const WindowCase& c : cases) {
    SCOPED_TRACE("level " + std::to_string(c.level) + " at " + std::to_string(c.yaw));
    TearDown();
    SetUp();
    load(Mode::Classic, c.level, c.yaw);
    // The heading is judged on entry and kept in goal->park, so this must come before the corners
    // are set.
    enter();
    EXPECT_EQ(goal->park, c.inside);
    if (c.level >= 21 && c.level <= 24) {
      EXPECT_EQ(hint->activeSelf(), !c.inside) << "the hint shows a wrong heading";
    } else {
      EXPECT_TRUE(hint->activeSelf()) << "other levels leave the hint alone";
    }
    // The hold starts only with the right heading.
    setCorners(true);
    e->frame();
    EXPECT_EQ(bar->activeSelf(), c.inside);
    EXPECT_EQ(prefs().getInt("levelp" + std::to_string(c.level + 1)), c.inside ? 1 : 0);
  }
}

TEST_F(GoalZone, WrongHeadingNeedsANewEntry) {
  load(Mode::Classic, 22, 60);
  enter();
  setCorners(true);
  e->runFrames(5);
  EXPECT_FALSE(bar->activeSelf()) << "the corners alone do not start the hold";
  EXPECT_TRUE(hint->activeSelf());
  // Nothing in this scene clears the hand-set corners when the car moves, so they are reset before
  // it leaves. The turn to 90 happens outside the zone, and the second entry then reads it as
  // inside level 22's window.
  setCorners(false);
  leave();
  car->transform().setEulerAngles(Vec3(0, 90, 0));
  enter();
  EXPECT_TRUE(goal->park);
  EXPECT_FALSE(hint->activeSelf());
  setCorners(true);
  e->frame();
  EXPECT_TRUE(bar->activeSelf());
  // Leaving drops the heading again.
  leave();
  EXPECT_FALSE(goal->park);
}

TEST_F(GoalZone, LevelsWithoutAWindowNeedTheCornersOnly) {
  for (int level : {1, 20, 25, 39, 40}) {
    SCOPED_TRACE("level " + std::to_string(level));
    TearDown();
    SetUp();
    // The car never enters the zone here, and the same heading of 250 is used throughout: without
    // a window, the corners alone start the hold and 101 frames finish it.
    load(Mode::Classic, level, 250);
    setCorners(true);
    e->runFrames(101);
    EXPECT_TRUE(parking->levelcomplete);
  }
}

// The bay check with the physics: four corner markers on the car stand in the
// bay's trigger while the car is fully in.
TEST_F(GoalZone, BayCornersFollowTheMarkers) {
  load(Mode::Classic, 2);
  GameObject* bay = e->createObject("Bay");
  // The bay lies behind the start, spanning z -33 to -27, clear of the goal zone at z 16 to 24.
  bay->transform().setPosition(Vec3(0, 0, -30));
  auto* zone = bay->addComponent<BoxCollider>();
  zone->setTrigger(true);
  zone->setSize(Vec3(4, 4, 6));
  bay->addComponent<game::checkparking>();
  GameObject* markers[4];
  // The markers sit just inside the car's 2 by 4 box, front pair first, and index i gets tag
  // p(i+1), matching the flags p1 to p4.
  const Vec3 corners[4] = {{-0.9f, 0, 1.9f}, {0.9f, 0, 1.9f}, {-0.9f, 0, -1.9f}, {0.9f, 0, -1.9f}};
  for (int i = 0; i < 4; ++i) {
    markers[i] = e->createObject("corner" + std::to_string(i), car);
    markers[i]->setTag("p" + std::to_string(i + 1));
    markers[i]->transform().setLocalPosition(corners[i]);
    auto* s = markers[i]->addComponent<SphereCollider>();
    s->setRadius(0.05f);
    s->setTrigger(true);
  }
  car->transform().setPosition(Vec3(0, 0, -30));
  e->runFrames(3);
  EXPECT_TRUE(lastwaypoint::allCornersIn());
  // Half out: the front corners leave the bay.
  car->transform().setPosition(Vec3(0, 0, -26));
  // With the car at z -26 the front markers stand at -24.1, past the bay's edge at -27, while the
  // rear ones at -27.9 are still inside.
  e->runFrames(3);
  EXPECT_FALSE(lastwaypoint::p1);
  EXPECT_FALSE(lastwaypoint::p2);
  EXPECT_TRUE(lastwaypoint::p3);
  EXPECT_TRUE(lastwaypoint::p4);
  car->transform().setPosition(Vec3(0, 0, -30));
  e->runFrames(3);
  EXPECT_TRUE(lastwaypoint::allCornersIn());
}

TEST_F(GoalZone, FirstFrameClearsTheCornerFlags) {
  // The flags are raised before the load on purpose. Because the first frame clears them, the
  // other tests call setCorners(true) after load(), never before.
  setCorners(true);
  load(Mode::Classic, 3);
  EXPECT_FALSE(lastwaypoint::p1 || lastwaypoint::p2 || lastwaypoint::p3 || lastwaypoint::p4);
  // The car was not driven into the zone, so the goal finds its player without an entry.
  EXPECT_EQ(goal->player.get(), car);
}

}  // namespace
