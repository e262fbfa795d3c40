// Physics: trigger and collision events, casts, layers, bodies, scale,
// determinism, and the world's life across scene loads.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/physics/Physics.h"
#include "engine/core/Registry.h"
#include "tests/engine/PhysicsHelpers.h"

using namespace engine;

namespace {

// Points at the running fixture's log between SetUp and TearDown and is null otherwise. EventLog
// components are built by the engine and hold no link to the fixture, so this global is how their
// entries reach it.
std::vector<std::string>* g_events = nullptr;

// Writes each physics callback as "object.what:other-object".
struct EventLog : Component {
  // Entries are appended in the order callbacks arrive, and the tests compare whole vectors, so
  // delivery order is part of every expectation. With no fixture listening the entry is dropped.
  void note(const char* what, const Collider& other) {
    if (g_events) g_events->push_back(gameObject().name() + "." + what + ":" + other.gameObject().name());
  }
  void onTriggerEnter(Collider& o) override { note("enter", o); }
  void onTriggerStay(Collider& o) override { note("stay", o); }
  void onTriggerExit(Collider& o) override { note("exit", o); }
  void onCollisionEnter(const Collision& c) override {
    note("hit", *c.collider);
    firstHit = c;
    ++hits;
  }
  void onCollisionStay(const Collision& c) override { note("touch", *c.collider); }
  void onCollisionExit(const Collision& c) override { note("leave", *c.collider); }
  // Assigned on each enter, so it holds the latest one. It is the first hit as long as hits is 1,
  // which the floor test checks before reading it.
  Collision firstHit;
  int hits = 0;
};

// Destroys its own object on the first trigger it enters.
struct SelfDestruct : Component {
  // Calls destroy from inside the engine's own event delivery. The table expects the pair being
  // delivered to finish and the events for the second zone to be dropped.
  void onTriggerEnter(Collider&) override { engine().destroy(&gameObject()); }
};

// Switches its object's collider off on the first trigger it enters.
struct DisableCollider : Component {
  // Looks the collider up by base class, so it works for whichever shape the object has. The
  // object must have one, since the result is used without a null check.
  void onTriggerEnter(Collider&) override { getComponent<Collider>()->setEnabled(false); }
};

struct Throws : Component {
  // The text "boom" is searched for in the engine's log by
  // FailingCallbackIsLoggedAndOthersStillRun, so the two must change together.
  void onTriggerEnter(Collider&) override { throw std::runtime_error("boom"); }
};

using physics_tests::boxObject;
using physics_tests::kinematic;
using physics_tests::step;

class PhysicsFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    // Engines are locals of the test bodies and so are destroyed before TearDown runs. Anything
    // logged while an engine shuts down still lands in a live vector.
    g_events = &log;
  }
  void TearDown() override { g_events = nullptr; }
  // Hands over the entries and leaves the log empty, so each call returns just what was logged
  // since the previous one. Skipping a call would mix two steps' events in the next comparison.
  std::vector<std::string> take() { return std::exchange(log, {}); }
  std::vector<std::string> log;
};

// ---------------------------------------------------------------------------
// Trigger paths, as a table: each case scripts a kinematic "Car" (a 0.5 m box)
// around two overlapping static zones, ZoneA (x -1..1) and ZoneB (x 0.5..2.5),
// and lists the events each step must deliver, in order.

struct TriggerScene {
  // What a case's script can reach. The last three pointers all belong to the Car, so once a
  // script destroys it no later step may use them.
  Engine& e;
  GameObject* zoneA;
  GameObject* zoneB;
  GameObject* car;
  Rigidbody* body;
  BoxCollider* box;
  // Moves the object through its transform rather than its body. With a half width of 0.25 the Car
  // overlaps ZoneA for x between -1.25 and 1.25 and ZoneB between 0.25 and 2.75. So 0.8 is in both
  // zones, 2 is in ZoneB alone, and -0.5 is in ZoneA alone.
  void moveCar(float x) { car->transform().setPosition({x, 0, 0}); }
};

// The runner calls act, advances one fixed step, and compares everything logged with expect. An
// empty expect is therefore a check too: that step must be silent.
struct TriggerStep {
  std::function<void(TriggerScene&)> act;
  std::vector<std::string> expect;
};

// The setup runs once, before a first step that must raise nothing, so it has to leave the Car
// clear of both zones.
struct TriggerCase {
  const char* name;
  std::function<void(TriggerScene&)> setup;
  std::vector<TriggerStep> steps;
};

using Events = std::vector<std::string>;
const Events kNone;
// The zone's entry comes before the Car's in each pair. The comparison is element by element, so
// swapping the two strings would fail every case that uses this list.
const Events kEnterA{"ZoneA.enter:Car", "Car.enter:ZoneA"};
const Events kStayA{"ZoneA.stay:Car", "Car.stay:ZoneA"};
const Events kExitA{"ZoneA.exit:Car", "Car.exit:ZoneA"};
// Serves both as a setup that changes nothing and as a step that only lets time pass.
auto nothing = [](TriggerScene&) {};

