// The turn zones and the indicator verdicts of the lesson hints: the player's
// car (a body tagged "Player" with the car controller) drives through a
// left-turn or right-turn zone with an indicator set; the hints show the
// verdict, change "TotalScore" and switch the indicator off 0.8 s later.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "tests/game/GameWorld.h"
#include "engine/Platform.h"
#include "engine/core/Engine.h"
#include "engine/physics/Physics.h"
#include "engine/prefs/Prefs.h"
#include "engine/scene_io/SceneFile.h"
#include "engine/ui/Widgets.h"
#include "game/GameTypes.h"
#include "game/driving/CarController.h"
#include "game/frontend/Levelselection.h"
#include "game/rules/addpoints.h"
#include "game/rules/indicatorController.h"
#include "game/Statics.h"

using namespace engine;
using namespace game;

namespace {

// Each frame advances exactly one fixed step, so the distance driven per frame is the same in
// every run.
constexpr Micros kStep = Time::kFixedStep;
using Ind = IndicatorState;

// The pointers below are filled while a scene is being built, so a test may use them only after
// loading one. Each load replaces them.
class TurnZones : public GameWorld {
 protected:

  // The player's car at the origin, free of drag, on no ground.
  void makeCar(Engine& en) {
    GameObject* o = en.createObject("Car");
    o->setTag("Player");
    body = o->addComponent<Rigidbody>();
    // With no ground to stand on, gravity would drop the car out of the zone, whose box is only 4
    // m high.
    body->setUseGravity(false);
    // The box is 4 m long, so the car's front is 2 m ahead of its position. The stopping distances
    // below depend on this.
    o->addComponent<BoxCollider>()->setSize(Vec3(2, 1, 4));
    car = o->addComponent<CarController>();
    // Without drag or rolling resistance the velocity set by a test holds until the test changes
    // it.
    car->airDrag = 0;
    car->rollingResistance = 0;
  }

  // A turn zone 20 m ahead (left turn, right turn or both), the hints with
  // their red and green pop-ups and mirror highlights, and the car.
  void load(bool leftTurn, bool rightTurn, bool withHints = true) {
    // The flags are captured by value because the builder stays registered after this call
    // returns; the fixture's fields are reached through this.
    e->registerScene({2, "turns", [=, this](Engine& en) {
                        if (withHints) {
                          hints = en.createObject("Hints")->addComponent<addpoints>();
                          // The hints need both halves of a pop-up: the object to show, which is
                          // returned, and its text to write, which is handed out through the
                          // reference. It starts inactive, so being active later proves a verdict
                          // showed it.
                          auto popUp = [&en](const char* name, Text*& text) {
                            GameObject* o = en.createObject(name);
                            o->setActive(false);
                            text = o->addComponent<Text>();
                            return o;
                          };
                          hints->negative = popUp("Red", red);
                          hints->pointtextred = red;
                          hints->positive = popUp("Green", green);
                          hints->pointtext = green;
                          // Looping over the fields' addresses lets each new object be stored
                          // straight into its field. All four share one name, so the tests reach
                          // them through the hints.
                          for (auto* m : {&hints->left_mirror, &hints->right_mirror, &hints->us_left_mirror,
                                          &hints->us_right_mirror}) {
                            GameObject* o = en.createObject("Mirror");
                            o->setActive(false);
                            *m = o;
                          }
                        }
                        GameObject* zone = en.createObject("TurnZone");
                        // Centred at z = 20 and 4 m deep, the zone spans z = 18 to 22.
                        zone->transform().setPosition(Vec3(0, 0, 20));
                        auto* box = zone->addComponent<BoxCollider>();
                        box->setTrigger(true);
                        box->setSize(Vec3(8, 4, 4));
                        auto* turn = zone->addComponent<indicatorController>();
                        turn->left = leftTurn;
                        turn->right = rightTurn;

                        makeCar(en);
                      }});
    e->loadSceneNow(2);
    e->frame(kStep);
  }

  // Drives into the zone and stops inside it; returns after the entry frame.
  void enterZone() {
    body->setVelocity(Vec3(0, 0, 10));
    // The front touches the zone when the car is at z = 16, so stopping at 16.3 leaves it about
    // 0.3 m inside. The cap of 200 frames ends the loop if the car never gets there.
    for (int i = 0; i < 200 && car->transform().position().z < 16.3f; ++i) e->frame(kStep);
    body->setVelocity(Vec3(0));
  }
  void leaveAndComeBack() {
    // Back at the origin the front is at z = 2, clear of the zone, so driving in again is a new
    // entry.
    car->transform().setPosition(Vec3(0));
    e->frame(kStep);
    enterZone();
  }
  int score() const { return e->prefs().getInt("TotalScore", 0); }

