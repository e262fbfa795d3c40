// The generated lesson scenes (content/scenes/scene2.json .. scene6.json)
// loaded through the content loader with every game type registered: each
// lesson starts cleanly at its spawn point, the goal zone lies on the road
// ahead, and scene 2 plays free driving.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdio>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/Platform.h"
#include "engine/audio/AudioClip.h"
#include "engine/core/Engine.h"
#include "engine/prefs/Prefs.h"
#include "engine/scene_io/SceneFile.h"
#include "engine/services/Analytics.h"
#include "engine/services/Localization.h"
#include "engine/services/Settings.h"
#include "engine/ui/Widgets.h"
#include "engine/physics/Physics.h"
#include "engine/traffic/Traffic.h"
#include "engine/vehicle/VehicleController.h"
#include "game/GameTypes.h"
#include "game/driving/Camerarotation.h"
#include "game/driving/TutorialScript.h"
#include "game/driving/gamemanger.h"
#include "game/frontend/Levelselection.h"
#include "game/Statics.h"
#include "tests/game/LessonTable.h"

using namespace engine;
using game::gamemanger;
using game::Levelselection;

namespace {

constexpr int kLessons = 30;
constexpr int kCars = 21;
constexpr float kPi = 3.14159265f;

std::string scenePath(int scene) {
  return std::string(DS_SOURCE_DIR) + "/content/scenes/scene" + std::to_string(scene) + ".json";
}

std::string errors(Engine& e) {
  std::string out;
  for (const Log::Line& l : e.log().lines())
    if (l.level == Log::Level::Error) out += l.text + "\n";
  return out;
}

// Degrees between the car's heading and a yaw, in the ground plane.
float headingError(const GameObject& car, float yaw) {
  const Vec3 f = car.transform().forward();
  const float got = std::atan2(f.x, f.z);
  float d = std::fabs(got - yaw * kPi / 180.0f);
  while (d > kPi) d = std::fabs(d - 2 * kPi);
  return d * 180.0f / kPi;
}

float groundDistance(const Vec3& a, const Vec3& b) { return std::hypot(a.x - b.x, a.z - b.z); }

// The lessons as content/lessons/lessons.json gives them, which the scenes carry.
const gamemanger::LessonPlan& plan(int lesson) {
  static const std::vector<gamemanger::LessonPlan> table = shippedLessonTable();
  return table.at(static_cast<size_t>(lesson));
}
float heading(int lesson, bool rightHand) {
  const gamemanger::LessonPlan& p = plan(lesson);
  return rightHand ? p.headingRight : p.headingLeft;
}

class LessonScene : public ::testing::Test {
 protected:
  std::unique_ptr<Engine> e;
  AnalyticsStandIn* analytics = nullptr;

  // A fresh engine with the lesson scenes registered.
  void fresh() {
    e.reset();
    game::resetStatics();
    e = std::make_unique<Engine>();
    // The content's English table (the lesson guide's sentences among it),
    // with test texts for the lesson keys the objective is looked up by.
    std::unordered_map<std::string, std::string> texts;
    const nlohmann::json english =
        nlohmann::json::parse(std::ifstream(std::string(DS_SOURCE_DIR) + "/content/texts/English.json"));
    for (const auto& [key, value] : english.items())
      if (value.is_string()) texts[key] = value.get<std::string>();
    for (int i = 0; i < kLessons; ++i) texts["level" + std::to_string(i)] = "lesson " + std::to_string(i);
    Localization::setTable("English", texts);
    AudioLibrary::loadCatalogue(std::string(DS_SOURCE_DIR) + "/content/audio/clips.json");

    installPlatform(*e, Settings());
    Settings quiet;
    quiet.applyOverride("analytics.writeFile=false");
    analytics = &AnalyticsStandIn::install(*e, quiet);
    game::registerGameTypes(e->registry());
    const TemplateLookup templates = templateFolder(std::string(DS_SOURCE_DIR) + "/content/templates");
    for (int s = 2; s <= 6; ++s) registerSceneFile(*e, s, scenePath(s), templates);
  }
  void TearDown() override {
    e.reset();
    game::resetStatics();
  }

  Prefs& prefs() { return e->prefs(); }

