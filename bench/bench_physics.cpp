// Cost of one physics step in a town-sized scene: the player's car (one
// dynamic box) resting on a piece of road, 60 kinematic traffic cars and 50
// kinematic walkers moved every step, and 200 static trigger zones
// (checkpoints, signs, stop lines) that the traffic keeps driving through.
//
// Argument 0: traffic and walkers move just above the road's level with
// nothing under them. Argument 1: the road covers the whole town and every
// traffic car and walker touches it, so each of them also has a collision pair
// (kinematic against static) raising a stay event every step.
//
// BM_PhysicsStep: the step (the movers' moves included). Goal: under 0.5 ms.
// BM_PhysicsStepPlusCasts: the same step with 60 ray casts before it (each
//   traffic car looks 15 m ahead, as traffic does for what is in front of
//   it), steps with and without the casts taken in turn; the counter
//   casts_added_us is what the casts add to a step. Goal: under 100 us.
// BM_PhysicsStepVersusBareBullet: the same step against the same bodies in a
//   bare Bullet world with no layer of ours (the movers set Bullet's poses
//   directly, Bullet steps, nothing reads what it found), taken in turn; the
//   counter ratio is our step over the bare one. Goal: under 1.5. Second
//   argument 1: the bare world finds the same pairs as ours (kinematic bodies
//   meet the road and the zones). 0: Bullet's default filters, under which a
//   kinematic body never meets a static object, so the bare world does less
//   than the step needs (no zone would notice the traffic); for comparison.
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/physics/Physics.h"
#include "engine/traffic/Traffic.h"

namespace {

using engine::Vec3;
using Clock = std::chrono::steady_clock;

constexpr float kArea = 200;  // metres, square, centred on the origin
constexpr float kDt = 0.02f;
constexpr int kTraffic = 60, kWalkers = 50, kZones = 200, kCasts = 60;
constexpr float kLookAhead = 15;  // metres, a traffic car's cast

float wrap(float v) { return v > kArea / 2 ? v - kArea : v < -kArea / 2 ? v + kArea : v; }

// Where everything is, shared by both worlds.
struct Layout {
  bool groundEverywhere;
  float lift;  // of the traffic and walkers above the road's level
  Vec3 carAt{1, 0.75f, 95};
  Vec3 roadAt, roadSize;
  explicit Layout(bool everywhere)
      : groundEverywhere(everywhere),
        lift(everywhere ? 0.0f : 0.05f),
        roadAt(everywhere ? Vec3(0, -0.5f, 0) : Vec3(carAt.x, -0.5f, carAt.z)),
        roadSize(everywhere ? Vec3(kArea, 1, kArea) : Vec3(10, 1, 10)) {}
  static Vec3 zoneAt(int i) { return {-95 + 10.0f * (i % 20), 1.5f, -90 + 20.0f * (i / 20)}; }
  static constexpr Vec3 kZoneSize{6, 3, 6};
  Vec3 trafficAt(int i) const { return {-100 + 37.0f * (i % 6), 0.75f + lift, -88 + 3.0f * i}; }
  static Vec3 trafficVelocity(int i) { return {i % 2 ? 12.0f : -12.0f, 0, 0}; }
  static constexpr Vec3 kTrafficSize{4.5f, 1.5f, 1.8f};
  Vec3 walkerAt(int i) const { return {-97 + 4.0f * i, 0.9f + lift, -100 + 13.0f * (i % 15)}; }
  static Vec3 walkerVelocity(int i) { return {0, 0, i % 2 ? 1.4f : -1.4f}; }
  static constexpr float kWalkerRadius = 0.3f, kWalkerHeight = 1.8f;
  static constexpr Vec3 kCarSize{1.8f, 1.5f, 4.5f};
  static constexpr float kCarMass = 1200;
};

// Counts what the zones report, so the events are delivered to a component.
struct ZoneCounter : engine::Component {
  long long events = 0;
  void onTriggerEnter(engine::Collider&) override { ++events; }
  void onTriggerStay(engine::Collider&) override { ++events; }
  void onTriggerExit(engine::Collider&) override { ++events; }
};

// The town in our engine.
class Town {
 public:
  explicit Town(const Layout& l) : world_(engine::PhysicsWorld::install(e_)) {
    auto* ground = e_.createObject("Road");
    ground->transform().setLocalPosition(l.roadAt);
    ground->addComponent<engine::BoxCollider>()->setSize(l.roadSize);

    auto* car = e_.createObject("PlayerCar");
    car->transform().setLocalPosition(l.carAt);
    car->addComponent<engine::BoxCollider>()->setSize(Layout::kCarSize);
    car->addComponent<engine::Rigidbody>()->setMass(Layout::kCarMass);

    for (int i = 0; i < kZones; ++i) {
      auto* z = e_.createObject("Zone");
      z->transform().setLocalPosition(Layout::zoneAt(i));
      auto* b = z->addComponent<engine::BoxCollider>();
      b->setSize(Layout::kZoneSize);
      b->setTrigger(true);
      zones_.push_back(z->addComponent<ZoneCounter>());
    }
    for (int i = 0; i < kTraffic; ++i) {
      auto* o = e_.createObject("Traffic");
      o->transform().setLocalPosition(l.trafficAt(i));
      o->addComponent<engine::BoxCollider>()->setSize(Layout::kTrafficSize);
      o->addComponent<engine::Rigidbody>()->setKinematic(true);
      movers_.push_back({&o->transform(), Layout::trafficVelocity(i)});
    }
    for (int i = 0; i < kWalkers; ++i) {
      auto* o = e_.createObject("Walker");
      o->transform().setLocalPosition(l.walkerAt(i));
      auto* c = o->addComponent<engine::CapsuleCollider>();
      c->setRadius(Layout::kWalkerRadius);
      c->setHeight(Layout::kWalkerHeight);
      o->addComponent<engine::Rigidbody>()->setKinematic(true);
      movers_.push_back({&o->transform(), Layout::walkerVelocity(i)});
    }
    for (int i = 0; i < 50; ++i) step();  // let the car settle on the road
  }