  // These stay null when load() runs without hints.
  addpoints* hints = nullptr;
  Text *red = nullptr, *green = nullptr;
  Rigidbody* body = nullptr;
  CarController* car = nullptr;
};

TEST_F(TurnZones, TheIndicatorIsJudgedOnEntry) {
  struct Case {
    const char* name;
    bool leftZone;
    Ind indicator;
    int levelKey;  // "level": lessons won in order
    int lesson;    // Levelselection::levelnum
    const char* text;
    bool isGreen;
    int points;
  };
  // A wrong indicator costs points only on a right turn, and only with both numbers above zero:
  // level 4 with lesson 0 and level 0 with lesson 3 give 0, while level 4 with lesson 3 gives -30.
  const Case cases[] = {
      {"left turn, right indicator, lesson 0", true, Ind::Right, 0, 0, "Wrong blinker", false, 0},
      {"left turn, right indicator, later lesson", true, Ind::Right, 4, 3, "Wrong blinker", false, 0},
      {"left turn, left indicator, lesson 0", true, Ind::Left, 0, 0, "30XP!", true, 30},
      {"left turn, left indicator, later lesson", true, Ind::Left, 4, 3, "Left Indicator +30XP!", true, 30},
      {"right turn, left indicator, lesson 0", false, Ind::Left, 4, 0, "Wrong blinker", false, 0},
      {"right turn, left indicator, no lesson won", false, Ind::Left, 0, 3, "Wrong blinker", false, 0},
      {"right turn, left indicator, later lesson", false, Ind::Left, 4, 3, "Wrong blinker -30xp!", false, -30},
      {"right turn, right indicator, lesson 0", false, Ind::Right, 0, 0, "30XP", true, 30},
      {"right turn, right indicator, later lesson", false, Ind::Right, 1, 1, "Right Indicator +30XP!", true, 30},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // GoogleTest sets the fixture up once per test, not per row. Rebuilding it here keeps one
    // row's score and objects out of the next, and the pairs still balance because the framework's
    // own TearDown ends the last world.
    TearDown();
    SetUp();
    Levelselection::levelnum = c.lesson;
    e->prefs().setInt("level", c.levelKey);
    load(c.leftZone, !c.leftZone);
    // This must come before driving in, since the verdict is taken on entry.
    car->indicatorState = c.indicator;
    enterZone();
    const Text* text = c.isGreen ? green : red;
    EXPECT_EQ(text->text(), c.text);
    EXPECT_TRUE(text->gameObject().activeSelf());
    EXPECT_FALSE((c.isGreen ? red : green)->gameObject().activeSelf());
    EXPECT_EQ(score(), c.points);
    EXPECT_FALSE(hints->left || hints->right) << "the verdict spends its flag";

    // The two waits bracket the 0.8 s delay: at 0.6 s the indicator and mirror are still on, at
    // 0.9 s both must be off.
    e->runSeconds(0.6, kStep);
    EXPECT_EQ(car->indicatorState, c.indicator);
    EXPECT_TRUE((c.indicator == Ind::Left ? hints->left_mirror : hints->right_mirror)->activeSelf());
    e->runSeconds(0.3, kStep);
    EXPECT_EQ(car->indicatorState, Ind::Off) << "switched off 0.8 s after the verdict";
    for (const auto* m : {&hints->left_mirror, &hints->right_mirror, &hints->us_left_mirror, &hints->us_right_mirror})
      EXPECT_FALSE((*m)->activeSelf());
    // The car has been standing in the zone all this time, so an unchanged score shows that
    // staying inside is not judged again.
    EXPECT_EQ(score(), c.points);
  }
}

TEST_F(TurnZones, NoIndicatorOrHazardLightsWarnAndScoreNothing) {
  struct Case {
    const char* name;
    bool leftZone;
    Ind indicator;
  };
  // Hazard lights count as neither side, so they get the same warning as no indicator.
  for (const Case& c : {Case{"left turn, off", true, Ind::Off}, Case{"right turn, off", false, Ind::Off},
                        Case{"left turn, hazard lights", true, Ind::All},
                        Case{"right turn, hazard lights", false, Ind::All}}) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    load(c.leftZone, !c.leftZone);
    car->indicatorState = c.indicator;
    enterZone();
    EXPECT_EQ(red->text(), "TURN ON BLINKER on Turning");
    EXPECT_TRUE(red->gameObject().activeSelf());
    EXPECT_FALSE(hints->noblinker) << "consumed by the hints' next frame step";
    EXPECT_FALSE(green->gameObject().activeSelf());
    EXPECT_EQ(score(), 0);
    // One second outlasts the 0.8 s delay, so a pending switch-off would show here.
    e->runSeconds(1, kStep);
    EXPECT_EQ(car->indicatorState, c.indicator) << "no verdict, no switching off";
  }
}

