#include "engine/traffic/TrafficCar.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/Physics.h"

namespace engine {

namespace {

bool markedCrossing(const GameObject* o) {
  static const std::string kCrossing = "cross_people", kCrossingToo = "cross_people2";
  for (int up = 0; o && up < 2; ++up, o = o->parent())
    if (o->compareTag(kCrossing) || o->compareTag(kCrossingToo)) return true;
  return false;
}

// The component getComponent<T> finds on `self`'s object, kept in `h` while
// it lasts: components are only ever added after the others, so the first
// live one of a type stays the first until it is destroyed (or asked to be,
// when the search is made again).
template <class T>
T* own(const Component& self, Handle<T>& h) {
  if (T* t = h.get(); t && !t->destroyRequested()) return t;
  T* t = self.getComponent<T>();
  h = t;
  return t;
}

Vec3 flat(const Vec3& v) {
  const Vec3 f(v.x, 0, v.z);
  const float l = glm::length(f);
  return l > 1e-6f ? f / l : Vec3(0, 0, 1);
}

}  // namespace

float TrafficCarController::allowedSpeed(float distance, float aheadSpeed) const {
  const float room = distance - standstillGap - headway * currentMoveSpeed;
  const float lead = std::max(0.0f, aheadSpeed);
  return std::sqrt(std::max(0.0f, lead * lead + 2 * comfortBraking * room));
}

float TrafficCarController::speedNow() const {
  if (!isActiveAndEnabled()) return 0;
  const auto* mover = own(*this, mover_);
  if (!mover || !mover->isActiveAndEnabled()) return 0;
  if (const auto* body = own(*this, body_); body && body->isKinematic()) return 0;
  return currentMoveSpeed;
}

void TrafficCarController::fixedUpdate() {
  const float dt = engine().time().fixedDeltaTime();
  Transform& t = transform();
  const GameObject& self = gameObject();
  const Rigidbody* ownBody = own(*this, body_);
  const Vec3 fwd = flat(t.forward());
  const Vec3 origin = t.position() + Vec3(0, rayHeight, 0) + fwd * frontOffset;

  // The rays: straight ahead, and toward where the lane goes if it bends.
  Vec3 dirs[2] = {fwd, fwd};
  int rays = 1;
  if (const auto* mover = own(*this, mover_); mover && !mover->track().empty()) {
    const Vec3 to = mover->pointAhead(frontOffset + lookAhead * 0.6f) + Vec3(0, rayHeight, 0) - origin;
    const Vec3 d = flat(to);
    if (glm::dot(d, fwd) < 0.9986f && glm::dot(d, fwd) > 0) dirs[rays++] = d;  // more than about 3 degrees off
  }

  bool walker = false;
  float allowed = INFINITY;
  float nearest = -1;
  PhysicsWorld& world = PhysicsWorld::current();
  for (int r = 0; r < rays; ++r) {
    for (const RaycastHit& hit : world.raycastAll(origin, dirs[r], lookAhead, rayMask, QueryTriggers::Collide)) {
      const GameObject* o = hit.gameObject;
      if (!o || o == &self || o->isChildOf(&self) || (ownBody && hit.rigidbody == ownBody)) continue;
      float limit = INFINITY;
      if (markedCrossing(o)) {
        walker = true;
      } else if (const auto* stop = o->getComponent<TrafficStop>(); stop && stop->isActiveAndEnabled()) {
        limit = allowedSpeed(hit.distance, 0);
      } else if (hit.collider && !hit.collider->isTrigger()) {
        if (const auto* other = o->getComponentInParent<TrafficCarController>(); other && other != this)
          limit = allowedSpeed(hit.distance, other->speedNow());
        else if (hit.rigidbody)  // the player's car, a walker in the lane, anything moving
          limit = allowedSpeed(hit.distance, glm::dot(hit.rigidbody->velocity(), dirs[r]));
        else
          continue;
      } else {
        continue;
      }
      if (nearest < 0 || hit.distance < nearest) nearest = hit.distance;
      allowed = std::min(allowed, limit);
    }
  }
  obstacleDistance = nearest;

  if (walker) {
    currentMoveSpeed = 0;
    tempStopped = true;
    return;
  }
  braking = allowed < targetMoveSpeed && allowed <= currentMoveSpeed;
  if (tempStopped) {
    tempStopped = false;
    if (!braking) currentMoveSpeed = startSpeed;
  }
  const float wanted = std::max(0.0f, std::min(targetMoveSpeed, allowed));
  if (currentMoveSpeed < wanted)
    currentMoveSpeed = std::min(wanted, currentMoveSpeed + acceleration * dt);
  else if (allowed <= 0.01f && nearest >= 0 && nearest <= standstillGap)
    currentMoveSpeed = 0;  // at the gap: stand
  else
    currentMoveSpeed = std::max(wanted, currentMoveSpeed - maxBraking * dt);
}

void TrafficCarMover::syncTrack() const {
  if (!track_.matches(path, loop)) track_.set(path, loop);
}

const PathTrack& TrafficCarMover::track() const {
  syncTrack();
  return track_;
}

Vec3 TrafficCarMover::pointAhead(float ahead) const { return track().at(distance + ahead); }

void TrafficCarMover::start() {
  syncTrack();
  if (placeAtNearest && !track_.empty()) distance = track_.nearest(transform().position());
  // The mover alone carries the body: no gravity, and contacts do not turn it.
  if (auto* body = getComponent<Rigidbody>()) {
    body->setUseGravity(false);
    body->setConstraints(body->constraints() | Rigidbody::kFreezeRotation | Rigidbody::kFreezePositionY);
  }
}

void TrafficCarMover::fixedUpdate() {
  syncTrack();
  if (track_.empty()) return;
  auto* body = own(*this, body_);
  if (body && body->isKinematic()) return;  // held: the car stands where it is
  const auto* ai = own(*this, controller_);
  const float dt = engine().time().fixedDeltaTime();
  const float v = ai && ai->isActiveAndEnabled() ? std::max(0.0f, ai->currentMoveSpeed) : 0.0f;
  float next = distance + v * dt;
  arrived = false;
  if (!loop && next >= track_.length()) {
    next = track_.length();
    arrived = true;
  }
  const float moved = next - distance;
  distance = track_.wrap(next);

  const Vec3 p = track_.at(distance);
  const Vec3 heading = flat(track_.at(distance + wheelbase / 2) - track_.at(distance - wheelbase / 2));
  const Quat q = lookRotation(heading);
  if (body) {
    // Through the body's velocity, so that the simulation carries it there and
    // meets whatever stands in the way.
    body->setVelocity((p - body->position()) / dt);
    body->setAngularVelocity(Vec3(0.0f));
    body->setRotation(q);
  } else {
    transform().setPosition(p);
    transform().setRotation(q);
  }
  if (wheelRadius > 0 && moved != 0) {
    wheelAngle_ = std::fmod(wheelAngle_ + moved / wheelRadius * 57.29578f, 360.0f);
    for (const auto& w : wheels)
      if (w) w->transform().setLocalRotation(quatFromEuler(Vec3(wheelAngle_, 0, 0)));
  }
}

}  // namespace engine
