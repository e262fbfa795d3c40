// The stop, give-way and signal zones on fixture scenes (tests/fixtures/scenes/
// rules_*.json, the wiring docs/rules-zones.md describes): the player's car is
// a body tagged "Player" with the car controller, moved through the triggers
// at a set speed with the brake and gear it would have. Scores are "TotalScore".
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "tests/game/GameWorld.h"
#include "engine/Platform.h"
#include "engine/animation/Animator.h"
#include "engine/core/Engine.h"
#include "engine/physics/Physics.h"
#include "engine/prefs/Prefs.h"
#include "engine/scene_io/SceneFile.h"
#include "game/GameTypes.h"
#include "game/driving/CarController.h"
#include "game/rules/CHECKSTOPLINE.h"
#include "game/rules/CHECKSTOPLINE1.h"
#include "game/rules/Giveway.h"
#include "game/rules/Stopsgin.h"
#include "game/rules/checkline.h"
#include "game/rules/enableTrafficTriggers1.h"
#include "game/rules/leftlanetrigger.h"
#include "game/rules/signalpoints.h"
#include "game/Statics.h"

using namespace engine;
using namespace game;

namespace {

constexpr Micros kStep = Time::kFixedStep;  // one physics step per frame

std::string fixture(const std::string& name) { return std::string(DS_SOURCE_DIR) + "/tests/fixtures/scenes/" + name; }

class ZoneWorld : public GameWorld {
 protected:

  // Loads a fixture with the player's car at (x, 0, z) facing +z, and runs
  // the first frame.
  void load(const std::string& file, float x = 0, float z = 0) {
    const SceneFile scene = SceneFile::parse(fixture(file));
    e->registerScene({2, scene.name(), [this, scene, x, z](Engine& en) {
                        scene.build(en);
                        makeCar(en, Vec3(x, 0, z));
                      }});
    e->loadSceneNow(2);
    e->frame(kStep);
  }

  void makeCar(Engine& en, const Vec3& at) {
    GameObject* o = en.createObject("Car");
    o->setTag("Player");
    o->transform().setPosition(at);
    body = o->addComponent<Rigidbody>();
    body->setUseGravity(false);
    body->setMass(1200);
    o->addComponent<BoxCollider>()->setSize(Vec3(2, 1, 4));
    car = o->addComponent<CarController>();
    car->airDrag = 0;  // the speed stays as set
    car->rollingResistance = 0;
    car->startEngine();
  }

  // The car rolls along its heading at `kmh` (negative: backwards).
  void drive(float kmh) { body->setVelocity(Vec3(0, 0, kmh / 3.6f)); }
  void stopAt(float z) {
    body->setVelocity(Vec3(0));
    place(z);
  }
  void place(float z) {
    Vec3 p = car->transform().position();
    p.z = z;
    car->transform().setPosition(p);
  }
  float z() const { return car->transform().position().z; }
  void runUntilZ(float target) {
    for (int i = 0; i < 2000 && z() < target; ++i) e->frame(kStep);
  }
  void run(double seconds) { e->runSeconds(seconds, kStep); }

  int score() const { return e->prefs().getInt("TotalScore", 0); }
  GameObject* object(const std::string& path) const { return e->findByPath(path); }
  bool shown(const std::string& path) const {
    GameObject* o = object(path);
    return o && o->activeSelf();
  }