TEST_F(TurnZones, EveryEntryIsJudgedAgain) {
  Levelselection::levelnum = 2;
  e->prefs().setInt("level", 2);
  load(true, false);
  car->indicatorState = Ind::Left;
  enterZone();
  EXPECT_EQ(score(), 30);
  // The first verdict's switch-off has to pass before the indicator is set again, or it could
  // cancel the second pass's indicator.
  e->runSeconds(1, kStep);
  ASSERT_EQ(car->indicatorState, Ind::Off);
  car->indicatorState = Ind::Left;  // on again for the second pass
  leaveAndComeBack();
  EXPECT_EQ(score(), 60);
}

TEST_F(TurnZones, AZoneWithBothTurnsJudgesBothRows) {
  Levelselection::levelnum = 2;
  e->prefs().setInt("level", 2);
  load(true, true);
  car->indicatorState = Ind::Right;
  enterZone();
  // Left-turn row: "Wrong blinker"; right-turn row: +30 on the green pop-up.
  EXPECT_EQ(red->text(), "Wrong blinker");
  EXPECT_EQ(green->text(), "Right Indicator +30XP!");
  // The wrong left-turn row costs nothing even in a later lesson, so the total is 0 + 30.
  EXPECT_EQ(score(), 30);
}

TEST_F(TurnZones, WithoutHintsNothingIsJudged) {
  load(true, true, /*withHints=*/false);
  car->indicatorState = Ind::Left;
  enterZone();
  // Long enough for a switch-off to have happened, had there been a verdict.
  e->runSeconds(1, kStep);
  EXPECT_EQ(score(), 0);
  EXPECT_EQ(car->indicatorState, Ind::Left);
}

// The wiring of tests/fixtures/scenes/rules_turn.json (docs/rules-zones.md):
// a left turn and then a right turn with the left indicator on, on lesson 6.
TEST_F(TurnZones, FixtureSceneJudgesBothTurnsAndItsPopUpsHide) {
  // Both numbers are above zero, so the wrong indicator at the right turn will cost points.
  Levelselection::levelnum = 6;
  e->prefs().setInt("level", 6);
  const SceneFile scene = SceneFile::parse(std::string(DS_SOURCE_DIR) + "/tests/fixtures/scenes/rules_turn.json");
  // The builder refers to the local scene, so it may run only while this test is still executing.
  e->registerScene({3, scene.name(), [&scene, this](Engine& en) {
                      scene.build(en);
                      makeCar(en);
                    }});
  e->loadSceneNow(3);
  e->frame(kStep);
  // These locals hide the fixture's text pointers of the same names, which stay null because
  // load() is not used here.
  GameObject* green = e->findByPath("HUD/GreenPopUp");
  GameObject* red = e->findByPath("HUD/RedPopUp");
  car->indicatorState = Ind::Left;
  enterZone();
  EXPECT_TRUE(green->activeSelf());
  EXPECT_EQ(green->getComponent<Text>()->text(), "Left Indicator +30XP!");
  EXPECT_TRUE(e->findByPath("HUD/LeftMirror")->activeSelf());
  EXPECT_EQ(score(), 30);
  // This wait covers both the pop-up's hiding and the 0.8 s switch-off, so the indicator has to be
  // set again for the next turn.
  e->runSeconds(1.6, kStep);
  EXPECT_FALSE(green->activeSelf()) << "hidden by its hideafter";
  EXPECT_FALSE(e->findByPath("HUD/LeftMirror")->activeSelf());

  car->indicatorState = Ind::Left;  // the wrong side for the right turn ahead
  body->setVelocity(Vec3(0, 0, 10));
  // enterZone() left the car standing near z = 16.3; this drives it 20 m further, to the second
  // turn.
  for (int i = 0; i < 300 && car->transform().position().z < 36.3f; ++i) e->frame(kStep);
  EXPECT_TRUE(red->activeSelf());
  EXPECT_EQ(red->getComponent<Text>()->text(), "Wrong blinker -30xp!");
  // The 30 points from the left turn are taken back: 30 - 30 = 0.
  EXPECT_EQ(score(), 0);
}

}  // namespace