// The table copies kNone, kEnterA and the other lists above while it is being initialized. Objects
// at namespace scope in one source file are initialized in the order they are defined, so the
// table must stay below them.
const std::vector<TriggerCase> kTriggerCases = {
    {"enter once, stay every step, exit once",
     nothing,
     {{[](TriggerScene& s) { s.moveCar(-0.5f); }, kEnterA},
      {nothing, kStayA},
      {nothing, kStayA},
      {[](TriggerScene& s) { s.moveCar(-5); }, kExitA},
      {nothing, kNone}}},
    {"overlapping zones each get their own events",
     nothing,
     {{[](TriggerScene& s) { s.moveCar(0.8f); },
       {"ZoneA.enter:Car", "Car.enter:ZoneA", "ZoneB.enter:Car", "Car.enter:ZoneB"}},
      {[](TriggerScene& s) { s.moveCar(2); }, {"ZoneA.exit:Car", "Car.exit:ZoneA", "ZoneB.stay:Car", "Car.stay:ZoneB"}},
      {[](TriggerScene& s) { s.moveCar(5); }, {"ZoneB.exit:Car", "Car.exit:ZoneB"}}}},
    {"a kinematic body moved with movePosition enters on the next step",
     nothing,
     {{[](TriggerScene& s) { s.body->movePosition({0, 0, 0}); }, kEnterA},
      {[](TriggerScene& s) { s.body->movePosition({-0.9f, 0, 0}); }, kStayA}}},
    {"deactivated inside: no exit, and it enters again when back",
     nothing,
     {{[](TriggerScene& s) { s.moveCar(0); }, kEnterA},
      {[](TriggerScene& s) { s.car->setActive(false); }, kNone},
      {nothing, kNone},
      {[](TriggerScene& s) { s.car->setActive(true); }, kEnterA},
      {nothing, kStayA}}},
    {"collider disabled inside: no exit, and it enters again when enabled",
     nothing,
     {{[](TriggerScene& s) { s.moveCar(0); }, kEnterA},
      {[](TriggerScene& s) { s.box->setEnabled(false); }, kNone},
      {[](TriggerScene& s) { s.box->setEnabled(true); }, kEnterA}}},
    {"destroyed inside: no exit",
     nothing,
     {{[](TriggerScene& s) { s.moveCar(0); }, kEnterA},
      {[](TriggerScene& s) { s.e.destroy(s.car); }, kNone},
      {nothing, kNone}}},
    {"destroyed during a callback: no further callbacks",
     [](TriggerScene& s) { s.car->addComponent<SelfDestruct>(); },
     {{[](TriggerScene& s) { s.moveCar(0.8f); }, kEnterA}, {nothing, kNone}}},
    {"collider disabled during a callback: the rest of the step's events for it are dropped",
     [](TriggerScene& s) { s.car->addComponent<DisableCollider>(); },
     {{[](TriggerScene& s) { s.moveCar(0.8f); }, kEnterA},
      {nothing, kNone},
      {[](TriggerScene& s) {
         // The switch-off component is disabled before the collider comes back. Otherwise the
         // first enter would turn the collider off again and the ZoneB pair expected here would be
         // dropped.
         s.car->getComponent<DisableCollider>()->setEnabled(false);
         s.box->setEnabled(true);
       },
       {"ZoneA.enter:Car", "Car.enter:ZoneA", "ZoneB.enter:Car", "Car.enter:ZoneB"}}}},
    {"trigger against trigger",
     [](TriggerScene& s) { s.box->setTrigger(true); },
     {{[](TriggerScene& s) { s.moveCar(0); }, kEnterA}, {[](TriggerScene& s) { s.moveCar(-5); }, kExitA}}},
    {"a static collider raises nothing",
     [](TriggerScene& s) { s.body->setEnabled(false); },
     {{[](TriggerScene& s) { s.moveCar(0); }, kNone}, {nothing, kNone}}},
    {"a body that comes to a collider already inside enters",
     [](TriggerScene& s) { s.body->setEnabled(false); },
     {{[](TriggerScene& s) { s.moveCar(0); }, kNone}, {[](TriggerScene& s) { s.body->setEnabled(true); }, kEnterA}}},
    {"colliders of one body are told apart, and the body's object hears of each",
     [](TriggerScene& s) {
       // The Car's own box is taken out, so the events can only come from the two child boxes
       // added next.
       s.box->setEnabled(false);
       // The children sit 1 m ahead of and behind the Car. At x = -2 Front spans -1.25 to -0.75
       // and touches ZoneA while Back is still outside. At x = 0.5 Front spans 1.25 to 1.75, in
       // ZoneB alone, and Back spans -0.75 to -0.25, in ZoneA alone.
       for (auto [name, x] : {std::pair{"Front", 1.0f}, std::pair{"Back", -1.0f}}) {
         // Each child gets its own log beside the Car's, which is why one overlap is expected to
         // give three entries: the zone, the child, and the object that holds the body.
         boxObject(s.e, name, {x, 0, 0}, Vec3(0.5f), false, s.car)->addComponent<EventLog>();
       }
       // Puts Front at -2.25 to -1.75, still short of ZoneA's face at -1, so the silent first step
       // holds for this case as well.
       s.moveCar(-3);
     },
     {{[](TriggerScene& s) { s.moveCar(-2); }, {"ZoneA.enter:Front", "Front.enter:ZoneA", "Car.enter:ZoneA"}},
      {[](TriggerScene& s) { s.moveCar(0.5f); },
       {"ZoneA.exit:Front", "Front.exit:ZoneA", "Car.exit:ZoneA", "ZoneA.enter:Back", "Back.enter:ZoneA",
        "Car.enter:ZoneA", "ZoneB.enter:Front", "Front.enter:ZoneB", "Car.enter:ZoneB"}}}},
};

class PhysicsTriggers : public PhysicsFixture {};

TEST_F(PhysicsTriggers, Paths) {
  for (const TriggerCase& c : kTriggerCases) {
    SCOPED_TRACE(c.name);
    // Each case gets a new engine and world, so an object destroyed or a component added by one
    // script cannot affect the next.
    Engine e;
    registerPhysicsTypes(e.registry());
    PhysicsWorld::install(e);
    TriggerScene s{e, boxObject(e, "ZoneA", {0, 0, 0}, Vec3(2), true), boxObject(e, "ZoneB", {1.5f, 0, 0}, Vec3(2), true),
                   nullptr, nullptr, nullptr};
    s.car = boxObject(e, "Car", {-5, 0, 0}, Vec3(0.5f));
    s.box = s.car->getComponent<BoxCollider>();
    s.body = kinematic(s.car);
    for (GameObject* o : {s.zoneA, s.zoneB, s.car}) o->addComponent<EventLog>();
    // Runs after the logs are attached, so a component added by setup sits behind the EventLog on
    // the Car. The log has its entry for the ZoneA pair before SelfDestruct or DisableCollider
    // acts.
    c.setup(s);
    step(e);
    // take() also empties the log, so the first scripted step starts from nothing. A failure here
    // leaves the whole test, not just this case, because ASSERT returns from the function.
    ASSERT_EQ(take(), kNone) << "nothing before the script starts";
    for (size_t i = 0; i < c.steps.size(); ++i) {
      c.steps[i].act(s);
      step(e);
      EXPECT_EQ(take(), c.steps[i].expect) << "step " << i;
    }
  }
}

TEST_F(PhysicsTriggers, FailingCallbackIsLoggedAndOthersStillRun) {
  Engine e;
  registerPhysicsTypes(e.registry());
  PhysicsWorld::install(e);
  GameObject* zone = boxObject(e, "Zone", {0, 0, 0}, Vec3(2), true);
  // Added before the EventLog on the same object, so an entry in the log shows that the exception
  // did not stop the components after it.
  zone->addComponent<Throws>();
  zone->addComponent<EventLog>();
  GameObject* car = boxObject(e, "Car", {0, 0, 0}, Vec3(0.5f));
  kinematic(car);
  step(e);
  // The Car carries no EventLog, so the zone's side is the only entry even though the pair has two
  // sides.
  EXPECT_EQ(take(), (Events{"Zone.enter:Car"}));
  EXPECT_TRUE(e.log().contains("onTriggerEnter on 'Zone' failed: boom"));
}

TEST_F(PhysicsTriggers, OverlappingBoundsAloneIsNotEnough) {
  Engine e;
  registerPhysicsTypes(e.registry());
  PhysicsWorld::install(e);
  GameObject* zone = boxObject(e, "Zone", {0, 0, 0}, Vec3(2), true);
  // Turned by 45 degrees, the box has its corners on the x and z axes and its faces 1 m from the
  // centre along the diagonals, which is where the ball approaches.
  zone->transform().setLocalEulerAngles({0, 45, 0});  // its bounds reach x = 1.41
  zone->addComponent<EventLog>();
  GameObject* ball = e.createObject("Ball");
  // The ball's centre is 1.70 m from the middle along the diagonal, so about 0.70 from the face.
  // Its own bounds start at 1.0 on both axes, inside the zone's 1.41, so a test on bounds alone
  // would report an overlap.
  ball->transform().setLocalPosition({1.2f, 0, 1.2f});  // in the bounds' corner, clear of the box
  ball->addComponent<SphereCollider>()->setRadius(0.2f);
  kinematic(ball);
  step(e);
  EXPECT_EQ(take(), kNone);
  ball->transform().setPosition({0.9f, 0, 0.9f});  // 0.28 from the nearest face, radius 0.2: still clear
  step(e);
  EXPECT_EQ(take(), kNone);
  // Now 1.06 m out along the diagonal, or 0.06 from the face and within the 0.2 radius, so the
  // shapes really overlap.
  ball->transform().setPosition({0.75f, 0, 0.75f});
  step(e);
  EXPECT_EQ(take(), (Events{"Zone.enter:Ball"}));
}