  void chooseSide(bool rightHand) {
    prefs().setInt("pakistani_style", rightHand ? 0 : 1);
    prefs().setInt("american_style", rightHand ? 1 : 0);
    prefs().setInt("control_pakistani_style", rightHand ? 0 : 1);
    prefs().setInt("control_american_style", rightHand ? 1 : 0);
  }

  void play(int lesson, bool lessons, int car = 0) {
    prefs().setInt("whichcar", car);
    Levelselection::levelnum = lesson;
    gamemanger::lernova = lessons;
    e->loadScene(lessons ? shippedLessonScene(lesson) : shippedFreeDrivingScene());
    e->runFrames(60);  // a second: a car without a road under it would have fallen by metres
  }

  gamemanger& manager() { return gamemanger::instance.require(); }

  // The cars of the scene that are active.
  std::vector<GameObject*> activeCars() {
    std::vector<GameObject*> out;
    for (const auto& c : manager().playervehicels)
      if (c && c->activeInHierarchy()) out.push_back(c.get());
    return out;
  }
};

struct LessonCase {
  int lesson;
  bool rightHand;
};

std::vector<LessonCase> everyLessonBothSides() {
  std::vector<LessonCase> out;
  for (int n = 0; n < kLessons; ++n)
    for (bool right : {false, true}) out.push_back({n, right});
  return out;
}

TEST_F(LessonScene, EveryLessonStartsAtItsSpawnFacingItsHeading) {
  for (const LessonCase& c : everyLessonBothSides()) {
    SCOPED_TRACE("lesson " + std::to_string(c.lesson) + (c.rightHand ? " right-hand" : " left-hand"));
    fresh();
    chooseSide(c.rightHand);
    play(c.lesson, true, c.lesson % kCars);
    ASSERT_EQ(errors(*e), "");
    ASSERT_EQ(e->activeSceneBuildIndex(), shippedLessonScene(c.lesson));

    gamemanger& m = manager();
    ASSERT_EQ(m.playervehicels.size(), static_cast<size_t>(kCars));
    const std::vector<GameObject*> cars = activeCars();
    ASSERT_EQ(cars.size(), 1u);
    GameObject* car = cars[0];
    EXPECT_EQ(car, m.playervehicels[static_cast<size_t>(c.lesson % kCars)].get());
    EXPECT_EQ(e->findWithTag("Player"), car);

    const auto& spawns = c.rightHand ? m.spawnpositonslefthand : m.spawnpositons;
    const Vec3 spawn = spawns.at(static_cast<size_t>(c.lesson))->transform().position();
    const Vec3 at = car->transform().position();
    EXPECT_LT(groundDistance(at, spawn), 0.2f);
    EXPECT_NEAR(at.y, spawn.y, 0.1f) << "the car does not rest on a road at its spawn point";
    EXPECT_LT(headingError(*car, heading(c.lesson, c.rightHand)), 0.5f);

    EXPECT_EQ(m.objective->text(), plan(c.lesson).objective);
    EXPECT_EQ(prefs().getInt("TotalScore", -1), 0);
    EXPECT_TRUE(m.levelobjects.at(static_cast<size_t>(c.lesson))->activeInHierarchy());
    EXPECT_FALSE(m.loadingscreen->activeInHierarchy()) << "nothing hides the loading screen";
    EXPECT_FALSE(m.hasResult());
  }
}

// Driving straight ahead from the spawn point reaches the lesson's goal zone
// on the lessons whose road runs straight; the lessons that end on entry are
// then won. The roads that turn are driven round by the autopilot
// (tests/app/lesson_runs_test.cpp).
TEST_F(LessonScene, DrivingAheadReachesTheGoal) {
  const std::set<int> turning = {0, 4, 5, 7, 8, 9, 10, 16, 19};
  for (const LessonCase& c : everyLessonBothSides()) {
    if (c.lesson == 24) continue;  // it ends on the bay corners only
    if (turning.count(c.lesson)) continue;
    SCOPED_TRACE("lesson " + std::to_string(c.lesson) + (c.rightHand ? " right-hand" : " left-hand"));
    fresh();
    chooseSide(c.rightHand);
    play(c.lesson, true);
    GameObject* car = activeCars().at(0);
    auto* controller = car->getComponent<VehicleController>();
    ASSERT_NE(controller, nullptr);
    controller->playerControlled = false;
    controller->startEngine();
    controller->gasInput = 0.6f;
    bool won = false;
    GameObject* panel = e->findByPath("Canvas/SignPanel");
    auto* guide = e->findObjectOfType<game::TutorialScript>();
    for (int i = 0; i < 1200 && !won; ++i) {
      e->frame();
      // The guide's panels that wait for the player are closed as a player does (their OK button).
      if (panel && guide && panel->activeInHierarchy() && i % 60 == 59) guide->displaypanel1off();
      won = prefs().getInt("Money", 0) > 0 || manager().Tutorialcomplete->activeSelf();
    }
    EXPECT_TRUE(won) << "car ended at " << car->transform().position().x << ", " << car->transform().position().z;
    EXPECT_EQ(errors(*e), "");
  }
}

// A traffic car that comes up behind the standing lesson car is held by the
// car's guard before it can run into it, and goes on once the car has driven off.
TEST_F(LessonScene, ATrafficCarComingUpBehindTheLessonCarIsHeldUntilTheCarDrivesOff) {
  fresh();
  chooseSide(false);
  play(3, true);
  GameObject* car = activeCars().at(0);
  GameObject* traffic = e->findByPath("Lessons/Lesson03/LeftHandTraffic/Traffic/TrafficCar0");
  ASSERT_NE(traffic, nullptr);
  traffic->parent()->setActive(true);
  // Onto a lane of its own straight through the car, 25 m behind it.
  const Vec3 at = car->transform().position();
  const Vec3 fwd = car->transform().forward();
  auto* mover = traffic->getComponent<TrafficCarMover>();
  mover->path = {at - fwd * 60.0f, at + fwd * 200.0f};
  mover->loop = false;
  mover->distance = 35;
  traffic->getComponent<Rigidbody>()->setPosition(mover->pointAhead(0));
  auto* ai = traffic->getComponent<TrafficCarController>();
  ai->lookAhead = 3;  // it would otherwise stop for the car by itself
  auto* body = traffic->getComponent<Rigidbody>();
  bool held = false;
  for (int i = 0; i < 600 && !held; ++i) {
    e->frame();
    held = body->isKinematic();
  }
  ASSERT_TRUE(held) << "never held";
  const float gap = glm::length(traffic->transform().position() - car->transform().position());
  EXPECT_GT(gap, 4.2f) << "held before it reached the car";
  e->runFrames(120);
  EXPECT_TRUE(body->isKinematic()) << "held while the car stands";
  auto* controller = car->getComponent<VehicleController>();
  controller->playerControlled = false;
  controller->startEngine();
  controller->gasInput = 1;
  for (int i = 0; i < 600 && body->isKinematic(); ++i) e->frame();
  EXPECT_FALSE(body->isKinematic()) << "let go once the car has driven off";
  EXPECT_EQ(errors(*e), "");
}

// With the layout's auto-view toggle on, the look-around starts before the
// turn lesson's junction and turns the camera for about 8 s.
TEST_F(LessonScene, TheAutoViewToggleLetsTheLookAroundRunBeforeAJunction) {
  fresh();
  chooseSide(false);
  play(7, true);
  auto* toggle = e->findByPath("Canvas/HUD/ControlsLeftHandTraffic/AutoToggle0");
  ASSERT_NE(toggle, nullptr);
  EXPECT_TRUE(toggle->activeInHierarchy()) << "shown in the left-hand layout";
  toggle->getComponent<Toggle>()->setIsOn(true);
  auto* guide = e->findObjectOfType<game::TutorialScript>();
  ASSERT_NE(guide, nullptr);
  GameObject* car = activeCars().at(0);
  auto* controller = car->getComponent<VehicleController>();
  controller->playerControlled = false;
  controller->startEngine();
  controller->gasInput = 0.4f;
  int started = -1, ended = -1;
  for (int i = 0; i < 1800 && ended < 0; ++i) {
    e->frame();
    if (guide->cameraview && started < 0) started = i;
    if (!guide->cameraview && started >= 0) ended = i;
  }
  ASSERT_GE(started, 0) << "the look-around never started";
  EXPECT_TRUE(guide->autocamview);
  EXPECT_NEAR((ended - started) / 60.0, 8, 1) << "one way, a rest, and back";
  EXPECT_EQ(errors(*e), "");
}

// The lessons that end on the bay corners: a car standing in the bay, with
// its four corner markers inside, wins.
TEST_F(LessonScene, StandingInTheBayWinsTheCornerLessons) {
  for (const LessonCase& c : std::vector<LessonCase>{{4, false}, {4, true}, {24, false}, {24, true}}) {
    SCOPED_TRACE("lesson " + std::to_string(c.lesson) + (c.rightHand ? " right-hand" : " left-hand"));
    fresh();
    chooseSide(c.rightHand);
    play(c.lesson, true);
    char path[64];
    std::snprintf(path, sizeof path, "Lessons/Lesson%02d/ParkingBay", c.lesson);
    GameObject* bay = e->findByPath(path);
    ASSERT_NE(bay, nullptr);
    GameObject* car = activeCars().at(0);
    const Vec3 p = bay->transform().position();
    car->transform().setPosition(Vec3(p.x, 0.646f, p.z));
    car->transform().setEulerAngles(Vec3(0, heading(c.lesson, c.rightHand), 0));
    e->runFrames(60);
    EXPECT_GT(prefs().getInt("Money", 0), 0) << "the lesson was not won in the bay";
    EXPECT_TRUE(manager().Tutorialcomplete->activeSelf());
    EXPECT_EQ(errors(*e), "");
  }
}

// Coming from the level selection the intro orbit plays first, covering the
// loading screen, and hands over to the HUD when it ends.
TEST_F(LessonScene, IntroFromTheLevelSelectionEndsOnTheHud) {
  for (int lesson : {0, 6, 12, 18, 24}) {
    SCOPED_TRACE("lesson " + std::to_string(lesson));
    fresh();
    chooseSide(false);
    Levelselection::loadfromlevelselection = true;
    play(lesson, true);
    gamemanger& m = manager();
    ASSERT_TRUE(m.cameraobject);
    EXPECT_TRUE(m.cameraobject->isActiveAndEnabled());
    EXPECT_EQ(prefs().getInt("showbtn", -1), 0);
    e->runFrames(6 * 60);
    EXPECT_EQ(prefs().getInt("showbtn", -1), 1);
    EXPECT_FALSE(m.cameraobject->gameObject().activeSelf());
    EXPECT_FALSE(m.loadingscreen->activeInHierarchy());
    EXPECT_EQ(errors(*e), "");
  }
}

TEST_F(LessonScene, FreeDrivingStartsAtAFreeSpawnPoint) {
  for (bool right : {false, true}) {
    SCOPED_TRACE(right ? "right-hand" : "left-hand");
    // Seeds until every draw 0..9 was played (0 keeps the car where the scene put it).
    std::set<int> drawn;
    for (unsigned seed = 1; seed <= 300 && drawn.size() < 10; ++seed) {
      fresh();
      e->seed(seed);
      chooseSide(right);
      play(0, false);
      ASSERT_EQ(errors(*e), "");
      ASSERT_EQ(e->activeSceneBuildIndex(), 2);
      gamemanger& m = manager();
      EXPECT_TRUE(m.freemodelevel->activeInHierarchy());
      EXPECT_EQ(m.freepakdrive->activeSelf(), !right);
      EXPECT_EQ(m.freeamericandrive->activeSelf(), right);
      const std::vector<GameObject*> cars = activeCars();
      ASSERT_EQ(cars.size(), 1u);
      drawn.insert(m.randomint);
      const Vec3 at = cars[0]->transform().position();
      EXPECT_NEAR(at.y, 0.546f, 0.1f) << "no road under the car at draw " << m.randomint;
      if (m.randomint >= 1) {
        const Vec3 spawn = m.spawnpositons.at(static_cast<size_t>(m.randomint))->transform().position();
        EXPECT_LT(groundDistance(at, spawn), 0.2f) << "spawn " << m.randomint;
      }
      bool sent = false;
      for (const std::string& ev : analytics->events()) sent = sent || ev == "free_mode_start";
      EXPECT_TRUE(sent);
    }
    EXPECT_EQ(drawn.size(), 10u);
  }
}

}  // namespace
