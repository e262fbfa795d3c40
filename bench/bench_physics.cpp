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
//   argument 2: the bare world finds the same pairs as ours (kinematic bodies
//   meet the road and the zones) and answers the pairs that only raise events
//   as ours does, with one overlap test a pair and a step (the fair one). 1:
//   the same pairs, but every one of them gets Bullet's full contact
//   manifolds, more than the events need. 0: Bullet's default filters, under
//   which a kinematic body never meets a static object, so the bare world
//   does less than the step needs (no zone would notice the traffic). 0 and 1
//   for comparison.
#include <BulletCollision/NarrowPhaseCollision/btGjkEpa2.h>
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

// Pairs that only raise events (a trigger on either side, or no dynamic body
// on either side) in a bare world that answers them as ours does: one GJK
// distance test a step, and one point in the pair's manifold when the shapes
// touch; no manifold kept from step to step.
class OverlapTest final : public btCollisionAlgorithm {
 public:
  OverlapTest(const btCollisionAlgorithmConstructionInfo& ci, const btCollisionObject* a, const btCollisionObject* b)
      : btCollisionAlgorithm(ci), manifold_(m_dispatcher->getNewManifold(a, b)) {}
  ~OverlapTest() override { m_dispatcher->releaseManifold(manifold_); }
  void processCollision(const btCollisionObjectWrapper* w0, const btCollisionObjectWrapper* w1, const btDispatcherInfo&,
                        btManifoldResult* out) override {
    out->setPersistentManifold(manifold_);
    manifold_->clearManifold();
    const auto* s0 = static_cast<const btConvexShape*>(w0->getCollisionShape());
    const auto* s1 = static_cast<const btConvexShape*>(w1->getCollisionShape());
    const btTransform& t0 = w0->getWorldTransform();
    const btTransform& t1 = w1->getWorldTransform();
    const btScalar margins = s0->getMargin() + s1->getMargin();
    btVector3 guess = t0.getOrigin() - t1.getOrigin();
    if (guess.fuzzyZero()) guess.setValue(0, 1, 0);
    btGjkEpaSolver2::sResults r;
    if (!btGjkEpaSolver2::Distance(s0, t0, s1, t1, guess, r)) {
      out->addContactPoint(btVector3(0, 1, 0), t1.getOrigin(), -margins);
    } else if (r.distance - margins <= 0) {
      out->addContactPoint(r.normal, r.witnesses[1] + r.normal * s1->getMargin(), r.distance - margins);
    }
  }
  btScalar calculateTimeOfImpact(btCollisionObject*, btCollisionObject*, const btDispatcherInfo&,
                                 btManifoldResult*) override {
    return 1;
  }
  void getAllContactManifolds(btManifoldArray& out) override { out.push_back(manifold_); }

 private:
  btPersistentManifold* manifold_;
};

struct OverlapTestCreate final : btCollisionAlgorithmCreateFunc {
  btCollisionAlgorithmCreateFunc* fallback = nullptr;
  btCollisionAlgorithm* CreateCollisionAlgorithm(btCollisionAlgorithmConstructionInfo& ci,
                                                 const btCollisionObjectWrapper* a,
                                                 const btCollisionObjectWrapper* b) override {
    const int fa = a->getCollisionObject()->getCollisionFlags();
    const int fb = b->getCollisionObject()->getCollisionFlags();
    constexpr int kNotDynamic = btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_KINEMATIC_OBJECT;
    const bool eventsOnly = ((fa | fb) & btCollisionObject::CF_NO_CONTACT_RESPONSE) ||
                            ((fa & kNotDynamic) && (fb & kNotDynamic));
    if (!eventsOnly) return fallback->CreateCollisionAlgorithm(ci, a, b);
    void* mem = ci.m_dispatcher1->allocateCollisionAlgorithm(sizeof(OverlapTest));
    return new (mem) OverlapTest(ci, a->getCollisionObject(), b->getCollisionObject());
  }
};