// A body whose only collider is a trigger on a child: the trigger rides along
// as the body falls, and enters on the step it reaches the zone.
TEST_F(PhysicsTriggers, TriggerOnFallingBodyEntersOnTime) {
  Engine e;
  registerPhysicsTypes(e.registry());
  PhysicsWorld::install(e);
  boxObject(e, "Zone", {0, 0, 0}, {4, 2, 4}, true)->addComponent<EventLog>();  // top at y = 1
  GameObject* drone = e.createObject("Drone");
  // The sensor hangs 1 m below, at y = 4, so its bottom starts at 3.5 and has 2.5 m to fall. That
  // takes about 0.7 s, or some 36 steps of 0.02 s, well inside the 100 allowed.
  drone->transform().setLocalPosition({0, 5, 0});
  drone->addComponent<Rigidbody>();
  drone->addComponent<EventLog>();
  GameObject* sensor = e.createObject("Sensor", drone);
  sensor->transform().setLocalPosition({0, -1, 0});
  auto* sphere = sensor->addComponent<SphereCollider>();
  sphere->setRadius(0.5f);
  sphere->setTrigger(true);
  sensor->addComponent<EventLog>();
  // Checked before any step has run: the link from a child collider to the body on its parent must
  // not depend on the simulation having advanced.
  EXPECT_EQ(sphere->attachedRigidbody(), drone->getComponent<Rigidbody>());
  // Starts well above the zone's top so that the first pass has a previous height to compare with.
  float lastBottom = 10;
  for (int i = 0; i < 100; ++i) {
    step(e);
    // Read after the step, so it is the height at the end of the step whose events are taken next.
    const float bottom = sensor->transform().position().y - 0.5f;
    const Events got = take();
    if (!got.empty()) {
      // The Drone has no collider of its own. Its entry comes from holding the body that the
      // sensor belongs to.
      EXPECT_EQ(got, (Events{"Zone.enter:Sensor", "Sensor.enter:Zone", "Drone.enter:Zone"}));
      // Together with the next check this brackets the entry: the bottom is at or below the top of
      // the zone now and was above it one step earlier. An event that came early fails here, and
      // one that came late fails on the next line.
      EXPECT_LE(bottom, 1.0f);
      EXPECT_GT(lastBottom, 1.0f) << "not a step late";
      return;
    }
    lastBottom = bottom;
  }
  FAIL() << "never entered";
}

// ---------------------------------------------------------------------------
// Collisions.

class PhysicsCollisions : public PhysicsFixture {};

TEST_F(PhysicsCollisions, BoxDroppedOnFloorEntersOnceThenStays) {
  Engine e;
  registerPhysicsTypes(e.registry());
  PhysicsWorld::install(e);
  boxObject(e, "Floor", {0, -0.5f, 0}, {20, 1, 20})->addComponent<EventLog>();
  GameObject* box = boxObject(e, "Box", {0, 2, 0}, Vec3(1));
  box->addComponent<Rigidbody>();
  auto* boxLog = box->addComponent<EventLog>();

  // Splits the loop in two phases. While it is -1 silent steps are skipped. From the first event
  // on, each step must give exactly one stay pair, so a bounce that parts the boxes, or a resting
  // box that stops reporting, fails.
  int enterStep = -1;
  for (int i = 0; i < 150; ++i) {
    step(e);
    const Events got = take();
    if (enterStep < 0) {
      if (got.empty()) continue;
      enterStep = i;
      EXPECT_EQ(got, (Events{"Floor.hit:Box", "Box.hit:Floor"})) << "step " << i;
    } else {
      EXPECT_EQ(got, (Events{"Floor.touch:Box", "Box.touch:Floor"})) << "step " << i;
    }
  }
  // Also catches a box that never landed, since the value is then still -1. The bottom starts at
  // 1.5 m, and after 20 steps, 0.4 s, it has fallen only about 0.8 m, so an earlier hit would be
  // wrong.
  ASSERT_GE(enterStep, 20) << "a fall of 1.5 m takes about 0.55 s";
  EXPECT_EQ(boxLog->hits, 1);
  EXPECT_NEAR(box->transform().position().y, 0.5f, 0.02f) << "resting on the floor";

  // This is the collision as the Box was told of it, so gameObject and rigidbody describe the
  // Floor while thisCollider is the Box's own.
  const Collision& c = boxLog->firstHit;
  EXPECT_EQ(c.gameObject->name(), "Floor");
  EXPECT_EQ(c.rigidbody, nullptr) << "the floor is static";
  EXPECT_EQ(c.thisCollider, box->getComponent<BoxCollider>());
  ASSERT_FALSE(c.contacts.empty());
  EXPECT_NEAR(c.normal.y, 1.0f, 1e-3f) << "from the floor toward the box";
  for (const ContactPoint& p : c.contacts) EXPECT_NEAR(p.point.y, 0.0f, 0.1f);
  // The value is the other side's velocity minus the receiver's. After a fall of 1.5 m the box
  // moves at about -5.4 m/s and the floor at 0, which gives about +5.4.
  EXPECT_GT(c.relativeVelocity.y, 4.0f) << "the floor comes at the falling box at impact speed";
}

TEST_F(PhysicsCollisions, LiftedOffTheFloorExitsOnce) {
  Engine e;
  registerPhysicsTypes(e.registry());
  PhysicsWorld::install(e);
  boxObject(e, "Floor", {0, -0.5f, 0}, {20, 1, 20})->addComponent<EventLog>();
  // Placed with its bottom exactly on the floor's top at y = 0, so contact begins without a fall.
  GameObject* box = boxObject(e, "Box", {0, 0.5f, 0}, Vec3(1));
  auto* body = box->addComponent<Rigidbody>();
  box->addComponent<EventLog>();
  step(e, 5);
  // Throws away the hit and touch entries of the settling steps; only what follows the lift is of
  // interest.
  take();
  // Leaves a 9.5 m gap, so the box cannot fall back to the floor within the two steps that follow
  // and muddle the exit with a new hit.
  body->setPosition({0, 10, 0});
  step(e);
  EXPECT_EQ(take(), (Events{"Floor.leave:Box", "Box.leave:Floor"}));
  step(e);
  EXPECT_EQ(take(), kNone);
}

TEST_F(PhysicsCollisions, KinematicBodyPushesDynamicBody) {
  Engine e;
  registerPhysicsTypes(e.registry());
  PhysicsWorld::install(e);
  boxObject(e, "Floor", {0, -0.5f, 0}, {40, 1, 40});
  GameObject* crate = boxObject(e, "Crate", {0, 0.5f, 0}, Vec3(1));
  crate->addComponent<Rigidbody>()->setMass(10);
  GameObject* pusher = boxObject(e, "Pusher", {-3, 0.5f, 0}, {1, 1, 2});
  kinematic(pusher);
  step(e, 10);
  for (int i = 0; i < 100; ++i) {  // 2 m/s toward +x
    // 0.04 m in each 0.02 s step. The pusher's front face starts at -2.5 and meets the crate's
    // back face at -0.5 after about 50 steps, so the second half of the loop does the pushing. It
    // ends at x = 1.
    pusher->transform().translate({0.04f, 0, 0});
    step(e);
  }
  EXPECT_GT(crate->transform().position().x, 0.9f) << "pushed ahead of the pusher's front face at x = 1.5";
  // Both boxes are 1 m deep along x, so centres 1 m apart means the faces just touch. The 1 cm of
  // slack allows for a slight overlap in the contact.
  EXPECT_GE(crate->transform().position().x + 1e-2f, pusher->transform().position().x + 1.0f)
      << "and not passed through";
}