  Rigidbody* body = nullptr;
  CarController* car = nullptr;
};

// ---------------------------------------------------------------------------
// Stop sign

class StopZone : public ZoneWorld {
 protected:
  void SetUp() override {
    ZoneWorld::SetUp();
    load("rules_stop.json");
    zone = object("StopZone")->getComponent<Stopsgin>();
    zoneObject = object("StopZone");
  }
  Stopsgin* zone = nullptr;
  Handle<GameObject> zoneObject;
};

TEST_F(StopZone, StoppingPaysThirtyOnceAndDisarmsTheLine) {
  drive(36);
  runUntilZ(17);  // rolling into the zone arms the line first
  EXPECT_TRUE(shown("StopCheckLine"));
  car->brakeInput = 1;
  drive(0);
  run(0.5);
  EXPECT_EQ(score(), 30);
  EXPECT_TRUE(shown("HUD/StopPlus"));
  EXPECT_FALSE(shown("StopCheckLine"));
  run(1);  // braking on in the zone pays nothing more
  EXPECT_EQ(score(), 30);

  car->brakeInput = 0;  // drive on over the (disarmed) line
  drive(36);
  run(2);
  EXPECT_GT(z(), 32.0f);
  EXPECT_EQ(score(), 30);
  EXPECT_FALSE(shown("HUD/StopMinus"));
  run(1);
  EXPECT_TRUE(zoneObject.missing()) << "the zone goes 3 s after it first judged the car";
}

TEST_F(StopZone, RollingThroughCostsThirtyAtTheLine) {
  drive(36);
  runUntilZ(27);
  EXPECT_EQ(score(), 0);
  EXPECT_TRUE(shown("StopCheckLine"));
  runUntilZ(29);
  run(0.1);
  EXPECT_EQ(score(), -30);
  EXPECT_TRUE(shown("HUD/StopMinus"));
  EXPECT_FALSE(shown("HUD/StopPlus"));
  EXPECT_FALSE(Stopsgin::checkbool);
}

TEST_F(StopZone, RollingThroughIsChargedWhenTheLineIsCrossedAfterTheZonesTime) {
  // At 10 km/h the line is crossed about 4.5 s after the zone first saw the
  // car: the zone has retired by then, and still takes the deduction.
  place(14);
  drive(10);
  runUntilZ(15.5f);
  run(3.1);
  EXPECT_TRUE(zone->retired());
  EXPECT_FALSE(zoneObject.missing());
  EXPECT_TRUE(shown("StopCheckLine"));
  EXPECT_EQ(score(), 0);
  runUntilZ(29);
  run(0.1);
  EXPECT_EQ(score(), -30);
  EXPECT_TRUE(shown("HUD/StopMinus"));
  // Charged, the zone goes with its line: crossing the line's place again costs nothing.
  EXPECT_TRUE(zoneObject.missing());
  EXPECT_FALSE(shown("StopCheckLine"));
  stopAt(26);
  run(0.1);
  drive(36);
  runUntilZ(33);
  run(0.1);
  EXPECT_EQ(score(), -30);
}

TEST_F(StopZone, AnArmedLineChargesEveryCrossing) {
  drive(36);
  runUntilZ(33);
  EXPECT_EQ(score(), -30);
  stopAt(26);  // back between the zone and the line
  run(0.1);
  drive(36);
  runUntilZ(33);
  EXPECT_EQ(score(), -60);
}

TEST_F(StopZone, BrakingInReverseOrStandingWithoutBrakingChangesNothing) {
  struct Case {
    const char* name;
    bool reverse;  // reversing into the zone from beyond it, braking
  };
  for (const Case c : {Case{"reversing, braking", true}, Case{"standing, no brake", false}}) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    if (c.reverse) {
      car->changeGear(-1);
      run(0.5);
      ASSERT_EQ(car->direction(), -1);
      place(27);
      car->brakeInput = 0.5f;
      drive(-10);
    } else {
      stopAt(20);
    }
    run(4);
    EXPECT_EQ(score(), 0);
    EXPECT_FALSE(shown("StopCheckLine"));
    EXPECT_FALSE(shown("HUD/StopPlus"));
    EXPECT_FALSE(zoneObject.missing()) << "no verdict: the zone stays";
  }
}

