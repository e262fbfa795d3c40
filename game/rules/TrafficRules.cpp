/*
 * Reacts to trigger contacts and forward rays by holding, slowing or starting traffic cars and by
 * switching lights, markers and object groups. Holding goes through setHeld(), which makes a body
 * kinematic, so whichever component holds a car, another can let it go. The crossing control keeps
 * a list of held cars with release times, filled by its trigger callbacks and emptied in
 * fixedUpdate(). The on-car variant keeps no list: it remembers the light its ray last met, and
 * its trigger callbacks decide by that light.
 */
#include "game/rules/TrafficRules.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/physics/Physics.h"
#include "engine/services/Device.h"
#include "engine/traffic/Traffic.h"
#include "game/rules/Crossings.h"
#include "game/rules/RuleHelpers.h"

namespace game {

namespace {
constexpr float kEnablerLife = 0.2f;
constexpr float kCrossingWait = 2;
constexpr float kCheckDistance = 5;
constexpr int kPoints = 50;
constexpr float kRay = 20;
constexpr float kFlagTime = 10;
constexpr float kBesideSpeed = 10, kPassedSpeed = 13;  // m/s, capped by the car's own speed
}  // namespace

// Writes only when the state changes, so callers may repeat it on every physics step. A null body
// is ignored, which lets them pass a component lookup straight in.
void setHeld(engine::Rigidbody* body, bool held) {
  if (body && body->isKinematic() != held) body->setKinematic(held);
}

// The controller and the mover are looked up separately, so a vehicle carrying just one of them is
// still switched.
void setDriving(engine::GameObject* vehicle, bool on) {
  if (!vehicle) return;
  if (auto* ai = vehicle->getComponent<engine::TrafficCarController>()) ai->setEnabled(on);
  if (auto* mover = vehicle->getComponent<engine::TrafficCarMover>()) mover->setEnabled(on);
}

void TrafficEnabler1::setGroups(bool on) {
  for (const auto& g : tarfficon) setShown(g, on);
}

void TrafficEnabler1::onTriggerEnter(engine::Collider& other) {
  if (rules::isPlayer(other)) setGroups(true);
}

void TrafficEnabler1::disable() { setGroups(false); }

void TrafficEnabler::onTriggerEnter(engine::Collider& other) {
  // The comparison is strict: with the default 2048, a device reporting exactly 2048 MB leaves the
  // groups off.
  if (rules::isPlayer(other) && engine::Device::current().totalMemoryMB() > RammmSize) setGroups(true);
}

void TrafficEnabler::onTriggerExit(engine::Collider& other) {
  if (!rules::isPlayer(other)) return;
  setGroups(false);
  // Removing the zone makes it work for a single pass; the groups are already off by then, so
  // nothing depends on the delayed step.
  engine().destroy(&gameObject(), kEnablerLife);
}

void traffic_cars_control::update() {
  // Both flags are needed: `pointad` asks for the points and `once` says they are still to be
  // given. After the award a newly raised `pointad` has no effect unless `once` is set again.
  if (!pointad || !once) return;
  rules::addScore(kPoints);
  setShown(pedpointsplus, true);
  pointad = false;
  once = false;
}

void traffic_cars_control::onTriggerEnter(engine::Collider& other) {
  engine::GameObject& o = other.gameObject();
  if (!o.compareTag("Car") || !o.getComponent<engine::TrafficCarController>()) return;
  // Recorded before the light is tested, so release() can also reach a car that arrived while
  // people could not go and was never put in the list.
  car = &o;
  const engine::PedestrianLight* light = lightOf(&gameObject());
  if (!light || !light->peopleMayGo) return;
  auto* body = o.getComponent<engine::Rigidbody>();
  if (!body) return;
  setHeld(body, true);
  // A car entering again while still listed keeps its entry and any release time already set. If
  // it is due at 12 s and comes back in at 11 s, it is still let go at 12 s.
  const bool known = std::any_of(held_.begin(), held_.end(), [&](const Held& h) { return h.body.get() == body; });
  if (!known) held_.push_back({body, -1});
}

void traffic_cars_control::onTriggerStay(engine::Collider& other) {
  const engine::PedestrianLight* light = lightOf(&gameObject());
  if (!light || !light->peopleMayGo) return;
  const auto* body = other.gameObject().getComponent<engine::Rigidbody>();
  // Only a negative time is replaced, so the wait counts from the first step spent here: first
  // seen at 10 s, the car is due at 12 s, and later steps do not push that back.
  for (Held& h : held_)
    if (h.body.get() == body && h.releaseAt < 0) h.releaseAt = engine().time().time() + kCrossingWait;
}

void traffic_cars_control::fixedUpdate() {
  const float now = engine().time().time();
  // Bodies are freed first and their entries erased afterwards with the same `now`, so no entry
  // can be dropped as due without its body having been let go.
  for (Held& h : held_)
    if (h.releaseAt >= 0 && now >= h.releaseAt) setHeld(h.body.get(), false);
  // Entries whose body no longer exists are dropped too, whatever their release time.
  held_.erase(std::remove_if(held_.begin(), held_.end(),
                             [&](const Held& h) { return !h.body || (h.releaseAt >= 0 && now >= h.releaseAt); }),
              held_.end());
}

void traffic_cars_control::release() {
  for (Held& h : held_) setHeld(h.body.get(), false);
  held_.clear();
  // The last car to arrive may not be in the list, so it is let go separately; for one that was
  // listed, the second call changes nothing.
  if (engine::GameObject* c = car.get()) setHeld(c->getComponent<engine::Rigidbody>(), false);
}

void traffic_cars_control::disable() { setShown(people, false); }

void traffic_cars_control1::update() {
  const engine::Transform& t = transform();
  const engine::Vec3 fwd = t.forward();
  // Without a box the depth counts as 0 and the ray starts almost at the car's own position. With
  // a depth of 4 and the car facing +z, the origin lies (0.1, 0.5, 2.1) from it.
  const float depth = bc ? bc->size().z : 0.0f;
  fwdVector = t.position() + engine::Vec3(fwd.x * depth * 0.5f + 0.1f, 0.5f, fwd.z * depth * 0.5f + 0.1f);
  if (pointad && once) {
    rules::addScore(kPoints);
    pointad = false;
    once = false;
  }
}

void traffic_cars_control1::fixedUpdate() {
  const auto hit = rules::firstHitBeyond(gameObject(), fwdVector, transform().forward(), kRay, layerMask);
  // When the ray meets nothing, or something other than a crossing light, the car keeps its
  // current state and the light it remembers.
  if (!hit || !hit->gameObject || !hit->gameObject->compareTag("PeopleSemaphore")) return;
  engine::PedestrianLight* light = lightOf(hit->gameObject);
  if (!light) return;
  sempahore = light;
  const bool cars = light->carsMayGo, walk = light->peopleMayGo;
  // With both flags set the light gives no clear order, so the car stays as it is, held or free.
  if (cars && walk) return;
  // True just when people alone may go. When cars may go, or neither side may, the car is let go
  // and the marker hidden.
  const bool hold = !cars && walk;
  setHeld(getComponent<engine::Rigidbody>(), hold);
  if (engine::GameObject* marker = childAt(hit->gameObject, 1)) marker->setActive(hold);
}

// The light the car last saw: a traffic car carries none of its own.
void traffic_cars_control1::onTriggerEnter(engine::Collider& other) {
  const engine::PedestrianLight* light = sempahore.get();
  if (light && light->peopleMayGo && other.gameObject().compareTag("Peoplecross"))
    setHeld(getComponent<engine::Rigidbody>(), true);
}

void traffic_cars_control1::onTriggerExit(engine::Collider& other) {
  const engine::PedestrianLight* light = sempahore.get();
  if (light && light->carsMayGo && other.gameObject().compareTag("Peoplecross"))
    setHeld(getComponent<engine::Rigidbody>(), false);
}

void traffic_cars_control1::disable() { setShown(people, false); }

void traffic_cars_control1::delay() {
  if (engine::GameObject* c = car.get()) setHeld(c->getComponent<engine::Rigidbody>(), false);
}

void stoptraffic::onTriggerEnter(engine::Collider& other) {
  const engine::GameObject& o = other.gameObject();
  if (o.compareTag("cross_people") || o.compareTag("cross_people2"))
    setHeld(getComponent<engine::Rigidbody>(), true);
  else if (o.compareTag("crossed"))
    setHeld(getComponent<engine::Rigidbody>(), false);
}

void stoptraffic::onTriggerExit(engine::Collider& other) {
  const engine::GameObject& o = other.gameObject();
  if (o.compareTag("cross_people") || o.compareTag("cross_people2"))
    setHeld(getComponent<engine::Rigidbody>(), false);
}

void stop_traffic::onTriggerEnter(engine::Collider& other) {
  if (!rules::isPlayer(other)) return;
  if (engine::PedestrianLight* light = lightOf(gameObject().parent())) light->letPeopleGo();
  setShown(notawolled, true);
}

namespace {
// The collider that touches the trigger sits on a child, while the body to hold is on its parent.
// Without a parent the result is null, which setHeld() ignores.
engine::Rigidbody* parentBody(const engine::GameObject& o) {
  return o.parent() ? o.parent()->getComponent<engine::Rigidbody>() : nullptr;
}
}  // namespace

void check_vehicles::onTriggerEnter(engine::Collider& other) {
  const engine::GameObject& o = other.gameObject();
  if (!o.compareTag("Car")) return;
  // Distance is tested on entry alone: a car first touching the trigger at 5 m or more is not
  // held, even if it then comes closer.
  if (glm::length(o.transform().position() - transform().position()) >= kCheckDistance) return;
  car = o.parent();
  setHeld(parentBody(o), true);
}

// The car is let go when it leaves: a car held for good would block its lane
// for the rest of the lesson.
void check_vehicles::onTriggerExit(engine::Collider& other) {
  const engine::GameObject& o = other.gameObject();
  if (o.compareTag("Car")) setHeld(parentBody(o), false);
}

// The sensor beside a car slows it to the overtaking speed (never above its
// own), and leaving gives it back the speed it was set to: a fixed speed after
// each pass would send a lesson's slow traffic off at another's.
void checkothercarindicator::onTriggerEnter(engine::Collider& other) {
  if (!other.gameObject().compareTag("passcarcheck") || !gameObject().parent()) return;
  if (auto* ai = gameObject().parent()->getComponent<engine::TrafficCarController>()) {
    // The car's own speed is taken on the first contact only. A second contact before leaving
    // would otherwise store the slowed value, turning a cruise speed of 15 into 10 for good.
    if (!beside_) cruise_ = ai->targetMoveSpeed;
    beside_ = true;
    ai->targetMoveSpeed = std::min(kBesideSpeed, cruise_);
    ai->currentMoveSpeed = std::min(ai->currentMoveSpeed, ai->targetMoveSpeed);
  }
}

void checkothercarindicator::onTriggerExit(engine::Collider& other) {
  // Leaving without a recorded entry is ignored; it would otherwise write back a `cruise_` that
  // was never taken, 0 at first.
  if (!other.gameObject().compareTag("passcarcheck") || !gameObject().parent() || !beside_) return;
  beside_ = false;
  if (auto* ai = gameObject().parent()->getComponent<engine::TrafficCarController>()) {
    ai->targetMoveSpeed = cruise_;
    // The current speed is raised to at least 13 but never above the car's own: slowed to 10 with
    // a cruise speed of 20 it resumes at 13, with a cruise speed of 12 at 12.
    ai->currentMoveSpeed = std::min(std::max(ai->currentMoveSpeed, kPassedSpeed), cruise_);
  }
}

void turn_signal::onTriggerEnter(engine::Collider& other) {
  if (!rules::isPlayer(other)) return;
  for (const auto* side : {&trafficpoles, &secondsiide})
    for (long long i = 0; i < 4; ++i) {
      engine::GameObject* pole = element(*side, i);
      auto* lamp = pole ? pole->getComponent<engine::TrafficLamp>() : nullptr;
      // A missing pole, or one without a lamp, is skipped and the remaining poles are still lit.
      if (!lamp) continue;
      if (i % 2 == 0) {
        lamp->red = true;
      } else {
        lamp->green = true;
        lamp->arrow = true;
      }
    }
}

void blink::onTriggerEnter(engine::Collider& other) {
  engine::GameObject& o = other.gameObject();
  if (!o.compareTag("blink")) return;
  // The two sides are tested independently, so with both flags set both indicators light.
  if (left)
    if (engine::GameObject* c = childAt(&o, 0)) c->setActive(true);
  if (right)
    if (engine::GameObject* c = childAt(&o, 1)) c->setActive(true);
}

void movebus::onTriggerEnter(engine::Collider& other) {
  if (!rules::isPlayer(other)) return;
  for (const auto& b : buses) setDriving(b.get(), true);
}

void stop_traffic1::onTriggerEnter(engine::Collider& other) {
  if (!rules::isPlayer(other)) return;
  flag = true;
  invoke(&stop_traffic1::lower, kFlagTime);
}

void stop_traffic1::lower() { flag = false; }

}  // namespace game