TEST_F(PhysicsCollisions, KinematicPairsRaiseCollisionEvents) {
  Engine e;
  registerPhysicsTypes(e.registry());
  PhysicsWorld::install(e);
  GameObject* a = boxObject(e, "A", {0, 0, 0}, Vec3(1));
  GameObject* b = boxObject(e, "B", {3, 0, 0}, Vec3(1));
  for (GameObject* o : {a, b}) {
    kinematic(o);
    o->addComponent<EventLog>();
  }
  step(e);
  EXPECT_EQ(take(), kNone);
  // The starting gap of 2 m is closed by setting the transform alone. Neither body is dynamic, so
  // nothing pushes the two apart and the pair must be reported by contact alone.
  b->transform().setPosition({0.995f, 0, 0});  // within the 1 cm contact offset
  step(e);
  EXPECT_EQ(take(), (Events{"A.hit:B", "B.hit:A"}));
  EXPECT_NEAR(a->getComponent<EventLog>()->firstHit.normal.x, -1.0f, 1e-3f) << "from B toward A";
  // Leaves a 2 cm gap between the faces, more than the contact offset, so the pair ends.
  b->transform().setPosition({1.02f, 0, 0});
  step(e);
  EXPECT_EQ(take(), (Events{"A.leave:B", "B.leave:A"}));
}

// ---------------------------------------------------------------------------
// Casts.

class PhysicsCasts : public PhysicsFixture {};

TEST_F(PhysicsCasts, RayOnQuadMeshGivesTextureCoordinates) {
  Engine e;
  registerPhysicsTypes(e.registry());
  PhysicsWorld& world = PhysicsWorld::install(e);
  GameObject* quad = e.createObject("Quad");
  quad->transform().setLocalPosition({3, 1, -2});
  quad->transform().setLocalEulerAngles({0, 30, 0});
  quad->transform().setLocalScale({4, 1, 2});
  quad->addComponent<MeshCollider>(CollisionMesh::unitQuad());

  // A ray aimed exactly at an edge could miss through rounding. At 0.499 the expected coordinate
  // is 0.001 or 0.999, which the 2e-3 tolerance below accepts as 0 or 1.
  constexpr float in = 0.499f;  // just inside the edges
  const struct {
    Vec2 local;  // (x, z) on the quad
    Vec2 uv;
  } cases[] = {
      {{-in, -in}, {0, 0}}, {{in, -in}, {1, 0}},     {{in, in}, {1, 1}},
      {{-in, in}, {0, 1}},  {{0, 0}, {0.5f, 0.5f}}, {{0.25f, -0.25f}, {0.75f, 0.25f}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "local " << c.local.x << ", " << c.local.y);
    // Takes the local point through the quad's scale, turn and position. The expected coordinates
    // stay local + 0.5, so (0.25, -0.25) gives (0.75, 0.25) however the quad is placed. It is
    // turned only about y and stays level, so a ray from 5 m above travels 5 m.
    const Vec3 target = quad->transform().transformPoint({c.local.x, 0, c.local.y});
    auto hit = world.raycast(target + Vec3(0, 5, 0), {0, -1, 0}, 10);
    ASSERT_TRUE(hit.has_value());
    EXPECT_EQ(hit->gameObject, quad);
    EXPECT_NEAR(hit->textureCoord.x, c.uv.x, 2e-3f);
    EXPECT_NEAR(hit->textureCoord.y, c.uv.y, 2e-3f);
    // Either triangle is accepted, because the centre point lies on the diagonal the two share.
    EXPECT_TRUE(hit->triangleIndex == 0 || hit->triangleIndex == 1);
    EXPECT_NEAR(hit->distance, 5.0f, 1e-3f);
    EXPECT_NEAR(hit->normal.y, 1.0f, 1e-4f);
    EXPECT_NEAR(glm::length(hit->point - target), 0.0f, 1e-3f);
  }
  EXPECT_FALSE(world.raycast({3, 5, 3}, {0, -1, 0}, 10)) << "beside the quad";
}

TEST_F(PhysicsCasts, TriggersLayersAndOrder) {
  Engine e;
  registerPhysicsTypes(e.registry());
  PhysicsWorld& world = PhysicsWorld::install(e);
  GameObject* zone = boxObject(e, "Zone", {0, 0, 5}, Vec3(2), true);
  GameObject* wall = boxObject(e, "Wall", {0, 0, 10}, {4, 4, 1});
  wall->setLayer(8);
  const Vec3 from(0, 0, 0), fwd(0, 0, 1);
  const struct {
    const char* name;
    // One bit per layer: 1 << 8 selects the wall's layer alone and its complement selects all
    // others. The distances follow from the near faces, 5 - 1 = 4 for the zone and 10 - 0.5 = 9.5
    // for the wall.
    int mask;
    QueryTriggers triggers;
    const char* first;  // null for no hit
    float distance;
  } cases[] = {
      {"first hit may be a trigger", kAllLayers, QueryTriggers::Collide, "Zone", 4.0f},
      {"triggers ignored", kAllLayers, QueryTriggers::Ignore, "Wall", 9.5f},
      {"wall's layer masked out", ~(1 << 8), QueryTriggers::Ignore, nullptr, 0},
      {"only the wall's layer", 1 << 8, QueryTriggers::Collide, "Wall", 9.5f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto hit = world.raycast(from, fwd, 100, c.mask, c.triggers);
    ASSERT_EQ(hit.has_value(), c.first != nullptr);
    if (!hit) continue;
    EXPECT_EQ(hit->gameObject->name(), c.first);
    EXPECT_NEAR(hit->distance, c.distance, 1e-3f);
    EXPECT_EQ(hit->rigidbody, nullptr);
    // A box has no triangles or texture coordinates to report, so these fields must hold their
    // neutral values.
    EXPECT_EQ(hit->triangleIndex, -1);
    EXPECT_EQ(hit->textureCoord, Vec2(0.0f));
  }
  // Called with the default mask and trigger setting, which must let the trigger zone through, and
  // with the nearest hit first.
  auto all = world.raycastAll(from, fwd);
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[0].gameObject, zone);
  EXPECT_EQ(all[1].gameObject, wall);
  // The zone's near face is at 4, so a range of 3.9 must stop before it. The linecast below checks
  // the same limit given as an end point.
  EXPECT_FALSE(world.raycast(from, fwd, 3.9f)) << "short of the zone";
  EXPECT_FALSE(world.linecast(from, {0, 0, 3.9f}));
  EXPECT_EQ(world.linecast(from, {0, 0, 20}, kAllLayers, QueryTriggers::Ignore)->gameObject, wall);
}

TEST_F(PhysicsCasts, CastSeesTransformMovedSinceTheStep) {
  Engine e;
  registerPhysicsTypes(e.registry());
  PhysicsWorld& world = PhysicsWorld::install(e);
  GameObject* post = boxObject(e, "Post", {10, 0, 0}, Vec3(1));
  GameObject* door = boxObject(e, "Door", {10, 0, 5}, Vec3(1));
  kinematic(door);
  step(e);
  EXPECT_FALSE(world.raycast({0, 0, 0}, {0, 0, 1}, 20));
  // No step runs between this move and the cast, so the cast itself has to bring the world up to
  // date with the transforms.
  post->transform().setPosition({0, 0, 3});
  auto hit = world.raycast({0, 0, 0}, {0, 0, 1}, 20);
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->gameObject, post) << "a static collider moved by scene code";
  // Moved out of the way first; at z = 3 it would hide the door at z = 6.
  post->transform().setPosition({10, 0, 0});
  door->transform().setPosition({0, 0, 6});
  hit = world.raycast({0, 0, 0}, {0, 0, 1}, 20);
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->gameObject, door) << "a kinematic body moved by scene code";
  EXPECT_NEAR(hit->distance, 5.5f, 1e-3f);
}

