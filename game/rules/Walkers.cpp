/*
 * Moves walkers and cyclists along their paths and stops them for lights and for the player's car.
 * Each frame update() places the ray's origin, which fixedUpdate() then uses to look ahead and act
 * on the tag of what it meets. Both kinds share this code and differ through cyclist() and
 * carSight(), the latter giving access to a flag common to all of one kind. Trigger callbacks
 * raise and clear that flag, so a car near one walker also affects how the others treat a light.
 */
#include "game/rules/Walkers.h"

#include "engine/animation/Animator.h"
#include "engine/core/Engine.h"
#include "engine/physics/Physics.h"
#include "engine/traffic/Traffic.h"
#include "game/driving/ObjectSwitch.h"
#include "game/rules/Crossings.h"
#include "game/rules/RuleHelpers.h"

namespace game {

// Walkers and cyclists have separate flags, so a car close to a walker does not change what
// cyclists do.
bool People_AI::oncarsight = false;
bool BcyclePeople_AI::oncarsight = false;

namespace {
constexpr float kWalkerRay = 20, kCyclistRay = 30;
constexpr float kSlow = 3, kFast = 5;
}  // namespace

// An assigned `hold` takes precedence; the object's own follower is used only when that handle is
// empty. The result may be null, so callers test it.
engine::WaypointFollower* RoadWalker::follower() const {
  if (engine::WaypointFollower* f = hold.get()) return f;
  return getComponent<engine::WaypointFollower>();
}

void RoadWalker::setFollower(bool on) const {
  if (engine::WaypointFollower* f = follower()) f->setEnabled(on);
}

void RoadWalker::setIdle(bool idle) const {
  if (engine::Animator* a = anim.get()) a->setBool("idle", idle);
}

void RoadWalker::setAnimator(bool on) const {
  if (engine::Animator* a = anim.get()) a->setEnabled(on);
}

void RoadWalker::update() {
  const engine::Transform& t = transform();
  const engine::Vec3 fwd = t.forward();
  const float depth = bc ? bc->size().z : 0.0f;
  fwdVector = t.position() + engine::Vec3(fwd.x * depth * 0.5f + 0.1f, 0.5f, fwd.z * depth * 0.5f + 0.1f);
  if (cyclist()) {
    // Once a cyclist remembers a light it clears the cyclists' shared flag every frame, so a flag
    // raised by the trigger lasts no longer than its next update.
    if (sempahore) carSight() = false;
  } else if (const engine::PedestrianLight* light = sempahore.get(); light && light->peopleMayGo) {
    setFollower(true);
  }
}

void RoadWalker::fixedUpdate() {
  const float reach = cyclist() ? kCyclistRay : kWalkerRay;
  const auto hit = rules::firstHitBeyond(gameObject(), fwdVector, transform().forward(), reach, layerMask);
  if (!hit || !hit->gameObject) return;
  engine::GameObject& o = *hit->gameObject;
  engine::WaypointFollower* f = follower();
  if (o.compareTag("PeopleSemaphore")) {
    engine::PedestrianLight* light = lightOf(&o);
    if (!light) return;
    sempahore = light;
    const bool cars = light->carsMayGo, walk = light->peopleMayGo;
    if (!cyclist()) {
      // While the car flag is up, a cars-only light changes nothing here: follower, speed and
      // blocker keep their last state. When both flags of the light are set, no branch applies
      // either.
      if (cars && !walk && !carSight()) {
        setFollower(false);
        setIdle(true);
        if (f) f->movementSpeed = kSlow;
        setShown(ped_cube, false);
      } else if (!cars && walk) {
        setFollower(true);
        setIdle(false);
        if (f) f->movementSpeed = kSlow;
        setShown(ped_cube, true);
      } else if (!cars && !walk) {
        setFollower(false);
        setIdle(true);
        if (f) f->movementSpeed = kFast;
        setShown(ped_cube, true);
      }
    } else {
      if (cars && !walk && !carSight()) {
        setFollower(true);
        setAnimator(true);
        if (f) f->movementSpeed = kFast;
        setShown(ped_cube, false);
      } else if (!cars && walk && !carSight()) {
        // Unlike the walker's case, the cyclist's people-only case also waits for the car flag to
        // be clear.
        setFollower(false);
        setAnimator(false);
        if (f) f->movementSpeed = kSlow;
        setShown(ped_cube, true);
      } else if (!cars && !walk) {
        setFollower(false);
        setAnimator(false);
        setShown(ped_cube, true);
      }
    }
  } else if (!cyclist() && (o.compareTag("Player") || o.compareTag("Car"))) {
    // Once the alternative path is active the two compare equal, so later hits skip this and
    // `temp` keeps the original path. An empty alternative is never taken.
    if (f && f->activePath != f->alternativePath && !f->alternativePath.empty()) {
      temp = f->activePath;
      f->activePath = f->alternativePath;
    }
  } else if (cyclist() && o.compareTag("Untagged")) {
    setFollower(true);
    setAnimator(true);
  }
}

void RoadWalker::onTriggerEnter(engine::Collider& other) {
  if (!other.gameObject().compareTag("Player")) return;
  setFollower(false);
  setIdle(true);
  carSight() = true;
}

void RoadWalker::onTriggerExit(engine::Collider& other) {
  const engine::GameObject& o = other.gameObject();
  if (o.compareTag("Red") || o.compareTag("Green")) {
    // Only an assigned `hold` is restarted here, with no fallback to the object's own follower as
    // in setFollower().
    if (engine::WaypointFollower* h = hold.get()) h->setEnabled(true);
    setIdle(false);
  } else if (o.compareTag("Player")) {
    setFollower(true);
    setIdle(false);
    carSight() = false;
  }
}

void RoadWalker::disable() {
  // Only `peopleMayGo` is written; `carsMayGo` keeps its value, so both can be set afterwards.
  if (engine::PedestrianLight* light = sempahore.get()) light->peopleMayGo = true;
  carSight() = false;
  // The crossing walkers there are now (looked up here, not every frame).
  people.clear();
  for (engine::GameObject* p : engine().findAllWithTag("Peoplecross")) people.emplace_back(p);
  for (const auto& p : people) {
    engine::GameObject* o = p.get();
    if (!o) continue;
    if (auto* f = o->getComponent<engine::WaypointFollower>()) f->setEnabled(true);
    if (auto* a = o->getComponent<engine::Animator>()) a->setBool("idle", false);
  }
}

void hit_people::setOwn(bool walking) {
  if (auto* f = getComponent<engine::WaypointFollower>()) f->setEnabled(walking);
  if (auto* a = getComponent<engine::Animator>()) a->setBool("idle", !walking);
}

void hit_people::setWalkers(bool on) {
  // The list is rebuilt on each call, so walkers that appeared since the last one are switched as
  // well.
  people.clear();
  for (engine::GameObject* p : engine().findAllWithTag("Peoplecross")) {
    people.emplace_back(p);
    if (auto* w = p->getComponent<People_AI>()) w->setEnabled(on);
  }
}

void hit_people::update() {
  // The search is repeated each frame only while no player is known. Until one is found `distance`
  // keeps its last value, 0 at first.
  if (!player) player = engine().findWithTag("Player");
  if (const engine::GameObject* p = player.get()) distance = glm::length(transform().position() - p->transform().position());
}

void hit_people::onTriggerEnter(engine::Collider& other) {
  const engine::GameObject& o = other.gameObject();
  if (o.compareTag("Player")) {
    const auto* capsule = getComponent<engine::CapsuleCollider>();
    // Uses the distance measured in the last update(). With a radius of 0.5, a car at 3 stops the
    // pedestrian and one at 0.4 does not.
    if (capsule && capsule->radius() < distance) setOwn(false);
  }
  if (o.compareTag("Peoplecross")) setWalkers(true);
}

void hit_people::onTriggerExit(engine::Collider& other) {
  const engine::GameObject& o = other.gameObject();
  if (o.compareTag("Peoplecross")) setWalkers(false);
  else if (o.compareTag("Player")) setOwn(true);
}

}  // namespace game
