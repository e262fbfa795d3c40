// Cost of one physics step in a town-sized scene: the player's car (one
// dynamic box) resting on a piece of road, 60 kinematic traffic cars and 50
// kinematic walkers moved every step, and 200 static trigger zones
// (checkpoints, signs, stop lines) that the traffic keeps driving through.
// Goal: under 0.5 ms a step.
//
// BM_PhysicsStep/0: traffic and walkers move just above the road's level with
// nothing under them. BM_PhysicsStep/1: the road covers the whole town and
// every traffic car and walker touches it, so each of them also has a
// collision pair (kinematic against static) raising a stay event every step.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/physics/Physics.h"

namespace {

using engine::Vec3;

constexpr float kArea = 200;  // metres, square, centred on the origin
constexpr float kDt = 0.02f;

// Counts what the zones report, so the events are delivered to a component.
struct ZoneCounter : engine::Component {
  long long events = 0;
  void onTriggerEnter(engine::Collider&) override { ++events; }
  void onTriggerStay(engine::Collider&) override { ++events; }
  void onTriggerExit(engine::Collider&) override { ++events; }
};

struct Mover {
  engine::Transform* t;
  Vec3 velocity;
};

float wrap(float v) { return v > kArea / 2 ? v - kArea : v < -kArea / 2 ? v + kArea : v; }

void BM_PhysicsStep(benchmark::State& state) {
  const bool groundEverywhere = state.range(0) != 0;
  const float lift = groundEverywhere ? 0.0f : 0.05f;  // of the traffic and walkers above the road's level
  engine::Engine e;
  engine::PhysicsWorld& world = engine::PhysicsWorld::install(e);

  // The player's car stands beyond the last traffic lane and between walkers.
  const Vec3 carAt(1, 0.75f, 95);
  auto* ground = e.createObject("Road");
  ground->transform().setLocalPosition(groundEverywhere ? Vec3(0, -0.5f, 0) : Vec3(carAt.x, -0.5f, carAt.z));
  const float road = groundEverywhere ? kArea : 10.0f;
  ground->addComponent<engine::BoxCollider>()->setSize({road, 1, road});

  auto* car = e.createObject("PlayerCar");
  car->transform().setLocalPosition(carAt);
  car->addComponent<engine::BoxCollider>()->setSize({1.8f, 1.5f, 4.5f});
  auto* carBody = car->addComponent<engine::Rigidbody>();
  carBody->setMass(1200);

  std::vector<ZoneCounter*> zones;
  for (int i = 0; i < 200; ++i) {
    auto* z = e.createObject("Zone");
    z->transform().setLocalPosition({-95 + 10.0f * (i % 20), 1.5f, -90 + 20.0f * (i / 20)});
    auto* b = z->addComponent<engine::BoxCollider>();
    b->setSize({6, 3, 6});
    b->setTrigger(true);
    zones.push_back(z->addComponent<ZoneCounter>());
  }

  std::vector<Mover> movers;
  for (int i = 0; i < 60; ++i) {  // traffic in lanes along x, both ways
    auto* o = e.createObject("Traffic");
    const float lane = -88 + 3.0f * i;
    o->transform().setLocalPosition({-100 + 37.0f * (i % 6), 0.75f + lift, lane});
    o->addComponent<engine::BoxCollider>()->setSize({4.5f, 1.5f, 1.8f});
    o->addComponent<engine::Rigidbody>()->setKinematic(true);
    movers.push_back({&o->transform(), {i % 2 ? 12.0f : -12.0f, 0, 0}});
  }
  for (int i = 0; i < 50; ++i) {  // walkers crossing along z
    auto* o = e.createObject("Walker");
    o->transform().setLocalPosition({-97 + 4.0f * i, 0.9f + lift, -100 + 13.0f * (i % 15)});
    auto* c = o->addComponent<engine::CapsuleCollider>();
    c->setRadius(0.3f);
    c->setHeight(1.8f);
    o->addComponent<engine::Rigidbody>()->setKinematic(true);
    movers.push_back({&o->transform(), {0, 0, i % 2 ? 1.4f : -1.4f}});
  }

  auto move = [&] {
    for (Mover& m : movers) {
      Vec3 p = m.t->localPosition() + m.velocity * kDt;
      m.t->setLocalPosition({wrap(p.x), p.y, wrap(p.z)});
    }
  };
  for (int i = 0; i < 50; ++i) {  // let the car settle on the road
    move();
    world.fixedStep();
  }
  long long before = 0;
  for (auto* z : zones) before += z->events;

  for (auto _ : state) {
    move();
    world.fixedStep();
  }

  long long after = 0;
  for (auto* z : zones) after += z->events;
  state.counters["zone_events_per_step"] =
      benchmark::Counter(static_cast<double>(after - before) / static_cast<double>(state.iterations()));
  state.counters["bodies"] = world.bodyCount();
  state.counters["colliders"] = world.colliderCount();
}
BENCHMARK(BM_PhysicsStep)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