TEST_F(PhysicsCasts, RaysOnLargeBoxesAreExact) {
  // Wheels cast down onto roads that are long, flat boxes.
  struct Case {
    Vec3 size;
    Vec3 origin;
  };
  // Each box is 1 m thick with its top at 0.5, so the first expected distance is 0.946 - 0.5 =
  // 0.446. The 1 mm tolerance stays the same for a 2 km road, where an error that grows with the
  // size of the box would show.
  const Case cases[] = {{{400, 1, 400}, {0.8f, 0.946f, 1.35f}},
                        {{400, 1, 400}, {-0.8f, 0.946f, 1.35f}},
                        {{400, 1, 2000}, {0.8f, 0.946f, 1.35f}},
                        {{4, 1, 4}, {0.3f, 2.5f, -0.7f}}};
  for (const Case& c : cases) {
    Engine e;
    registerPhysicsTypes(e.registry());
    PhysicsWorld& world = PhysicsWorld::install(e);
    boxObject(e, "Road", {0, 0, 0}, c.size);
    auto hit = world.raycast(c.origin, {0, -1, 0}, 10);
    ASSERT_TRUE(hit) << c.size.z;
    EXPECT_NEAR(hit->distance, c.origin.y - 0.5f, 1e-3f) << c.size.x << "x" << c.size.z;
    EXPECT_NEAR(hit->normal.y, 1.0f, 1e-4f);
  }
  Engine e;
  registerPhysicsTypes(e.registry());
  PhysicsWorld& world = PhysicsWorld::install(e);
  GameObject* tilted = boxObject(e, "Tilted", {0, 0, 0}, Vec3(2));
  // Turned about z, the 2 m box points an edge straight up at half its diagonal, 1.414, which
  // leaves 3.586 of the 5 m.
  tilted->transform().setEulerAngles({0, 0, 45});
  auto hit = world.raycast({0, 5, 0}, {0, -1, 0}, 10);
  ASSERT_TRUE(hit);
  EXPECT_NEAR(hit->distance, 5.0f - std::sqrt(2.0f), 1e-4f) << "onto the edge of a turned box";
  EXPECT_FALSE(world.raycast({0, 0, 0}, {0, -1, 0}, 10)) << "a ray does not hit the box it starts in";
}

TEST_F(PhysicsCasts, HitsChildColliderOfBody) {
  Engine e;
  registerPhysicsTypes(e.registry());
  PhysicsWorld& world = PhysicsWorld::install(e);
  GameObject* car = e.createObject("Car");
  car->transform().setLocalPosition({0, 0, 10});
  auto* body = kinematic(car);
  boxObject(e, "Cabin", {0, 1, 0}, Vec3(1), false, car);
  // Its centre is at z = 9 in the world and it is 0.2 deep, so its near face is at 8.9. It spans y
  // -0.25 to 0.25 and the Cabin 0.5 to 1.5, so the rays at y = 0 and y = 1 each meet one of them.
  GameObject* bumper = boxObject(e, "Bumper", {0, 0, -1}, {2, 0.5f, 0.2f}, false, car);
  auto hit = world.raycast({0, 0, 0}, {0, 0, 1});
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->gameObject, bumper);
  EXPECT_EQ(hit->collider, bumper->getComponent<BoxCollider>());
  EXPECT_EQ(hit->rigidbody, body);
  EXPECT_EQ(hit->collider->attachedRigidbody(), body);
  EXPECT_NEAR(hit->distance, 8.9f, 1e-3f);
  EXPECT_NEAR(hit->normal.z, -1.0f, 1e-4f);
  hit = world.raycast({0, 1, 0}, {0, 0, 1});
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->gameObject->name(), "Cabin");
}

TEST_F(PhysicsCasts, RaysOnBodiesOfBoxesAreExact) {
  // A turned body of two boxes, one behind the other along its own axis; rays
  // along that axis, off its centre line, meet the near box's face and then
  // the far one's, each at its exact distance, facing back along the ray.
  Engine e;
  registerPhysicsTypes(e.registry());
  PhysicsWorld& world = PhysicsWorld::install(e);
  GameObject* car = e.createObject("Car");
  car->transform().setLocalPosition({3, 0.5f, 10});
  car->transform().setEulerAngles({0, 30, 0});
  kinematic(car);
  GameObject* front = boxObject(e, "Front", {0, 0, -1}, Vec3(1), false, car);
  GameObject* back = boxObject(e, "Back", {0, 0, 1}, Vec3(1), false, car);
  back->setLayer(5);
  // Front sits at local z = -1 and Back at +1, so a ray along the forward axis meets Front first.
  const Vec3 ahead = car->transform().forward(), side = car->transform().right();
  for (const float off : {0.0f, 0.3f, -0.45f}) {
    // Starts 20 m behind the body's centre. The near faces lie at -1.5 and +0.5 along the axis,
    // hence 18.5 and 20.5. The shift goes sideways and by half as much in height, and at most 0.45
    // keeps it within the boxes' half width of 0.5.
    const Vec3 from = car->transform().position() - ahead * 20.0f + side * off + Vec3(0, off / 2, 0);
    const auto all = world.raycastAll(from, ahead, 40);
    ASSERT_EQ(all.size(), 2u) << off;
    EXPECT_EQ(all[0].gameObject, front);
    EXPECT_NEAR(all[0].distance, 18.5f, 1e-4f) << off;
    EXPECT_NEAR(glm::dot(all[0].normal, ahead), -1.0f, 1e-5f);
    EXPECT_EQ(all[1].gameObject, back);
    EXPECT_NEAR(all[1].distance, 20.5f, 1e-4f) << off;
    // Clears the bit for layer 0, where Front was left, so the ray must pass through one shape of
    // the body and still find the other.
    const auto first = world.raycast(from, ahead, 40, ~(1 << 0));
    ASSERT_TRUE(first) << "the mask leaves the far box on layer 5";
    EXPECT_EQ(first->gameObject, back);
    EXPECT_NEAR(first->distance, 20.5f, 1e-4f);
  }
  EXPECT_FALSE(world.raycast(car->transform().position() - ahead * 20.0f + side * 0.51f, ahead, 40))
      << "beside the boxes";
}

TEST_F(PhysicsCasts, ARayDoesNotHitWhatItStartsIn) {
  // A sphere, a capsule and a box, on their own and as children of a body;
  // a ray from inside each meets only the wall behind it.
  struct Case {
    const char* shape;
    bool child;
  };
  // A box on its own is left out here because the end of RaysOnLargeBoxesAreExact already covers
  // it.
  for (const Case c : {Case{"sphere", false}, Case{"capsule", false}, Case{"sphere", true}, Case{"capsule", true},
                       Case{"box", true}}) {
    SCOPED_TRACE(std::string(c.shape) + (c.child ? " of a body" : ""));
    Engine e;
    registerPhysicsTypes(e.registry());
    PhysicsWorld& world = PhysicsWorld::install(e);
    GameObject* holder = e.createObject("Holder");
    if (c.child) kinematic(holder);
    // Without a body the holder carries the shape itself, so o is the object that the last cast
    // from outside must report in both variants.
    GameObject* o = c.child ? e.createObject("Shape", holder) : holder;
    if (std::string(c.shape) == "sphere") {
      o->addComponent<SphereCollider>()->setRadius(1);
    } else if (std::string(c.shape) == "capsule") {
      auto* cap = o->addComponent<CapsuleCollider>();
      cap->setRadius(0.5f);
      // The height includes the round ends, so with radius 0.5 the straight part runs from y =
      // -0.5 to 0.5. The starting points below go no further than 0.4 in height and 0.36 from the
      // axis, so all of them are inside the capsule too.
      cap->setHeight(2);
    } else {
      o->addComponent<BoxCollider>()->setSize(Vec3(2));
    }
    // Wide enough for the slanted rays: the steepest drifts less than 5 m sideways before the near
    // face at z = 9.5, and the wall reaches 20 m each way.
    GameObject* wall = boxObject(e, "Wall", {0, 0, 10}, {40, 40, 1});
    for (const Vec3 from : {Vec3(0), Vec3(0.2f, 0.3f, 0.1f), Vec3(0.1f, -0.4f, 0.1f), Vec3(-0.3f, 0.2f, -0.2f)}) {
      for (const Vec3 dir : {Vec3(0, 0, 1), glm::normalize(Vec3(0.3f, 0, 1)), glm::normalize(Vec3(-0.5f, 0.1f, 1))}) {
        auto hit = world.raycast(from, dir, 30);
        ASSERT_TRUE(hit);
        EXPECT_EQ(hit->gameObject, wall) << from.x << " " << from.y << " " << from.z << " along " << dir.x;
        // The single hit is the wall, so raycastAll must leave out the shape the ray starts in
        // just as raycast does.
        EXPECT_EQ(world.raycastAll(from, dir, 30).size(), 1u);
      }
    }
    auto outside = world.raycast({0, 0, -5}, {0, 0, 1}, 20);  // from outside it is met
    ASSERT_TRUE(outside);
    EXPECT_EQ(outside->gameObject, o);
  }
}