  void move() {
    for (Mover& m : movers_) {
      const Vec3 p = m.t->localPosition() + m.velocity * kDt;
      m.t->setLocalPosition({wrap(p.x), p.y, wrap(p.z)});
    }
  }
  void step() {
    move();
    world_.fixedStep();
  }
  // Each traffic car looks ahead of its front bumper.
  void cast() {
    for (int i = 0; i < kCasts; ++i) {
      const Mover& m = movers_[static_cast<size_t>(i)];
      const Vec3 dir = glm::normalize(m.velocity);
      const Vec3 from = m.t->localPosition() + dir * (Layout::kTrafficSize.x / 2 + 0.1f);
      if (world_.raycast(from, dir, kLookAhead, engine::kAllLayers, engine::QueryTriggers::Ignore)) ++castHits;
    }
  }
  long long zoneEvents() const {
    long long n = 0;
    for (const ZoneCounter* z : zones_) n += z->events;
    return n;
  }
  engine::PhysicsWorld& world() { return world_; }

  long long castHits = 0;

 private:
  struct Mover {
    engine::Transform* t;
    Vec3 velocity;
  };
  engine::Engine e_;
  engine::PhysicsWorld& world_;
  std::vector<ZoneCounter*> zones_;
  std::vector<Mover> movers_;
};

// The same town in a bare Bullet world: Bullet's defaults, kinematic bodies
// moved by setting their poses, triggers as objects without contact response.
// With `samePairs` Bullet finds the same overlapping pairs as ours does and
// keeps their contacts in its manifolds.
class BareTown {
 public:
  BareTown(const Layout& l, bool samePairs)
      : samePairs_(samePairs), world_(&dispatcher_, &broadphase_, &solver_, &config_) {
    world_.setGravity(btVector3(0, -9.81f, 0));
    addStatic(std::make_unique<btBoxShape>(half(l.roadSize)), l.roadAt, 0);

    shapes_.push_back(std::make_unique<btBoxShape>(half(Layout::kCarSize)));
    btVector3 inertia;
    shapes_.back()->calculateLocalInertia(Layout::kCarMass, inertia);
    btRigidBody::btRigidBodyConstructionInfo info(Layout::kCarMass, nullptr, shapes_.back().get(), inertia);
    info.m_startWorldTransform.setIdentity();
    info.m_startWorldTransform.setOrigin(bt(l.carAt));
    bodies_.push_back(std::make_unique<btRigidBody>(info));
    world_.addRigidBody(bodies_.back().get());

    auto zoneShape = std::make_unique<btBoxShape>(half(Layout::kZoneSize));
    for (int i = 0; i < kZones; ++i)
      addStatic(nullptr, Layout::zoneAt(i), btCollisionObject::CF_NO_CONTACT_RESPONSE, zoneShape.get());
    shapes_.push_back(std::move(zoneShape));

    auto trafficShape = std::make_unique<btBoxShape>(half(Layout::kTrafficSize));
    for (int i = 0; i < kTraffic; ++i) addKinematic(trafficShape.get(), l.trafficAt(i), Layout::trafficVelocity(i));
    shapes_.push_back(std::move(trafficShape));
    auto walkerShape =
        std::make_unique<btCapsuleShape>(Layout::kWalkerRadius, Layout::kWalkerHeight - 2 * Layout::kWalkerRadius);
    for (int i = 0; i < kWalkers; ++i) addKinematic(walkerShape.get(), l.walkerAt(i), Layout::walkerVelocity(i));
    shapes_.push_back(std::move(walkerShape));
    for (int i = 0; i < 50; ++i) step();
  }
  ~BareTown() {
    for (auto& o : statics_) world_.removeCollisionObject(o.get());
    for (auto& b : bodies_) world_.removeRigidBody(b.get());
  }

