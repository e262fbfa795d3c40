// Physics sees what moved: casts and steps bring up to date only the colliders
// and bodies whose transforms (or an ancestor's) or settings changed since the
// last sync. These cases are the ones such bookkeeping gets wrong: moved or
// re-parented ancestors, moves between two casts, colliders that leave and
// come back, triggers, settings set between steps, and the world's own life.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/physics/Physics.h"
#include "engine/core/Registry.h"
#include "tests/engine/PhysicsHelpers.h"

using namespace engine;

namespace {

using physics_tests::boxObject;
using physics_tests::kinematic;
using physics_tests::step;

// What a ray down the z axis from the origin hits first: "name@distance", with
// " (body)" when the collider belongs to a body; "-" for nothing.
std::string castZ(PhysicsWorld& w, QueryTriggers triggers = QueryTriggers::Collide) {
  auto hit = w.raycast({0, 0, 0}, {0, 0, 1}, 100, kAllLayers, triggers);
  if (!hit) return "-";
  char d[32];
  std::snprintf(d, sizeof d, "%.2f", hit->distance);
  return hit->gameObject->name() + "@" + d + (hit->rigidbody ? " (body)" : "");
}

class PhysicsSync : public ::testing::Test {
 protected:
};

// Each case builds a small scene, takes one step, then alternates changes and
// casts with no step in between: every cast must see every change before it.
struct SyncCase {
  const char* name;
  std::function<void(Engine&)> build;
  std::vector<std::pair<std::function<void(Engine&)>, std::string>> castsAfter;  // change, then what the ray hits
};

GameObject* get(Engine& e, const char* path) {
  GameObject* o = e.findByPath(path);
  if (!o) throw std::runtime_error(std::string("no object ") + path);
  return o;
}
auto noChange = [](Engine&) {};

const std::vector<SyncCase> kCases = {
    {"a static collider moved between two casts, and back",
     [](Engine& e) { boxObject(e, "Post", {5, 0, 10}, Vec3(1)); },
     {{noChange, "-"},
      {[](Engine& e) { get(e, "Post")->transform().setPosition({0, 0, 10}); }, "Post@9.50"},
      {[](Engine& e) { get(e, "Post")->transform().translate({0, 0, -4}); }, "Post@5.50"},
      {[](Engine& e) { get(e, "Post")->transform().setPosition({5, 0, 10}); }, "-"}}},
    {"a group moved moves the static collider of its grandchild",
     [](Engine& e) {
       GameObject* group = e.createObject("Group");
       GameObject* mid = e.createObject("Mid", group);
       boxObject(e, "Sign", {0, 0, 10}, Vec3(1), false, mid);
       group->transform().setPosition({5, 0, 0});
     },
     {{noChange, "-"},
      {[](Engine& e) { get(e, "Group")->transform().setPosition({0, 0, 0}); }, "Sign@9.50"},
      {[](Engine& e) { get(e, "Group/Mid")->transform().setLocalPosition({0, 0, -5}); }, "Sign@4.50"},
      {[](Engine& e) { get(e, "Group")->transform().setEulerAngles({0, 90, 0}); }, "-"}}},
    {"a parent's scale grows its child's box",
     [](Engine& e) {
       GameObject* group = e.createObject("Group");
       group->transform().setLocalPosition({0, 0, 10});
       boxObject(e, "Crate", {0, 0, 0}, Vec3(1), false, group);
     },
     {{noChange, "Crate@9.50"}, {[](Engine& e) { get(e, "Group")->transform().setLocalScale(Vec3(4)); }, "Crate@8.00"}}},
    {"a kinematic body's parent moved moves the body and its child colliders",
     [](Engine& e) {
       GameObject* rig = e.createObject("Rig");
       GameObject* car = e.createObject("Car", rig);
       kinematic(car);
       boxObject(e, "Bumper", {0, 0, -2}, Vec3(1), false, car);
       rig->transform().setPosition({5, 0, 20});
     },
     {{noChange, "-"},
      {[](Engine& e) { get(e, "Rig")->transform().setPosition({0, 0, 20}); }, "Bumper@17.50 (body)"},
      {[](Engine& e) { get(e, "Rig/Car/Bumper")->transform().setLocalPosition({0, 0, -10}); }, "Bumper@9.50 (body)"}}},
    {"an object re-parented under a moved group, and a group re-parented under a body",
     [](Engine& e) {
       GameObject* far = e.createObject("Far");
       far->transform().setPosition({0, 0, 30});
       boxObject(e, "Loose", {5, 0, 10}, Vec3(1));
       GameObject* group = e.createObject("Group");
       boxObject(e, "Plank", {5, 0, 5}, Vec3(1), false, group);
       GameObject* truck = e.createObject("Truck");
       kinematic(truck);
     },
     {{noChange, "-"},
      {[](Engine& e) { get(e, "Loose")->setParent(get(e, "Far"), false); }, "-"},
      {[](Engine& e) { get(e, "Far/Loose")->transform().setLocalPosition({0, 0, 0}); }, "Loose@29.50"},
      {[](Engine& e) {
         get(e, "Group")->setParent(get(e, "Truck"));
         get(e, "Truck")->transform().setPosition({-5, 0, 0});  // Truck/Group/Plank
       },
       "Plank@4.50 (body)"}}},
    {"a collider disabled, moved while away, enabled again",
     [](Engine& e) { boxObject(e, "Gate", {0, 0, 10}, Vec3(1)); },
     {{noChange, "Gate@9.50"},
      {[](Engine& e) { get(e, "Gate")->getComponent<BoxCollider>()->setEnabled(false); }, "-"},
      {[](Engine& e) { get(e, "Gate")->transform().setPosition({0, 0, 4}); }, "-"},
      {[](Engine& e) { get(e, "Gate")->getComponent<BoxCollider>()->setEnabled(true); }, "Gate@3.50"},
      {[](Engine& e) { get(e, "Gate")->setActive(false); }, "-"},
      {[](Engine& e) {
         get(e, "Gate")->transform().setPosition({0, 0, 7});
         get(e, "Gate")->setActive(true);
       },
       "Gate@6.50"}}},
    {"shape settings set between casts",
     [](Engine& e) { boxObject(e, "Wall", {0, 0, 10}, Vec3(1)); },
     {{[](Engine& e) { get(e, "Wall")->getComponent<BoxCollider>()->setSize({1, 1, 5}); }, "Wall@7.50"},
      {[](Engine& e) { get(e, "Wall")->getComponent<BoxCollider>()->setCenter({0, 0, 2}); }, "Wall@9.50"},
      {[](Engine& e) { get(e, "Wall")->getComponent<BoxCollider>()->setCenter({3, 0, 0}); }, "-"}}},
    {"a trigger on a body's child moved relative to the body",
     [](Engine& e) {
       GameObject* car = e.createObject("Car");
       kinematic(car);
       car->transform().setPosition({0, 0, 20});
       boxObject(e, "Sensor", {5, 0, 0}, Vec3(1), true, car);
     },
     {{noChange, "-"},
      {[](Engine& e) { get(e, "Car/Sensor")->transform().setLocalPosition({0, 0, -10}); }, "Sensor@9.50 (body)"},
      {[](Engine& e) { get(e, "Car")->transform().translate({0, 0, 5}); }, "Sensor@14.50 (body)"},
      {[](Engine& e) { get(e, "Car/Sensor")->getComponent<BoxCollider>()->setTrigger(false); }, "Sensor@14.50 (body)"}}},
};

TEST_F(PhysicsSync, CastsSeeEveryChangeSinceTheLastCast) {
  for (const SyncCase& c : kCases) {
    Engine e;
    registerPhysicsTypes(e.registry());
    PhysicsWorld& world = PhysicsWorld::install(e);
    c.build(e);
    step(e);
    int n = 0;
    for (const auto& [change, expect] : c.castsAfter) {
      change(e);
      EXPECT_EQ(castZ(world), expect) << c.name << ", cast " << n;
      ++n;
    }
    step(e);
    EXPECT_EQ(castZ(world), c.castsAfter.back().second) << c.name << ", after a step";
  }
}

// Counts trigger events per other collider's object.
struct Hits : Component {
  std::vector<std::string> seen;
  void onTriggerEnter(Collider& o) override { seen.push_back("enter:" + o.gameObject().name()); }
  void onTriggerExit(Collider& o) override { seen.push_back("exit:" + o.gameObject().name()); }
};

TEST_F(PhysicsSync, StepsSeeMovedTriggersAndSettings) {
  Engine e;
  registerPhysicsTypes(e.registry());
  PhysicsWorld::install(e);
  GameObject* car = boxObject(e, "Car", {0, 0, 0}, Vec3(1));
  kinematic(car);
  GameObject* zone = boxObject(e, "Zone", {10, 0, 0}, Vec3(2), true);
  auto* hits = zone->addComponent<Hits>();
  step(e, 2);
  EXPECT_TRUE(hits->seen.empty());

  zone->transform().setPosition({0.5f, 0, 0});  // the zone comes to the car, which stands still
  step(e);
  EXPECT_EQ(hits->seen, (std::vector<std::string>{"enter:Car"}));
  zone->getComponent<BoxCollider>()->setCenter({10, 0, 0});  // its box leaves, the object stays
  step(e);
  EXPECT_EQ(hits->seen, (std::vector<std::string>{"enter:Car", "exit:Car"}));

  // A trigger zone under a parent that moves onto the car.
  GameObject* group = e.createObject("Group");
  group->transform().setPosition({0, 30, 0});
  GameObject* inner = boxObject(e, "Inner", {0, 0, 0}, Vec3(2), true, group);
  auto* innerHits = inner->addComponent<Hits>();
  step(e);
  group->transform().setPosition({0, 0.5f, 0});
  step(e);
  EXPECT_EQ(innerHits->seen, (std::vector<std::string>{"enter:Car"}));
}

TEST_F(PhysicsSync, BodySettingsSetBetweenStepsApply) {
  Engine e;
  registerPhysicsTypes(e.registry());
  PhysicsWorld& world = PhysicsWorld::install(e);
  GameObject* ball = e.createObject("Ball");
  ball->transform().setPosition({0, 100, 0});
  ball->addComponent<SphereCollider>();
  auto* body = ball->addComponent<Rigidbody>();
  step(e, 10);
  const float fallen = 100 - ball->transform().position().y;
  EXPECT_GT(fallen, 0.05f);
  body->setUseGravity(false);
  body->setVelocity(Vec3(0.0f));
  const float y = ball->transform().position().y;
  step(e, 10);
  EXPECT_NEAR(ball->transform().position().y, y, 1e-4f) << "gravity switched off between steps";
  world.setGravity({0, 0, 0});
  body->setUseGravity(true);
  step(e, 10);
  EXPECT_NEAR(ball->transform().position().y, y, 1e-4f) << "the world's gravity is zero now";
  world.setGravity({0, -9.81f, 0});
  step(e, 10);
  EXPECT_LT(ball->transform().position().y, y - 0.05f);

  // A dynamic body's pose after a step is what the next cast sees, and a
  // teleport between two casts is seen by the second.
  auto down = [&] { return world.raycast({0, 200, 0}, {0, -1, 0}, 300); };
  ASSERT_TRUE(down());
  EXPECT_NEAR(down()->point.y, ball->transform().position().y + 0.5f, 1e-3f);
  ball->transform().setPosition({0, 50, 0});
  ASSERT_TRUE(down());
  EXPECT_NEAR(down()->point.y, 50.5f, 1e-3f);
}

TEST_F(PhysicsSync, DestroyedAncestorsAndTheWorldsLife) {
  std::uint32_t firstIds[2] = {};
  for (std::uint32_t& firstId : firstIds) {  // a new engine is a new world: ids start again
    Engine e;
    registerPhysicsTypes(e.registry());
    PhysicsWorld& world = PhysicsWorld::install(e);
    GameObject* group = e.createObject("Group");
    GameObject* post = boxObject(e, "Post", {0, 0, 10}, Vec3(1), false, group);
    firstId = post->getComponent<BoxCollider>()->id();
    GameObject* later = boxObject(e, "Later", {0, 0, 20}, Vec3(1));
    EXPECT_LT(firstId, later->getComponent<BoxCollider>()->id()) << "ids follow creation order";
    step(e);
    e.destroy(group);
    group->transform().setPosition({0, 0, 1});  // a change waiting for the next sync
    e.frame(1);                                 // no fixed step: the group goes before any sync
    EXPECT_EQ(castZ(world), "Later@19.50");
    later->transform().setPosition({0, 0, 5});
    EXPECT_EQ(castZ(world), "Later@4.50");
  }
  EXPECT_EQ(firstIds[0], firstIds[1]);
}

}  // namespace