TEST_F(StopZone, SignalModeRedCostsFiftyEvenStandingGreenPaysOnlyWhileBraking) {
  struct Case {
    const char* name;
    bool red;
    float brake;
    int points;
    const char* popUp;
  };
  const Case cases[] = {
      {"red, standing", true, 0, -50, "HUD/StopMinus"},
      {"red, braking", true, 1, -50, "HUD/StopMinus"},
      {"green, braking", false, 1, 50, "HUD/StopPlus"},
      {"green, no brake", false, 0, 0, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    zone->newgiveway = true;
    zone->red = c.red;
    zone->green = !c.red;
    stopAt(20);  // standing in the zone
    car->brakeInput = c.brake;
    run(1);
    EXPECT_EQ(score(), c.points) << "once per zone";
    if (c.popUp) {
      EXPECT_TRUE(shown(c.popUp));
    } else {
      EXPECT_FALSE(shown("HUD/StopPlus") || shown("HUD/StopMinus"));
    }
    EXPECT_FALSE(shown("StopCheckLine")) << "signal mode arms no line";
  }
}

// ---------------------------------------------------------------------------
// Give way

class GivewayZone : public ZoneWorld {
 protected:
  void SetUp() override {
    ZoneWorld::SetUp();
    load("rules_giveway.json");
    zone = object("GiveWayZone")->getComponent<Giveway>();
    zoneObject = object("GiveWayZone");
  }
  Giveway* zone = nullptr;
  Handle<GameObject> zoneObject;
};

TEST_F(GivewayZone, EntrySpeedDecidesTheVerdict) {
  struct Case {
    const char* name;
    float kmh;
    int pointsAtEntry;
    bool gaveWay, tooFast, lineArmed;
    int pointsAfterLine;
  };
  const Case cases[] = {
      {"giving way", 30, 30, true, false, false, 30},
      {"exactly 50", 50, 0, false, false, false, 0},
      {"speeding", 60, 0, false, true, true, -30},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    drive(c.kmh);
    runUntilZ(16.5f);
    ASSERT_FLOAT_EQ(car->speedKmh(), c.kmh);
    EXPECT_EQ(score(), c.pointsAtEntry);
    EXPECT_EQ(shown("HUD/GaveWay"), c.gaveWay);
    EXPECT_EQ(shown("HUD/TooFast"), c.tooFast);
    EXPECT_EQ(shown("GiveWayCheckLine"), c.lineArmed);
    runUntilZ(32);  // over the line's place, well after the zone's 0.3 s
    run(0.1);
    EXPECT_EQ(score(), c.pointsAfterLine);
    EXPECT_TRUE(zoneObject.missing()) << "the zone stays only until its armed line has charged";
    EXPECT_FALSE(shown("GiveWayCheckLine"));
    EXPECT_FALSE(Giveway::checkbool);
    // Over the line's place again: its charge was taken once.
    stopAt(20);
    run(0.1);
    drive(c.kmh);
    runUntilZ(32);
    run(0.1);
    EXPECT_EQ(score(), c.pointsAfterLine);
  }
}

TEST_F(GivewayZone, GoesThreeTenthsOfASecondAfterTheCarGaveWay) {
  drive(30);
  runUntilZ(16.5f);  // entered two steps ago
  run(0.2);
  EXPECT_FALSE(zoneObject.missing());
  run(0.1);
  EXPECT_TRUE(zoneObject.missing());
}

TEST_F(GivewayZone, SwitchedOffZoneDoesNothing) {
  zone->newgiveway = true;
  drive(60);
  runUntilZ(32);
  run(1);
  EXPECT_EQ(score(), 0);
  EXPECT_FALSE(shown("HUD/TooFast"));
  EXPECT_FALSE(shown("GiveWayCheckLine"));
  EXPECT_FALSE(zoneObject.missing());
}

// ---------------------------------------------------------------------------
// Signals: a stop line with its check line, the red and green phase zones
// switched by the light's animation, a free-left lane and a re-arm zone.

class SignalJunction : public ZoneWorld {
 protected:
  void SetUp() override {
    ZoneWorld::SetUp();
    load("rules_signal.json");
  }
  // Stops the light's own cycle, for tests that switch the phases themselves.
  void holdLight() { object("TrafficLight")->getComponent<Animator>()->setEnabled(false); }
};

TEST_F(SignalJunction, WaitingAtRedThenGoingOnGreenPaysTwice) {
  drive(36);
  runUntilZ(16.5f);
  car->brakeInput = 1;  // stopped at the stop line
  drive(0);
  run(0.5);
  EXPECT_EQ(score(), 50);
  EXPECT_TRUE(shown("HUD/SignalPlus"));
  EXPECT_FALSE(shown("SignalCheckLine"));
  EXPECT_TRUE(shown("RedPhase"));

  while (!shown("GreenPhase") && e->time().time() < 20) e->frame(kStep);  // the light turns green at 8 s
  ASSERT_TRUE(shown("GreenPhase"));
  EXPECT_FALSE(shown("RedPhase"));
  car->brakeInput = 0;
  drive(36);
  runUntilZ(45);
  EXPECT_EQ(score(), 100);
  EXPECT_TRUE(signalpoints::once) << "one signal verdict until the next re-arm zone";
}

TEST_F(SignalJunction, RunningTheRedCostsAtTheLineAndAtTheLight) {
  drive(36);
  runUntilZ(24);  // over the stop line without braking
  EXPECT_TRUE(shown("SignalCheckLine"));
  EXPECT_EQ(score(), 0);
  runUntilZ(27);  // the front over the check line
  run(0.06);
  EXPECT_EQ(score(), -50);
  EXPECT_TRUE(shown("HUD/SignalMinus"));
  runUntilZ(45);  // through the red
  EXPECT_EQ(score(), -100);
}

TEST_F(SignalJunction, OneSignalVerdictUntilTheCarHasLeftAReArmZoneForASecond) {
  holdLight();
  stopAt(36);  // in the red zone, standing
  run(0.2);
  EXPECT_EQ(score(), -50);
  stopAt(48);
  run(0.2);
  stopAt(36);
  run(0.2);
  EXPECT_EQ(score(), -50) << "scoring suspended after a verdict";

  stopAt(60);  // through the re-arm zone
  run(0.2);
  stopAt(70);
  run(0.5);
  stopAt(36);
  run(0.2);
  EXPECT_EQ(score(), -50) << "not yet a second after leaving";
  stopAt(70);
  run(0.5);
  stopAt(36);
  run(0.2);
  EXPECT_EQ(score(), -100);
}

TEST_F(SignalJunction, ATrafficCarLeavingTheReArmZoneKeepsThePlayersReArm) {
  holdLight();
  GameObject* traffic = e->createObject("TrafficCar");
  traffic->setTag("Car");
  traffic->transform().setPosition(Vec3(8, 0, 60));
  traffic->addComponent<Rigidbody>()->setKinematic(true);
  traffic->addComponent<BoxCollider>()->setSize(Vec3(2, 1, 4));
  stopAt(60);
  run(0.2);
  EXPECT_TRUE(signalpoints::once);
  traffic->transform().setPosition(Vec3(8, 0, 80));  // the traffic car leaves first
  run(0.5);
  stopAt(70);  // then the player
  run(1.2);
  EXPECT_FALSE(signalpoints::once);
  stopAt(36);
  run(0.2);
  EXPECT_EQ(score(), -50) << "the red light is judged again";
}

TEST_F(SignalJunction, FreeLeftLaneExcusesTheRedAndDefersTheLine) {
  place(0);
  Vec3 p = car->transform().position();
  p.x = 8;
  car->transform().setPosition(p);
  drive(36);
  runUntilZ(45);  // through the stop line, over its check line and the red zone, in the lane
  EXPECT_TRUE(leftlanetrigger::leftlane);
  EXPECT_TRUE(signalpoints::checkbool) << "the line's deduction waits while in the lane";
  EXPECT_EQ(score(), 0);
  EXPECT_FALSE(signalpoints::once);
  runUntilZ(52.5f);  // out of the lane
  run(0.04);
  EXPECT_FALSE(leftlanetrigger::leftlane);
  EXPECT_EQ(score(), -50);
  EXPECT_TRUE(shown("HUD/SignalMinus"));
}

TEST_F(SignalJunction, LampSwitchesSetThePhase) {
  holdLight();
  auto* lamps = object("TrafficLight")->getComponent<enableTrafficTriggers1>();
  lamps->disabletrigger();
  EXPECT_FALSE(shown("RedPhase"));
  EXPECT_TRUE(shown("GreenPhase"));
  lamps->enabletrigger();
  EXPECT_TRUE(shown("RedPhase"));
  EXPECT_FALSE(shown("GreenPhase"));
}

// ---------------------------------------------------------------------------
// The shared flags of each kind and their check lines, on a scene built in
// code: the car crosses one check line (or sits in a free-left lane), with
// zero or more zones of each kind alive elsewhere.

enum Kind { kStop = 1, kSignal = 2, kGiveway = 4 };

class SharedFlags : public ZoneWorld {};

TEST_F(SharedFlags, CheckLinesAndTheZonesThatTakeTheirDeduction) {
  struct Case {
    const char* name;
    Kind line;        // the check line the car crosses
    int liveZones;    // kinds with a live zone (one each; two stop zones with kStop * 8)
    bool inLeftLane;  // the car is in a free-left lane meanwhile
    int points;       // "TotalScore" after the crossing and a frame
    bool flagLeft;    // the line's flag still set
    const char* popUp;  // the minus pop-up shown, if any
  };
  const Case cases[] = {
      {"stop line, stop zone", kStop, kStop, false, -30, false, "StopMinusA"},
      {"stop line, two stop zones: one deduction, first zone's pop-up", kStop, kStop | 8, false, -30, false,
       "StopMinusA"},
      {"stop line, only other kinds alive", kStop, kSignal | kGiveway, false, 0, true, nullptr},
      {"signal line, signal zone", kSignal, kSignal, false, -50, false, "SignalMinus"},
      {"signal line, in a free-left lane", kSignal, kSignal, true, 0, true, nullptr},
      {"signal line, only other kinds alive", kSignal, kStop | kGiveway, false, 0, true, nullptr},
      {"give-way line, give-way zone (no pop-up)", kGiveway, kGiveway, false, -30, false, nullptr},
      {"give-way line, only other kinds alive", kGiveway, kStop | kSignal, false, 0, true, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    e->registerScene({3, "flags", [this, c](Engine& en) {
                        makeCar(en, Vec3(0, 0, 0));
                        auto popUp = [&en](const char* name) {
                          GameObject* o = en.createObject(name);
                          o->setActive(false);
                          return o;
                        };
                        auto trigger = [&en](const char* name, const Vec3& at, const Vec3& size) {
                          GameObject* o = en.createObject(name);
                          o->transform().setPosition(at);
                          auto* box = o->addComponent<BoxCollider>();
                          box->setTrigger(true);
                          box->setSize(size);
                          return o;
                        };
                        const Vec3 far(100, 0, 0), zoneSize(8, 4, 4), lineSize(8, 4, 1);
                        if (c.liveZones & kStop)
                          trigger("StopA", far, zoneSize)->addComponent<Stopsgin>()->stoppointMins = popUp("StopMinusA");
                        if (c.liveZones & 8)
                          trigger("StopB", far * 2.0f, zoneSize)->addComponent<Stopsgin>()->stoppointMins =
                              popUp("StopMinusB");
                        if (c.liveZones & kSignal)
                          trigger("Signal", far * 3.0f, zoneSize)->addComponent<signalpoints>()->stoppointMins =
                              popUp("SignalMinus");
                        if (c.liveZones & kGiveway) trigger("Giveway", far * 4.0f, zoneSize)->addComponent<Giveway>();
                        GameObject* line = trigger("Line", Vec3(0, 0, 10), lineSize);
                        if (c.line == kStop) line->addComponent<CHECKSTOPLINE>();
                        if (c.line == kSignal) line->addComponent<CHECKSTOPLINE1>();
                        if (c.line == kGiveway) line->addComponent<checkline>();
                        if (c.inLeftLane) trigger("Lane", Vec3(0, 0, 15), Vec3(8, 4, 20))->addComponent<leftlanetrigger>();
                      }});
    e->loadSceneNow(3);
    e->frame(kStep);
    drive(36);
    runUntilZ(8.3f);  // the front over the line: the flag is up after this step
    const bool* flag = c.line == kStop ? &Stopsgin::checkbool
                       : c.line == kSignal ? &signalpoints::checkbool
                                           : &Giveway::checkbool;
    run(0.1);
    EXPECT_EQ(score(), c.points);
    EXPECT_EQ(*flag, c.flagLeft);
    for (const char* name : {"StopMinusA", "StopMinusB", "SignalMinus"}) {
      GameObject* o = e->findByPath(name);
      if (!o) continue;
      EXPECT_EQ(o->activeSelf(), c.popUp && std::string(name) == c.popUp) << name;
    }
  }
}

TEST_F(SharedFlags, ZonesClearTheirKindsFlagsWhenTheyStart) {
  struct Case {
    const char* name;
    bool* flag;
    std::function<void(GameObject&)> addZone;
  };
  const Case cases[] = {
      {"stop zone: Stopsgin::checkbool", &Stopsgin::checkbool, [](GameObject& o) { o.addComponent<Stopsgin>(); }},
      {"signal zone: signalpoints::checkbool", &signalpoints::checkbool,
       [](GameObject& o) { o.addComponent<signalpoints>(); }},
      {"signal zone: signalpoints::once", &signalpoints::once, [](GameObject& o) { o.addComponent<signalpoints>(); }},
      {"give-way zone: Giveway::checkbool", &Giveway::checkbool, [](GameObject& o) { o.addComponent<Giveway>(); }},
      {"free-left lane: leftlanetrigger::leftlane", &leftlanetrigger::leftlane,
       [](GameObject& o) { o.addComponent<leftlanetrigger>(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    e->registerScene({3, "flags", [](Engine& en) { en.createObject("Empty"); }});
    e->loadSceneNow(3);
    *c.flag = true;  // left over from an earlier scene
    e->frame(kStep);
    const int before = score();
    GameObject* zone = e->createObject("Zone");  // a zone switched on later (a lesson's set-up)
    c.addZone(*zone);
    e->frame(kStep);
    EXPECT_FALSE(*c.flag);
    EXPECT_EQ(score(), before) << "a cleared flag is never charged";
  }
}

}  // namespace