// The overlap test for the event-only pairs of the convex shapes our colliders use.
class OverlapTests {
 public:
  OverlapTests(btDefaultCollisionConfiguration& config, btCollisionDispatcher& dispatcher) {
    constexpr int kTypes[] = {BOX_SHAPE_PROXYTYPE, SPHERE_SHAPE_PROXYTYPE, CAPSULE_SHAPE_PROXYTYPE};
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) {
        OverlapTestCreate& f = create_[i][j];
        f.fallback = config.getCollisionAlgorithmCreateFunc(kTypes[i], kTypes[j]);
        dispatcher.registerCollisionCreateFunc(kTypes[i], kTypes[j], &f);
      }
  }

 private:
  OverlapTestCreate create_[3][3];
};

// The pairs a bare world found touching in its step, read from its manifolds
// as the events would be.
int touchingPairs(btCollisionDispatcher& dispatcher) {
  int n = 0;
  for (int i = 0; i < dispatcher.getNumManifolds(); ++i) {
    const btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
    for (int j = 0; j < m->getNumContacts(); ++j)
      if (m->getContactPoint(j).getDistance() <= 0.01f) {
        ++n;
        break;
      }
  }
  return n;
}

// The same town in a bare Bullet world: Bullet's defaults, kinematic bodies
// moved by setting their poses, triggers as objects without contact response.
// With `pairs` Same or Fair Bullet finds the same overlapping pairs as ours
// does; Same keeps all their contacts in its manifolds, Fair answers the
// event-only ones with one overlap test, as ours does.
enum class BarePairs { Default, Same, Fair };

class BareTown {
 public:
  BareTown(const Layout& l, BarePairs pairs)
      : samePairs_(pairs != BarePairs::Default), world_(&dispatcher_, &broadphase_, &solver_, &config_) {
    if (pairs == BarePairs::Fair) overlapTests_ = std::make_unique<OverlapTests>(config_, dispatcher_);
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
    touching += touchingPairs(dispatcher_);
  }

  long long touching = 0;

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
  std::unique_ptr<OverlapTests> overlapTests_;
  btDbvtBroadphase broadphase_;
  btSequentialImpulseConstraintSolver solver_;
  btDiscreteDynamicsWorld world_;
  std::vector<std::unique_ptr<btCollisionShape>> shapes_;
  std::vector<std::unique_ptr<btCollisionObject>> statics_;
  std::vector<std::unique_ptr<btRigidBody>> bodies_;
  std::vector<Mover> movers_;
};

double micros(Clock::duration d) { return std::chrono::duration<double, std::micro>(d).count(); }

// Steps our world, then the bare one, adding each one's time to its sum.
template <class Ours, class Theirs>
void stepBoth(Ours& town, Theirs& bare, double& ours, double& theirs) {
  const auto t0 = Clock::now();
  town.step();
  const auto t1 = Clock::now();
  bare.step();
  const auto t2 = Clock::now();
  ours += micros(t1 - t0);
  theirs += micros(t2 - t1);
}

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
  BareTown bare(layout, static_cast<BarePairs>(state.range(1)));
  double ours = 0, theirs = 0;
  for (auto _ : state) {
    stepBoth(town, bare, ours, theirs);
  }
  if (state.iterations() == 0 || theirs <= 0) return;
  const double n = static_cast<double>(state.iterations());
  state.counters["ours_us"] = ours / n;
  state.counters["bare_us"] = theirs / n;
  state.counters["ratio"] = ours / theirs;
}
BENCHMARK(BM_PhysicsStepVersusBareBullet)->ArgsProduct({{0, 1}, {2, 1, 0}})->Unit(benchmark::kMicrosecond);

// The traffic package's own cars: N traffic cars on looped lanes round a
// 200 m block (two lanes each way, so cars follow each other), each casting
// its look-ahead rays and choosing its speed every step, over a road that
// covers the block. With B blocks side by side the N cars are shared among
// them: the same crowd on each block's lanes as N/B cars on one.
constexpr int kLanes = 8;
constexpr float kCarHeightOnLane = 0.55f;
const Vec3 kTrafficBox{1.8f, 0.8f, 4.2f}, kTrafficBoxCenter{0, 0.2f, 0};
constexpr float kTrafficMass = 1200;
constexpr float kBlockSpacing = 180;  // metres between blocks: no ray reaches the next one