TEST_F(PhysicsCasts, SphereCast) {
  Engine e;
  registerPhysicsTypes(e.registry());
  PhysicsWorld& world = PhysicsWorld::install(e);
  GameObject* floor = boxObject(e, "Floor", {0, -0.5f, 0}, {20, 1, 20});
  auto hit = world.sphereCast({1, 5, 2}, 0.5f, {0, -1, 0});
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->gameObject, floor);
  // The distance is how far the sphere's centre travels, 5 - 0.5 = 4.5, while the point is where
  // its surface touches the floor. That is why a range of 4.0 falls short below.
  EXPECT_NEAR(hit->distance, 4.5f, 1e-2f);
  EXPECT_NEAR(glm::length(hit->point - Vec3(1, 0, 2)), 0.0f, 1e-2f);
  EXPECT_NEAR(hit->normal.y, 1.0f, 1e-3f);
  EXPECT_FALSE(world.sphereCast({1, 5, 2}, 0.5f, {0, -1, 0}, 4.0f));
}

// ---------------------------------------------------------------------------
// Layers.

class PhysicsLayers : public PhysicsFixture {};

TEST_F(PhysicsLayers, IgnoredLayersNeitherCollideNorTrigger) {
  Engine e;
  registerPhysicsTypes(e.registry());
  PhysicsWorld& world = PhysicsWorld::install(e);
  world.ignoreLayerCollision(8, 9);
  // Set as (8, 9) and read as (9, 8): the rule holds for the pair in either order, and the next
  // line checks that it does not spread to layer 8 against itself.
  EXPECT_TRUE(world.getIgnoreLayerCollision(9, 8));
  EXPECT_FALSE(world.getIgnoreLayerCollision(8, 8));

  GameObject* floor = boxObject(e, "Floor", {0, -0.5f, 0}, {20, 1, 20});
  floor->setLayer(9);
  GameObject* zone = boxObject(e, "Zone", {0, 5, 0}, Vec3(2), true);
  zone->setLayer(9);
  GameObject* ghost = boxObject(e, "Ghost", {0, 1, 0}, Vec3(1));  // falls through the floor
  ghost->setLayer(8);
  ghost->addComponent<Rigidbody>();
  // A body on the default layer whose only collider is a child on layer 8:
  // layers count per collider.
  GameObject* cart = e.createObject("Cart");
  cart->transform().setLocalPosition({5, 1, 0});
  cart->addComponent<Rigidbody>();
  boxObject(e, "Wheel", {0, 0, 0.5f}, Vec3(1), false, cart)->setLayer(8);  // off the origin: a compound
  GameObject* car = boxObject(e, "Car", {0, 5, 0}, Vec3(0.5f));  // inside the zone
  car->setLayer(8);
  kinematic(car);
  // The cart has no log; its height after the fall is what shows that its wheel passed through the
  // floor.
  for (GameObject* o : {floor, zone, ghost, car}) o->addComponent<EventLog>();

  step(e, 50);
  EXPECT_EQ(take(), kNone);
  // In 50 steps, 1 s, a free fall covers about 4.9 m from y = 1. Resting on the floor would have
  // left the body at 0.5.
  EXPECT_LT(ghost->transform().position().y, -2.0f);
  EXPECT_LT(cart->transform().position().y, -2.0f);

  // The Car has been inside the zone all along, so lifting the rule must raise an enter without
  // any movement. The ghost is already well below the floor by now and adds no events.
  world.ignoreLayerCollision(8, 9, false);
  step(e);
  EXPECT_EQ(take(), (Events{"Zone.enter:Car", "Car.enter:Zone"}));
}

// ---------------------------------------------------------------------------
// Bodies.

class PhysicsBodies : public PhysicsFixture {};

TEST_F(PhysicsBodies, SwitchingToKinematicStopsAMovingBody) {
  Engine e;
  registerPhysicsTypes(e.registry());
  PhysicsWorld::install(e);
  GameObject* o = boxObject(e, "Box", {0, 0, 0}, Vec3(1));
  auto* body = o->addComponent<Rigidbody>();
  body->setUseGravity(false);
  body->setVelocity({5, 0, 0});
  step(e, 10);
  EXPECT_NEAR(o->transform().position().x, 1.0f, 1e-3f);
  body->setKinematic(true);
  // Read before any step, so switching to kinematic must clear the velocity at once rather than on
  // the next step.
  EXPECT_EQ(body->velocity(), Vec3(0.0f));
  const Vec3 stopped = o->transform().position();
  step(e, 10);
  EXPECT_EQ(o->transform().position(), stopped);
  EXPECT_EQ(body->velocity(), Vec3(0.0f));
  body->setKinematic(false);
  step(e, 10);
  // The earlier 5 m/s must not return with the switch back, and the comparison is exact because a
  // body at rest without gravity should not drift at all.
  EXPECT_EQ(o->transform().position(), stopped) << "back to dynamic, still at rest without gravity";
}

TEST_F(PhysicsBodies, ForceModes) {
  const struct {
    ForceMode mode;
    float expected;  // x velocity after one step, for 10 units on 2 kg
  } cases[] = {
      {ForceMode::Force, 10.0f / 2 * 0.02f},
      {ForceMode::Acceleration, 10.0f * 0.02f},
      {ForceMode::Impulse, 10.0f / 2},
      {ForceMode::VelocityChange, 10.0f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.mode));
    Engine e;
    registerPhysicsTypes(e.registry());
    PhysicsWorld::install(e);
    auto* body = boxObject(e, "Box", {0, 0, 0}, Vec3(1))->addComponent<Rigidbody>();
    body->setMass(2);
    body->setUseGravity(false);
    body->setAngularDrag(0);
    step(e);
    body->addForce({10, 0, 0}, c.mode);
    step(e);
    EXPECT_NEAR(body->velocity().x, c.expected, 1e-4f);
    // A force that was kept for a second step would double the velocity, for instance from 0.1 to
    // 0.2 in the first case.
    step(e);
    EXPECT_NEAR(body->velocity().x, c.expected, 1e-4f) << "forces last one step";
  }
}