  void step() {
    for (Mover& m : movers_) {
      btTransform x = m.body->getWorldTransform();
      const btVector3 p = x.getOrigin() + m.velocity * kDt;
      x.setOrigin(btVector3(wrap(p.x()), p.y(), wrap(p.z())));
      m.body->setWorldTransform(x);
    }
    world_.stepSimulation(kDt, 1, kDt);
  }

 private:
  struct Mover {
    btRigidBody* body;
    btVector3 velocity;
  };
  static btVector3 bt(const Vec3& v) { return {v.x, v.y, v.z}; }
  static btVector3 half(const Vec3& size) { return bt(size * 0.5f); }

  void addStatic(std::unique_ptr<btCollisionShape> own, const Vec3& at, int flags,
                 btCollisionShape* shared = nullptr) {
    auto o = std::make_unique<btCollisionObject>();
    o->setCollisionShape(own ? own.get() : shared);
    btTransform x;
    x.setIdentity();
    x.setOrigin(bt(at));
    o->setWorldTransform(x);
    o->setCollisionFlags(o->getCollisionFlags() | btCollisionObject::CF_STATIC_OBJECT | flags);
    world_.addCollisionObject(o.get());
    statics_.push_back(std::move(o));
    if (own) shapes_.push_back(std::move(own));
  }
  void addKinematic(btCollisionShape* shape, const Vec3& at, const Vec3& velocity) {
    btRigidBody::btRigidBodyConstructionInfo info(0, nullptr, shape);
    info.m_startWorldTransform.setIdentity();
    info.m_startWorldTransform.setOrigin(bt(at));
    auto b = std::make_unique<btRigidBody>(info);
    b->setCollisionFlags(b->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
    b->setActivationState(DISABLE_DEACTIVATION);
    // Bullet's default filter keeps a kinematic body from ever meeting a static
    // object, so no zone could notice the traffic.
    if (samePairs_) world_.addRigidBody(b.get(), btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
    else world_.addRigidBody(b.get());
    movers_.push_back({b.get(), bt(velocity)});
    bodies_.push_back(std::move(b));
  }

  bool samePairs_;
  btDefaultCollisionConfiguration config_;
  btCollisionDispatcher dispatcher_{&config_};
  btDbvtBroadphase broadphase_;
  btSequentialImpulseConstraintSolver solver_;
  btDiscreteDynamicsWorld world_;
  std::vector<std::unique_ptr<btCollisionShape>> shapes_;
  std::vector<std::unique_ptr<btCollisionObject>> statics_;
  std::vector<std::unique_ptr<btRigidBody>> bodies_;
  std::vector<Mover> movers_;
};

double micros(Clock::duration d) { return std::chrono::duration<double, std::micro>(d).count(); }

void BM_PhysicsStep(benchmark::State& state) {
  Town town(Layout(state.range(0) != 0));
  const long long before = town.zoneEvents();
  for (auto _ : state) town.step();
  state.counters["zone_events_per_step"] =
      static_cast<double>(town.zoneEvents() - before) / static_cast<double>(state.iterations());
  state.counters["bodies"] = town.world().bodyCount();
  state.counters["colliders"] = town.world().colliderCount();
}
BENCHMARK(BM_PhysicsStep)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// Steps with and without the casts in turn, so that both see the same load.
void BM_PhysicsStepPlusCasts(benchmark::State& state) {
  Town town(Layout(state.range(0) != 0));
  double plain = 0, withCasts = 0;
  long long plainSteps = 0, castSteps = 0;
  bool casts = false;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    town.move();
    if (casts) town.cast();
    town.world().fixedStep();
    const double t = micros(Clock::now() - t0);
    (casts ? withCasts : plain) += t;
    ++(casts ? castSteps : plainSteps);
    casts = !casts;
  }
  if (plainSteps == 0 || castSteps == 0) return;
  const double stepUs = plain / static_cast<double>(plainSteps);
  const double castUs = withCasts / static_cast<double>(castSteps);
  state.counters["step_us"] = stepUs;
  state.counters["step_and_casts_us"] = castUs;
  state.counters["casts_added_us"] = castUs - stepUs;
  state.counters["cast_hits_per_step"] =
      static_cast<double>(town.castHits) / static_cast<double>(castSteps);
}
BENCHMARK(BM_PhysicsStepPlusCasts)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// Our step and the bare one in turn.
void BM_PhysicsStepVersusBareBullet(benchmark::State& state) {
  const Layout layout(state.range(0) != 0);
  Town town(layout);
  BareTown bare(layout, state.range(1) != 0);
  double ours = 0, theirs = 0;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    town.step();
    const auto t1 = Clock::now();
    bare.step();
    const auto t2 = Clock::now();
    ours += micros(t1 - t0);
    theirs += micros(t2 - t1);
  }
  if (state.iterations() == 0 || theirs <= 0) return;
  const double n = static_cast<double>(state.iterations());
  state.counters["ours_us"] = ours / n;
  state.counters["bare_us"] = theirs / n;
  state.counters["ratio"] = ours / theirs;
}
BENCHMARK(BM_PhysicsStepVersusBareBullet)->ArgsProduct({{0, 1}, {1, 0}})->Unit(benchmark::kMicrosecond);

// The traffic package's own cars: N traffic cars on looped lanes round a
// 200 m block (two lanes each way, so cars follow each other), each casting
// its look-ahead rays and choosing its speed every step, over a road that
// covers the block. BM_TrafficPackageStep/N: one fixed step (the cars' rays
// and moves, then the world's step). Goal: under 0.2 ms with 60 cars.
void BM_TrafficPackageStep(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  engine::Engine e;
  engine::registerTrafficTypes(e.registry());
  engine::PhysicsWorld::install(e);
  auto* road = e.createObject("Road");
  road->transform().setLocalPosition(Vec3(0, -0.5f, 0));
  road->addComponent<engine::BoxCollider>()->setSize(Vec3(kArea, 1, kArea));
  const int lanes = 8;
  std::vector<std::vector<Vec3>> paths;
  for (int l = 0; l < lanes; ++l) {
    const float r = 40.0f + 4.0f * static_cast<float>(l);  // a square loop of half-side r
    std::vector<Vec3> p{{-r, 0.55f, -r}, {r, 0.55f, -r}, {r, 0.55f, r}, {-r, 0.55f, r}};
    if (l % 2) std::reverse(p.begin(), p.end());
    paths.push_back(p);
  }
  for (int i = 0; i < n; ++i) {
    auto* o = e.createObject("Traffic");
    o->setTag("Car");
    auto* box = o->addComponent<engine::BoxCollider>();
    box->setSize(Vec3(1.8f, 0.8f, 4.2f));
    box->setCenter(Vec3(0, 0.2f, 0));
    o->addComponent<engine::Rigidbody>()->setMass(1200);
    auto* ai = o->addComponent<engine::TrafficCarController>();
    ai->targetMoveSpeed = 9.0f + static_cast<float>(i % 5);
    auto* mover = o->addComponent<engine::TrafficCarMover>();
    mover->path = paths[static_cast<size_t>(i % lanes)];
    mover->placeAtNearest = false;
    const float side = 2 * (40.0f + 4.0f * static_cast<float>(i % lanes));
    mover->distance = static_cast<float>(i / lanes) * 4 * side / static_cast<float>((n + lanes - 1) / lanes);
    o->transform().setPosition(paths[static_cast<size_t>(i % lanes)][0]);
  }
  for (int i = 0; i < 100; ++i) e.frame(engine::Time::kFixedStep);  // under way
  for (auto _ : state) e.frame(engine::Time::kFixedStep);           // one fixed step a frame
  state.counters["cars"] = n;
}
BENCHMARK(BM_TrafficPackageStep)->Arg(60)->Arg(300)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