struct TrafficLayout {
  int cars, blocks;
  float blockX(int b) const { return (static_cast<float>(b) - static_cast<float>(blocks - 1) / 2) * kBlockSpacing; }
  Vec3 roadSize() const { return {kArea + kBlockSpacing * static_cast<float>(blocks - 1), 1, kArea}; }
  // Car i: block i % B, then the k-th car of its block.
  int block(int i) const { return i % blocks; }
  int inBlock(int i) const { return i / blocks; }
  int perBlock(int b) const { return cars / blocks + (b < cars % blocks ? 1 : 0); }
  static float laneHalfSide(int lane) { return 40.0f + 4.0f * static_cast<float>(lane); }
  std::vector<Vec3> path(int i) const {
    const int lane = inBlock(i) % kLanes;
    const float r = laneHalfSide(lane);  // a square loop of half-side r
    const float x = blockX(block(i)), y = kCarHeightOnLane;
    std::vector<Vec3> p{{x - r, y, -r}, {x + r, y, -r}, {x + r, y, r}, {x - r, y, r}};
    if (lane % 2) std::reverse(p.begin(), p.end());
    return p;
  }
  float targetSpeed(int i) const { return 9.0f + static_cast<float>(inBlock(i) % 5); }
  // Where car i starts along its lane: the lane's cars evenly spread.
  float startDistance(int i) const {
    const int k = inBlock(i), m = perBlock(block(i));
    const float side = 2 * laneHalfSide(k % kLanes);
    return static_cast<float>(k / kLanes) * 4 * side / static_cast<float>((m + kLanes - 1) / kLanes);
  }
};
constexpr int kTrafficWarmUp = 100;  // steps before timing: under way
constexpr float kWheelbase = 2.6f;    // a traffic car's default: its heading is taken across it

// Car i's place and heading at its start, as the lesson generator puts a
// traffic car where its mover starts it. (A car put anywhere else is carried
// to its place by its first step, and Bullet keeps the bounds it swept.)
struct StartPose {
  Vec3 at;
  engine::Quat rotation;
};
Vec3 flatUnit(const Vec3& v) {
  const Vec3 f(v.x, 0, v.z);
  const float l = glm::length(f);
  return l > 1e-6f ? f / l : Vec3(0, 0, 1);
}
StartPose startPose(const engine::PathTrack& track, float distance) {
  const Vec3 heading = flatUnit(track.at(distance + kWheelbase / 2) - track.at(distance - kWheelbase / 2));
  return {track.at(distance), engine::lookRotation(heading)};
}

class TrafficTown {
 public:
  explicit TrafficTown(const TrafficLayout& l) {
    engine::registerTrafficTypes(e_.registry());
    engine::PhysicsWorld::install(e_);
    auto* road = e_.createObject("Road");
    road->transform().setLocalPosition(Vec3(0, -0.5f, 0));
    road->addComponent<engine::BoxCollider>()->setSize(l.roadSize());
    for (int i = 0; i < l.cars; ++i) {
      auto* o = e_.createObject("Traffic");
      o->setTag("Car");
      auto* box = o->addComponent<engine::BoxCollider>();
      box->setSize(kTrafficBox);
      box->setCenter(kTrafficBoxCenter);
      o->addComponent<engine::Rigidbody>()->setMass(kTrafficMass);
      auto* ai = o->addComponent<engine::TrafficCarController>();
      ai->targetMoveSpeed = l.targetSpeed(i);
      auto* mover = o->addComponent<engine::TrafficCarMover>();
      mover->path = l.path(i);
      mover->placeAtNearest = false;
      mover->distance = l.startDistance(i);
      engine::PathTrack track;
      track.set(mover->path, true);
      const StartPose pose = startPose(track, mover->distance);
      o->transform().setPosition(pose.at);
      o->transform().setRotation(pose.rotation);
      controllers_.push_back(ai);
    }
    for (int i = 0; i < kTrafficWarmUp; ++i) step();
  }
  void step() { e_.frame(engine::Time::kFixedStep); }  // one fixed step a frame
  // How many cars are slowing for one ahead: the rays' answers, summed.
  int braking() const {
    int b = 0;
    for (const auto* c : controllers_) b += c->braking;
    return b;
  }