TEST_F(PhysicsBodies, ConstraintsFreezeAxes) {
  Engine e;
  registerPhysicsTypes(e.registry());
  PhysicsWorld::install(e);
  auto* spinner = boxObject(e, "Spinner", {0, 0, 0}, Vec3(1))->addComponent<Rigidbody>();
  spinner->setUseGravity(false);
  spinner->setConstraints(Rigidbody::kFreezeRotationX | Rigidbody::kFreezeRotationZ);
  auto* hover = boxObject(e, "Hover", {5, 3, 0}, Vec3(1))->addComponent<Rigidbody>();
  hover->setConstraints(Rigidbody::kFreezePositionY);
  step(e);
  // The torque is equal on all three axes, so any difference in the resulting spin comes from the
  // constraints alone.
  spinner->addTorque({1, 1, 1}, ForceMode::Impulse);
  hover->addForce({1, 0, 0}, ForceMode::VelocityChange);
  step(e, 20);
  EXPECT_EQ(spinner->angularVelocity().x, 0.0f);
  EXPECT_EQ(spinner->angularVelocity().z, 0.0f);
  EXPECT_GT(spinner->angularVelocity().y, 0.0f);
  EXPECT_EQ(hover->position().y, 3.0f) << "gravity cannot move a body frozen in y";
  // 1 m/s for 20 steps of 0.02 s moves it from 5 to about 5.4, so freezing y has not held x back.
  EXPECT_GT(hover->position().x, 5.3f);
}

TEST_F(PhysicsBodies, TransformMovesTeleportDynamicBodies) {
  Engine e;
  registerPhysicsTypes(e.registry());
  PhysicsWorld::install(e);
  GameObject* o = boxObject(e, "Box", {0, 0, 0}, Vec3(1));
  auto* body = o->addComponent<Rigidbody>();
  body->setUseGravity(false);
  body->setVelocity({0, 0, 1});
  step(e, 5);
  o->transform().setPosition({100, 0, 0});
  step(e);
  EXPECT_NEAR(o->transform().position().x, 100.0f, 1e-4f);
  // The five earlier steps had carried the box to z = 0.1, and the move put it back to 0. One step
  // at 1 m/s then gives 0.02.
  EXPECT_NEAR(o->transform().position().z, 0.02f, 1e-4f) << "the velocity is kept";
}

// A body's shape follows its colliders as they change, are added, re-parented
// under it, or lose the body: seen by a ray along +z toward the body at z = 10.
TEST_F(PhysicsBodies, ShapeFollowsColliderChanges) {
  Engine e;
  registerPhysicsTypes(e.registry());
  PhysicsWorld& world = PhysicsWorld::install(e);
  GameObject* car = boxObject(e, "Car", {0, 0, 10}, Vec3(1));
  auto* body = kinematic(car);
  auto* box = car->getComponent<BoxCollider>();
  // Waits behind the car, out of the ray's reach, until the last step moves it to the front.
  GameObject* sign = boxObject(e, "Sign", {0, 0, 30}, Vec3(1));
  // The changes build on one another. The near face goes from 10 - 0.5 = 9.5 to 8 - 0.5 = 7.5 and
  // 8 - 1.5 = 6.5. The added Tow at z = 4 gives 3.5. Halving the scale in z puts it at 7 with half
  // depth 0.25, so 6.75.
  const struct {
    const char* name;
    std::function<void()> change;
    float distance;
    const char* object;
    bool onBody;
  } steps[] = {
      {"as built", [] {}, 9.5f, "Car", true},
      {"centre moved", [&] { box->setCenter({0, 0, -2}); }, 7.5f, "Car", true},
      {"size changed", [&] { box->setSize({1, 1, 3}); }, 6.5f, "Car", true},
      {"child collider added", [&] { boxObject(e, "Tow", {0, 0, -6}, Vec3(1), false, car); }, 3.5f, "Tow", true},
      {"object scaled", [&] { car->transform().setLocalScale({1, 1, 0.5f}); }, 6.75f, "Tow", true},
      {"body disabled", [&] { body->setEnabled(false); }, 6.75f, "Tow", false},
      {"body back, sign re-parented under it",
       [&] {
         body->setEnabled(true);
         car->transform().setLocalScale(Vec3(1));
         sign->setParent(car, false);
         // Puts the sign at z = 10 - 9 = 1, so its near face is at 0.5. The scale is reset first,
         // since at 0.5 the offset would be halved.
         sign->transform().setLocalPosition({0, 0, -9});
       },
       0.5f, "Sign", true},
  };
  for (const auto& st : steps) {
    SCOPED_TRACE(st.name);
    st.change();
    // Cast before any step has run, so the change must reach the world through the query itself.
    // The second cast below checks that the step does not undo it.
    auto hit = world.raycast({0, 0, 0}, {0, 0, 1});
    ASSERT_TRUE(hit);
    EXPECT_NEAR(hit->distance, st.distance, 1e-3f);
    EXPECT_EQ(hit->gameObject->name(), st.object);
    EXPECT_EQ(hit->rigidbody, st.onBody ? body : nullptr);
    step(e);  // and the same after a step
    hit = world.raycast({0, 0, 0}, {0, 0, 1});
    ASSERT_TRUE(hit);
    EXPECT_NEAR(hit->distance, st.distance, 1e-3f);
  }
}

