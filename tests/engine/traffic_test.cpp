// The traffic package: walkers on their paths, traffic cars that keep their
// distance and stop for crossing walkers and red lights, lights in phase order.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/physics/Physics.h"
#include "engine/traffic/Traffic.h"
#include "tests/engine/PhysicsHelpers.h"

using namespace engine;
using physics_tests::step;

namespace {

struct TrafficWorld {
  Engine e;
  TrafficWorld() {
    registerTrafficTypes(e.registry());
    PhysicsWorld::install(e);
  }
  void seconds(double s) { step(e, static_cast<int>(std::lround(s / 0.02))); }

  // A traffic car on a straight lane along +z from `z` (its origin 0.8 m up).
  TrafficCarController* car(const std::string& name, float z, float speed, float laneLength = 400) {
    GameObject* o = e.createObject(name);
    o->setTag("Car");
    o->transform().setPosition(Vec3(0, 0.8f, z));
    auto* box = o->addComponent<BoxCollider>();
    box->setSize(Vec3(1.8f, 1.4f, 4.4f));
    o->addComponent<Rigidbody>()->setMass(1200);
    auto* ai = o->addComponent<TrafficCarController>();
    ai->targetMoveSpeed = speed;
    ai->currentMoveSpeed = speed;
    auto* mover = o->addComponent<TrafficCarMover>();
    mover->path = {Vec3(0, 0.8f, -50), Vec3(0, 0.8f, laneLength)};
    mover->loop = false;
    return ai;
  }
  static float z(const Component* c) { return c->transform().position().z; }
};

TEST(TrafficWalker, FollowsItsPathAndThenItsAlternativeList) {
  TrafficWorld w;
  GameObject* o = w.e.createObject("Walker");
  auto* f = o->addComponent<WaypointFollower>();
  f->movementSpeed = 2;
  f->activePath = {Vec3(0, 0, 2), Vec3(2, 0, 2), Vec3(2, 0, 0)};
  f->alternativePath = {Vec3(-4, 0, 0), Vec3(-4, 0, 4)};
  step(w.e);  // it starts; its steps come from the next frame on

  w.seconds(1);  // 2 m: at the first point, facing the second
  EXPECT_NEAR(o->transform().position().z, 2, 1e-3);
  EXPECT_EQ(f->index, 1);
  w.seconds(0.5);  // 1 m toward the second
  EXPECT_NEAR(o->transform().position().x, 1, 1e-3);
  EXPECT_NEAR(o->transform().forward().x, 1, 1e-3);
  w.seconds(3);  // past the last point: it stays there
  EXPECT_NEAR(glm::length(o->transform().position() - Vec3(2, 0, 0)), 0, 1e-3);
  EXPECT_TRUE(f->finished);
  EXPECT_NEAR(f->walked, 6, 1e-3);

  // The other way: the index (2) is past the new list's end, so it walks to its last point.
  f->switchPath();
  w.seconds(0.5);
  EXPECT_FALSE(f->finished);
  EXPECT_EQ(f->index, 1);
  w.seconds(10);
  EXPECT_NEAR(glm::length(o->transform().position() - Vec3(-4, 0, 4)), 0, 1e-3);
  EXPECT_EQ(f->alternativePath.size(), 3u);  // the first list, kept for switching back

  // Disabled, it stands; a loop goes round.
  f->activePath = {Vec3(-4, 0, 4), Vec3(-4, 0, 6)};
  f->loop = true;
  f->index = 1;
  f->setEnabled(false);
  w.seconds(1);
  EXPECT_NEAR(o->transform().position().z, 4, 1e-3);
  f->setEnabled(true);
  w.seconds(1.5);  // 2 m to the second point, then 1 m back toward the first
  EXPECT_NEAR(o->transform().position().z, 5, 1e-3);
  EXPECT_EQ(f->index, 0);
}

TEST(TrafficCar, KeepsItsDistanceBehindACarThatStoppedAndGoesOnWithIt) {
  TrafficWorld w;
  auto* lead = w.car("Lead", 40, 8);
  auto* follower = w.car("Follower", 0, 12);
  w.seconds(3);
  // The lead stops: its body is held, as the game holds a car.
  lead->getComponent<Rigidbody>()->setKinematic(true);
  const float leadZ = TrafficWorld::z(lead);
  float closest = 1e9f;
  for (int i = 0; i < 500; ++i) {
    w.seconds(0.02);
    closest = std::min(closest, TrafficWorld::z(lead) - TrafficWorld::z(follower));
  }
  EXPECT_NEAR(TrafficWorld::z(lead), leadZ, 1e-3);
  EXPECT_NEAR(follower->currentMoveSpeed, 0, 1e-3);
  EXPECT_TRUE(follower->braking);
  // Bumper to bumper, the gap is kept: 4.4 m of car between the origins plus at least most of the gap.
  EXPECT_GT(closest - 4.4f, follower->standstillGap * 0.8f);
  EXPECT_LT(closest - 4.4f, follower->standstillGap + 3);

  // The lead goes again: so does the follower, and it never closes up.
  lead->getComponent<Rigidbody>()->setKinematic(false);
  for (int i = 0; i < 500; ++i) {
    w.seconds(0.02);
    closest = std::min(closest, TrafficWorld::z(lead) - TrafficWorld::z(follower));
  }
  EXPECT_GT(follower->currentMoveSpeed, 7);
  EXPECT_GT(TrafficWorld::z(follower), leadZ);
  EXPECT_GT(closest - 4.4f, follower->standstillGap * 0.8f);
}

TEST(TrafficCar, NeverEntersAWalkerMarkedAsCrossing) {
  struct Case {
    const char* tag;
    bool stops;
  };
  for (const Case& c : {Case{"cross_people", true}, Case{"cross_people2", true}, Case{"crossed", false}}) {
    SCOPED_TRACE(c.tag);
    TrafficWorld w;
    auto* car = w.car("Car", 0, 10);
    GameObject* walker = w.e.createObject("Walker");
    walker->setTag(c.tag);
    walker->transform().setPosition(Vec3(0, 0.9f, 30));
    auto* cap = walker->addComponent<CapsuleCollider>();
    cap->setRadius(0.3f);
    cap->setHeight(1.8f);
    cap->setTrigger(true);  // the car's rays see it; nothing is pushed
    physics_tests::kinematic(walker);
    float front = 0;
    for (int i = 0; i < 250; ++i) {
      w.seconds(0.02);
      front = std::max(front, TrafficWorld::z(car) + 2.2f);
    }
    if (c.stops) {
      EXPECT_LT(front, 29.7f);
      EXPECT_TRUE(car->tempStopped);
      EXPECT_EQ(car->currentMoveSpeed, 0);
      // The walker has crossed and is tagged so: the car goes on.
      walker->setTag("crossed");
      w.seconds(0.1);
      EXPECT_FALSE(car->tempStopped);
      w.seconds(3);
      EXPECT_GT(car->currentMoveSpeed, 3);
    } else {
      EXPECT_GT(front, 40);
    }
  }
}

TEST(TrafficLights, CycleInPhaseOrderAndTrafficStopsAtRedAndGoesOnGreen) {
  TrafficWorld w;
  GameObject* junction = w.e.createObject("Junction");
  GameObject* red = w.e.createObject("RedPhase", junction);
  GameObject* green = w.e.createObject("GreenPhase", junction);
  GameObject* amber = w.e.createObject("AmberPhase", junction);
  auto* signal = junction->addComponent<TrafficSignal>();
  signal->phases = {red, green, amber};
  signal->durations = {4, 3, 1};
  GameObject* stop = physics_tests::boxObject(w.e, "StopLine", Vec3(0, 1.5f, 40), Vec3(4, 3, 0.5f), true);
  stop->addComponent<TrafficStop>();
  GameObject* redBulb = w.e.createObject("RedBulb");
  GameObject* greenBulb = w.e.createObject("GreenBulb");
  auto* lamp = w.e.createObject("Lamp")->addComponent<TrafficLamp>();
  lamp->redPhase = red;
  lamp->greenPhase = green;
  lamp->redBulb = redBulb;
  lamp->greenBulb = greenBulb;
  lamp->stopMark = stop;

  // Which phase shows, every second (half a second into it) for two rounds.
  std::string seen;
  w.seconds(0.5);
  for (int s = 0; s < 16; ++s) {
    if (s > 0) w.seconds(1);
    seen += red->activeSelf() ? 'R' : green->activeSelf() ? 'G' : amber->activeSelf() ? 'A' : '-';
    EXPECT_EQ(redBulb->activeSelf(), red->activeSelf());
    EXPECT_EQ(greenBulb->activeSelf(), green->activeSelf());
    EXPECT_EQ(stop->activeSelf(), red->activeSelf());
    EXPECT_EQ(red->activeSelf() + green->activeSelf() + amber->activeSelf(), 1);
  }
  EXPECT_EQ(seen, "RRRRGGGARRRRGGGA");

  // A car coming up at red stands before the stop line until green.
  signal->setPhase(0);
  auto* car = w.car("Car", 10, 10);
  w.seconds(3.9);
  EXPECT_TRUE(red->activeSelf());
  EXPECT_LT(TrafficWorld::z(car) + 2.2f, 40);
  EXPECT_LT(car->currentMoveSpeed, 4);
  w.seconds(3);  // green
  EXPECT_GT(TrafficWorld::z(car) + 2.2f, 40);
}

TEST(TrafficLights, PedestrianLightCyclesItsPermissionsWhenGivenTimes) {
  TrafficWorld w;
  GameObject* o = w.e.createObject("Crossing");
  GameObject* walk = w.e.createObject("Walk", o);
  GameObject* dontWalk = w.e.createObject("DontWalk", o);
  auto* light = o->addComponent<PedestrianLight>();
  light->walkSign = walk;
  light->dontWalkSign = dontWalk;
  w.seconds(1);
  EXPECT_TRUE(light->carsMayGo);
  EXPECT_FALSE(walk->activeSelf());
  light->letPeopleGo();  // the game decides, with no cycle
  w.seconds(5);
  EXPECT_TRUE(light->peopleMayGo);
  EXPECT_FALSE(light->carsMayGo);
  EXPECT_TRUE(walk->activeSelf());
  EXPECT_FALSE(dontWalk->activeSelf());

  light->carsSeconds = 2;
  light->peopleSeconds = 1;
  light->elapsed = 0;
  std::string seen;
  w.seconds(0.24);
  for (int s = 0; s < 7; ++s) {
    if (s > 0) w.seconds(0.5);
    seen += light->peopleMayGo ? 'P' : 'C';
    EXPECT_NE(light->peopleMayGo, light->carsMayGo);
  }
  EXPECT_EQ(seen, "CCCCPPC");
}

TEST(TrafficLights, APermissionGivenToACyclingLightStartsThatPhaseAndItsFollowersShowIt) {
  TrafficWorld w;
  auto* light = w.e.createObject("Near")->addComponent<PedestrianLight>();
  light->carsSeconds = 10;
  light->peopleSeconds = 8;
  auto* far = w.e.createObject("Far")->addComponent<PedestrianLight>();
  far->carsSeconds = 3;  // its own cycle gives way to the leader's
  far->peopleSeconds = 3;
  far->leader = light;
  w.seconds(4);
  EXPECT_TRUE(light->carsMayGo);
  EXPECT_TRUE(far->carsMayGo);
  far->letPeopleGo();  // asked at either light: the crossing's people go now, for their whole time
  EXPECT_TRUE(light->peopleMayGo);
  EXPECT_TRUE(far->peopleMayGo);
  w.seconds(7.5);
  EXPECT_TRUE(light->peopleMayGo) << "the people's time runs from the request";
  EXPECT_TRUE(far->peopleMayGo);
  light->letPeopleGo();  // already theirs: the time is not stretched
  w.seconds(1);
  EXPECT_TRUE(light->carsMayGo);
  EXPECT_TRUE(far->carsMayGo);
  light->letPeopleGo();
  w.seconds(1);
  light->letCarsGo();  // back to the cars, whose time starts again
  w.seconds(9.5);
  EXPECT_TRUE(light->carsMayGo);
  EXPECT_FALSE(far->peopleMayGo);
  w.seconds(1);
  EXPECT_TRUE(light->peopleMayGo);
  EXPECT_TRUE(far->peopleMayGo);
}

TEST(TrafficCar, RunsTheSameEveryTime) {
  auto run = [] {
    TrafficWorld w;
    auto* a = w.car("A", 30, 6);
    auto* b = w.car("B", 0, 14);
    w.seconds(8);
    return std::vector<float>{TrafficWorld::z(a), TrafficWorld::z(b), b->currentMoveSpeed};
  };
  EXPECT_EQ(run(), run());
}

}  // namespace