 private:
  engine::Engine e_;
  std::vector<engine::TrafficCarController*> controllers_;
};

// The same cars in a bare Bullet world with no layer of ours: each car casts
// the same rays through Bullet's own ray test, picks its speed by the same
// model (docs/traffic.md), follows its lane with the same path track and sets
// its body's velocity and heading; then Bullet steps and the touching pairs
// are read from its manifolds. Pairs that only raise events get one overlap
// test, as in ours.
class BareTraffic {
 public:
  explicit BareTraffic(const TrafficLayout& l) : world_(&dispatcher_, &broadphase_, &solver_, &config_) {
    world_.setGravity(btVector3(0, -9.81f, 0));
    road_ = std::make_unique<btBoxShape>(bt(l.roadSize() * 0.5f));
    roadObject_.setCollisionShape(road_.get());
    btTransform x;
    x.setIdentity();
    x.setOrigin(btVector3(0, -0.5f, 0));
    roadObject_.setWorldTransform(x);
    roadObject_.setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT);
    world_.addCollisionObject(&roadObject_, btBroadphaseProxy::AllFilter, btBroadphaseProxy::AllFilter);

    box_ = std::make_unique<btBoxShape>(btVector3(kTrafficBox.x / 2, kTrafficBox.y / 2, kTrafficBox.z / 2));
    btTransform child;
    child.setIdentity();
    child.setOrigin(btVector3(kTrafficBoxCenter.x, kTrafficBoxCenter.y, kTrafficBoxCenter.z));
    carShape_.addChildShape(child, box_.get());
    btVector3 inertia;
    carShape_.calculateLocalInertia(kTrafficMass, inertia);
    cars_.resize(static_cast<size_t>(l.cars));
    for (int i = 0; i < l.cars; ++i) {
      Car& c = cars_[static_cast<size_t>(i)];
      c.track.set(l.path(i), true);
      c.distance = l.startDistance(i);
      c.target = l.targetSpeed(i);
      btRigidBody::btRigidBodyConstructionInfo info(kTrafficMass, nullptr, &carShape_, inertia);
      const StartPose pose = startPose(c.track, c.distance);
      const engine::Quat& q = pose.rotation;
      info.m_startWorldTransform = btTransform(btQuaternion(q.x, q.y, q.z, q.w), bt(pose.at));
      c.heading = flatUnit(q * Vec3(0, 0, 1));
      c.body = std::make_unique<btRigidBody>(info);
      c.body->setUserIndex(i);
      c.body->setFlags(c.body->getFlags() | BT_DISABLE_WORLD_GRAVITY);
      world_.addRigidBody(c.body.get(), btBroadphaseProxy::AllFilter, btBroadphaseProxy::AllFilter);
      c.body->setGravity(btVector3(0, 0, 0));
      c.body->setLinearFactor(btVector3(1, 0, 1));
      c.body->setAngularFactor(btVector3(0, 0, 0));
      c.body->forceActivationState(DISABLE_DEACTIVATION);
    }
    for (int i = 0; i < kTrafficWarmUp; ++i) step();
  }
  ~BareTraffic() {
    for (Car& c : cars_) world_.removeRigidBody(c.body.get());
    world_.removeCollisionObject(&roadObject_);
  }

  void step() {
    for (Car& c : cars_) {
      look(c);
      move(c);
    }
    world_.stepSimulation(kDt, 1, kDt);
    touching += touchingPairs(dispatcher_);
  }
  int braking() const {
    int b = 0;
    for (const Car& c : cars_) b += c.braking;
    return b;
  }

  long long touching = 0, rayCount = 0, hitCount = 0;

 private:
  // The model's figures, as a traffic car's defaults.
  static constexpr float kAcceleration = 2.0f, kComfortBraking = 3.0f, kMaxBraking = 8.0f, kLookAhead = 20;
  static constexpr float kFrontOffset = 2.3f, kRayHeight = 0.5f, kStandstillGap = 2.5f, kHeadway = 1.0f;

  struct Car {
    std::unique_ptr<btRigidBody> body;
    engine::PathTrack track;
    float distance = 0, speed = 0, target = 0;
    Vec3 heading{0, 0, 1};
    bool braking = false;
  };
  struct Hits final : btCollisionWorld::RayResultCallback {
    btAlignedObjectArray<const btCollisionObject*> objects;
    btAlignedObjectArray<btScalar> fractions;
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool) override {
      objects.push_back(r.m_collisionObject);
      fractions.push_back(r.m_hitFraction);
      return m_closestHitFraction;
    }
  };

  static btVector3 bt(const Vec3& v) { return {v.x, v.y, v.z}; }
  float allowed(const Car& c, float distance, float aheadSpeed) const {
    const float room = distance - kStandstillGap - kHeadway * c.speed;
    const float lead = std::max(0.0f, aheadSpeed);
    return std::sqrt(std::max(0.0f, lead * lead + 2 * kComfortBraking * room));
  }

  void look(Car& c) {
    const btVector3& at = c.body->getWorldTransform().getOrigin();
    const Vec3 fwd = c.heading;
    const Vec3 origin = Vec3(at.x(), at.y(), at.z()) + Vec3(0, kRayHeight, 0) + fwd * kFrontOffset;
    Vec3 dirs[2] = {fwd, fwd};
    int rays = 1;
    const Vec3 d = flatUnit(c.track.at(c.distance + kFrontOffset + kLookAhead * 0.6f) + Vec3(0, kRayHeight, 0) - origin);
    if (glm::dot(d, fwd) < 0.9986f && glm::dot(d, fwd) > 0) dirs[rays++] = d;
    float allowedSpeed = INFINITY, nearest = -1;
    for (int r = 0; r < rays; ++r) {
      Hits hits;
      const btVector3 from = bt(origin), to = bt(origin + dirs[r] * kLookAhead);
      world_.rayTest(from, to, hits);
      ++rayCount;
      hitCount += hits.objects.size();  // other cars: the road lies below the rays
      for (int h = 0; h < hits.objects.size(); ++h) {
        const btCollisionObject* o = hits.objects[h];
        if (o == c.body.get() || o->getUserIndex() < 0) continue;  // itself, the road
        const float distance = hits.fractions[h] * kLookAhead;
        const Car& other = cars_[static_cast<size_t>(o->getUserIndex())];
        if (nearest < 0 || distance < nearest) nearest = distance;
        allowedSpeed = std::min(allowedSpeed, allowed(c, distance, other.speed));
      }
    }
    c.braking = allowedSpeed < c.target && allowedSpeed <= c.speed;
    const float wanted = std::max(0.0f, std::min(c.target, allowedSpeed));
    if (c.speed < wanted) c.speed = std::min(wanted, c.speed + kAcceleration * kDt);
    else if (allowedSpeed <= 0.01f && nearest >= 0 && nearest <= kStandstillGap) c.speed = 0;
    else c.speed = std::max(wanted, c.speed - kMaxBraking * kDt);
  }

  void move(Car& c) {
    c.distance = c.track.wrap(c.distance + c.speed * kDt);
    const Vec3 p = c.track.at(c.distance);
    c.heading = flatUnit(c.track.at(c.distance + kWheelbase / 2) - c.track.at(c.distance - kWheelbase / 2));
    const engine::Quat q = engine::lookRotation(c.heading);
    btRigidBody& b = *c.body;
    const btVector3& at = b.getWorldTransform().getOrigin();
    b.setLinearVelocity((bt(p) - at) / kDt);
    b.setAngularVelocity(btVector3(0, 0, 0));
    btTransform x = b.getWorldTransform();
    x.setRotation(btQuaternion(q.x, q.y, q.z, q.w));
    b.setWorldTransform(x);
    b.setInterpolationWorldTransform(x);
    world_.updateSingleAabb(&b);
  }

  btDefaultCollisionConfiguration config_;
  btCollisionDispatcher dispatcher_{&config_};
  OverlapTests overlapTests_{config_, dispatcher_};
  btDbvtBroadphase broadphase_;
  btSequentialImpulseConstraintSolver solver_;
  btDiscreteDynamicsWorld world_;
  std::unique_ptr<btBoxShape> road_, box_;
  btCollisionObject roadObject_;
  btCompoundShape carShape_;
  std::vector<Car> cars_;
};