// Scale, centre and direction reach the shapes: their bounds as the world sees them.
TEST_F(PhysicsBodies, ShapesFollowScaleCentreAndDirection) {
  Engine e;
  registerPhysicsTypes(e.registry());
  PhysicsWorld::install(e);
  GameObject* parent = e.createObject("Parent");
  parent->transform().setLocalScale({2, 1, 1});
  const struct {
    const char* name;
    std::function<Collider*(GameObject*)> make;
    // Combined with the parent's 2 in x. The first box becomes 1 * 2 * 2 = 4 wide, so extent 2,
    // and a centre of 1 under a scale of 6 lands at 6. A capsule's radius takes the larger scale
    // across its axis: along y that is 2, giving 1, and along x it is 1, giving 0.5.
    Vec3 localScale;      // under the parent, which doubles x
    Vec3 center, extents;  // world
  } cases[] = {
      {"box", [](GameObject* o) { auto* b = o->addComponent<BoxCollider>(); b->setSize({1, 2, 3}); return b; },
       {2, 1, 1}, {0, 0, 0}, {2, 1, 1.5f}},
      {"box with centre",
       [](GameObject* o) {
         auto* b = o->addComponent<BoxCollider>();
         b->setCenter({1, 0, 0});
         return b;
       },
       {3, 1, 1}, {6, 0, 0}, {3, 0.5f, 0.5f}},
      {"sphere takes the largest scale", [](GameObject* o) { return o->addComponent<SphereCollider>(); },
       {1, 3, 1}, {0, 0, 0}, Vec3(1.5f)},
      {"capsule along y",
       [](GameObject* o) {
         auto* c = o->addComponent<CapsuleCollider>();
         c->setHeight(3);
         return c;
       },
       {1, 1, 1}, {0, 0, 0}, {1, 1.5f, 1}},
      {"capsule along x",
       [](GameObject* o) {
         auto* c = o->addComponent<CapsuleCollider>();
         c->setHeight(3);
         c->setDirection(CapsuleCollider::kX);
         return c;
       },
       {1, 1, 1}, {0, 0, 0}, {3, 0.5f, 0.5f}},
      {"quad mesh", [](GameObject* o) { return o->addComponent<MeshCollider>(CollisionMesh::unitQuad()); },
       {4, 1, 2}, {0, 0, 0}, {4, 0, 1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    GameObject* o = e.createObject(c.name, parent);
    o->transform().setLocalScale(c.localScale);
    // Read straight after the collider is made and scaled, with no step between.
    const Bounds b = c.make(o)->bounds();
    for (int i = 0; i < 3; ++i) {
      EXPECT_NEAR(b.center[i], c.center[i], 1e-4f) << "axis " << i;
      EXPECT_NEAR(b.extents[i], c.extents[i], 1e-4f) << "axis " << i;
    }
  }
}

// ---------------------------------------------------------------------------
// Determinism.

// Drives a kinematic sweeper across the scene every fixed step.
struct Sweeper : Component {
  // 0.05 m a step over the 200 steps of the scene is 10 m, from x = -8 to about 2, right through
  // the pile of boxes.
  void fixedUpdate() override { transform().translate({0.05f, 0, 0}); }
};

// Builds the whole scene from fixed numbers in its own engine, runs it, and returns a hash of the
// final poses, so two calls can be compared. It also holds expectations of its own, which count
// against the test that calls it.
std::uint64_t runScriptedScene() {
  Engine e;
  registerPhysicsTypes(e.registry());
  PhysicsWorld::install(e);
  boxObject(e, "Floor", {0, -0.5f, 0}, {40, 1, 40});
  std::vector<GameObject*> moving;
  for (int i = 0; i < 6; ++i) {
    // Each box is offset and tilted a little more than the one below, so the pile topples and many
    // contacts have to be solved, where a difference in order would show in the result.
    GameObject* o = boxObject(e, "Box" + std::to_string(i), {0.3f * i, 0.6f + 1.1f * i, 0.2f * (i % 2)}, Vec3(1));
    o->transform().setLocalEulerAngles({10.0f * i, 7.0f * i, 3.0f * i});
    o->addComponent<Rigidbody>();
    moving.push_back(o);
  }
  GameObject* ball = e.createObject("Ball");
  ball->transform().setLocalPosition({-4, 3, 0.5f});
  ball->addComponent<SphereCollider>();
  ball->addComponent<Rigidbody>()->setVelocity({3, 0, 0});
  moving.push_back(ball);
  GameObject* sweeper = boxObject(e, "Sweeper", {-8, 0.5f, 0}, {0.5f, 1, 4});
  kinematic(sweeper);
  sweeper->addComponent<Sweeper>();
  moving.push_back(sweeper);
  step(e, 200);

  std::uint64_t h = 1469598103934665603ull;  // FNV-1a over the poses' bytes
  auto mix = [&h](const void* p, size_t n) {
    // The multiplication is meant to wrap; overflow of an unsigned type is well defined in C++.
    for (size_t i = 0; i < n; ++i) h = (h ^ static_cast<const unsigned char*>(p)[i]) * 1099511628211ull;
  };
  for (GameObject* o : moving) {
    const Vec3 p = o->transform().position();
    const Quat q = o->transform().rotation();
    // Hashes the raw bytes, so two runs match only if every float is bit for bit the same. This
    // needs types without padding, whose bytes would be undefined.
    mix(&p, sizeof p);
    mix(&q, sizeof q);
  }
  // A world in which nothing moved would also give equal hashes twice. This check and the next
  // make sure that the sweeper and the ball really travelled.
  EXPECT_GT(sweeper->transform().position().x, 0.0f);
  EXPECT_GT(ball->transform().position().x, -3.0f);
  return h;
}

class PhysicsDeterminism : public PhysicsFixture {};

TEST_F(PhysicsDeterminism, SameScriptSameHash) { EXPECT_EQ(runScriptedScene(), runScriptedScene()); }

// ---------------------------------------------------------------------------
// The world's life.

class PhysicsWorldLife : public PhysicsFixture {};

TEST_F(PhysicsWorldLife, CurrentAndInstall) {
  EXPECT_THROW(PhysicsWorld::current(), MissingReference) << "no engine";
  Engine e;
  registerPhysicsTypes(e.registry());
  EXPECT_THROW(PhysicsWorld::current(), MissingReference) << "no world";
  // install must pick up colliders that are already alive: the count and the raycast below both
  // depend on this object.
  GameObject* early = boxObject(e, "Early", {0, 0, 0}, Vec3(1));  // before the world exists
  PhysicsWorld& w = PhysicsWorld::install(e);
  // A second install on the same engine must return the world that is there, not replace it.
  EXPECT_EQ(&PhysicsWorld::install(e), &w);
  EXPECT_EQ(&PhysicsWorld::current(), &w);
  EXPECT_EQ(w.colliderCount(), 1);
  EXPECT_EQ(w.raycast({0, 5, 0}, {0, -1, 0})->gameObject, early);
  registerPhysicsTypes(e.registry());  // again: harmless
}

TEST_F(PhysicsWorldLife, KeepsWorkingAcrossSceneLoads) {
  Engine e;
  registerPhysicsTypes(e.registry());
  PhysicsWorld& w = PhysicsWorld::install(e);
  // Scene files place components by name and fill their fields before the
  // objects come alive.
  struct NoRefs : RefResolver {
    // Answers every reference with null. The fields set below are numbers, arrays of numbers and
    // booleans, so none of them needs an object.
    GameObject* object(long long) const override { return nullptr; }
  };
  auto field = [](Component* c, const char* name, const Value& v) {
    // Goes through the type's registered field table, the same path a scene file uses, instead of
    // the setters. The name must be a registered field, since the lookup is used unchecked.
    c->typeInfo()->field(name)->assign(*c, v, NoRefs{});
  };
  auto vec3 = [](float x, float y, float z) {
    return Value::array({Value::number(x), Value::number(y), Value::number(z)});
  };
  for (int index : {1, 2}) {
    // The builder runs later, when the scene is loaded, so it captures by value: index and the two
    // helper lambdas are out of reach of a reference by then or would hold another level's number.
    e.registerScene({index, "level" + std::to_string(index), [=](Engine& en) {
                       GameObject* zone = en.createObject("Zone");
                       field(en.addComponent(*zone, "BoxCollider"), "size", vec3(4, 4, 4));
                       field(zone->getComponent<BoxCollider>(), "isTrigger", Value::boolean(true));
                       zone->addComponent<EventLog>();
                       GameObject* car = en.createObject("Car");
                       // The zone spans -2 to 2, so the Car starts inside it in both levels. The
                       // opposite signs let the last check tell which level's Car is present.
                       car->transform().setLocalPosition({index == 1 ? 1.5f : -1.5f, 0, 0});
                       en.addComponent(*car, "BoxCollider");
                       field(en.addComponent(*car, "Rigidbody"), "isKinematic", Value::boolean(true));
                       car->addComponent<EventLog>();
                     }});
  }
  e.loadSceneNow(1);
  step(e);
  EXPECT_EQ(take(), (Events{"Zone.enter:Car", "Car.enter:Zone"}));
  e.loadSceneNow(2);
  // Two colliders and one body are what a single level holds. Anything left over from level 1
  // would raise these counts.
  EXPECT_EQ(w.colliderCount(), 2) << "the old scene's colliders left with it";
  EXPECT_EQ(w.bodyCount(), 1);
  step(e);
  // Both levels use the same object names, so a pair wrongly carried over from level 1 would show
  // here as a stay or an exit.
  EXPECT_EQ(take(), (Events{"Zone.enter:Car", "Car.enter:Zone"})) << "a new pair, no exit for the old one";
  step(e);
  EXPECT_EQ(take(), (Events{"Zone.stay:Car", "Car.stay:Zone"}));
  EXPECT_NEAR(e.find("Car")->getComponent<BoxCollider>()->bounds().center.x, -1.5f, 1e-5f);
}

}  // namespace