// BM_TrafficPackageStep/N/B: one fixed step of N cars on B blocks (the
// cars' rays and moves, then the world's step). Goal: under 0.2 ms with 60
// cars. /300/1 crowds five times as many cars onto the same lanes, so each
// ray meets more cars (the counter hits_per_car of the comparison below);
// /300/5 keeps the crowd of /60/1 on five blocks: a linear step takes five
// times as long as that one's (a little more: the broad phase's tree is
// deeper). The counter braking is how many cars
// slow for one ahead, on average.
void BM_TrafficPackageStep(benchmark::State& state) {
  const TrafficLayout layout{static_cast<int>(state.range(0)), static_cast<int>(state.range(1))};
  TrafficTown town(layout);
  long long braking = 0;
  for (auto _ : state) {
    town.step();
    braking += town.braking();
  }
  if (state.iterations() > 0)
    state.counters["braking"] = static_cast<double>(braking) / static_cast<double>(state.iterations());
}
// The traffic changes as it runs (faster cars catch up with slower ones and
// queue behind them), so every run takes the same steps.
constexpr int kTrafficSteps = 2000;
BENCHMARK(BM_TrafficPackageStep)
    ->Args({60, 1})
    ->Args({300, 1})
    ->Args({300, 5})
    ->Iterations(kTrafficSteps)
    ->Unit(benchmark::kMicrosecond);

// BM_TrafficPackageVersusBareBullet/N/B: the package's step and the same cars
// in the bare world, taken in turn; the counter ratio is ours over the bare
// one. Goal: under 1.1 at 60 and 300 cars. braking_ours and braking_bare
// show both see the same traffic; rays_per_car and hits_per_car are the bare
// world's casts and what they met.
void BM_TrafficPackageVersusBareBullet(benchmark::State& state) {
  const TrafficLayout layout{static_cast<int>(state.range(0)), static_cast<int>(state.range(1))};
  TrafficTown town(layout);
  BareTraffic bare(layout);
  const long long raysBefore = bare.rayCount, hitsBefore = bare.hitCount;
  double ours = 0, theirs = 0;
  long long brakingOurs = 0, brakingBare = 0;
  for (auto _ : state) {
    stepBoth(town, bare, ours, theirs);
    brakingOurs += town.braking();
    brakingBare += bare.braking();
  }
  if (state.iterations() == 0 || theirs <= 0) return;
  const double k = static_cast<double>(state.iterations());
  const double carSteps = k * static_cast<double>(layout.cars);
  state.counters["ours_us"] = ours / k;
  state.counters["bare_us"] = theirs / k;
  state.counters["ratio"] = ours / theirs;
  state.counters["braking_ours"] = static_cast<double>(brakingOurs) / k;
  state.counters["braking_bare"] = static_cast<double>(brakingBare) / k;
  state.counters["rays_per_car"] = static_cast<double>(bare.rayCount - raysBefore) / carSteps;
  state.counters["hits_per_car"] = static_cast<double>(bare.hitCount - hitsBefore) / carSteps;
}
BENCHMARK(BM_TrafficPackageVersusBareBullet)
    ->Args({60, 1})
    ->Args({300, 1})
    ->Args({300, 5})
    ->Iterations(kTrafficSteps)
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
