#include "engine/vehicle/VehicleWheel.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

namespace engine {

namespace {
constexpr float kBumpStiffness = 10;  // times the spring, past the end of the travel
constexpr float kRadToDeg = 57.2957795f;
// Below this rolling speed (m/s) the slip angle is taken against this speed,
// so that the cornering force stays finite when the car barely moves.
constexpr float kSlipSpeedFloor = 1.0f;
// A force that would stop the contact point in one step overshoots once the
// body turns with it; the tyre takes back at most this share of it per step.
constexpr float kCancelShare = 0.5f;
}  // namespace

Rigidbody* VehicleWheel::body() const { return body_.get(); }

GameObject* VehicleWheel::carObject() const {
  Rigidbody* rb = body_.get();
  return rb ? &rb->gameObject() : nullptr;
}

void VehicleWheel::start() {
  body_ = getComponentInParent<Rigidbody>();
  mountPoint();
  if (GameObject* car = carObject()) wheelCount_ = static_cast<int>(car->getComponentsInChildren<VehicleWheel>().size());
}

Vec3 VehicleWheel::mountPoint() {
  if (!mountKnown_) {
    if (!body_) body_ = getComponentInParent<Rigidbody>();
    GameObject* car = carObject();
    mount_ = car && car != &gameObject() ? car->transform().inverseTransformPoint(transform().position())
                                         : Vec3(0.0f);
    mountKnown_ = true;
  }
  return mount_;
}

void VehicleWheel::clearContact() {
  grounded_ = false;
  holding_ = false;
  compression_ = 0;
  load_ = 0;
}

void VehicleWheel::fixedUpdate() {
  Rigidbody* rb = body_.get();
  PhysicsWorld* world = engine().subsystem<PhysicsWorld>();
  if (!rb || !world || !rb->isActiveAndEnabled()) {
    clearContact();
    return;
  }
  const float dt = engine().time().fixedDeltaTime();
  GameObject& car = rb->gameObject();
  const Transform& ct = car.transform();
  const Quat rot = ct.rotation();
  const Vec3 up = rot * Vec3(0, 1, 0);
  const Vec3 origin = ct.transformPoint(mountPoint());
  const float length = suspensionDistance + radius;

  const RaycastHit* ground = nullptr;
  const std::vector<RaycastHit> hits = world->raycastAll(origin, -up, length, groundMask, QueryTriggers::Ignore);
  for (const RaycastHit& h : hits) {
    if (h.rigidbody == rb || (h.gameObject && h.gameObject->isChildOf(&car))) continue;
    ground = &h;
    break;
  }
  if (!ground) {
    if (!rb->isKinematic()) clearContact();  // a car held still keeps its wheels as they were
    return;
  }
  hit_ = *ground;

  // Suspension: spring and damper along the car's up axis, at the mount point.
  // The compression speed from the velocities rather than from successive
  // rays: a cast's distance carries a little noise, which a difference
  // quotient would turn into damper force.
  const float compression = std::max(length - hit_.distance, 0.0f);
  if (rb->isKinematic()) {
    // A car held still pushes nothing; its wheels still stand on the ground
    // under them (a car on a stand, whatever its suspension).
    grounded_ = true;
    holding_ = false;
    compression_ = compression;
    load_ = 0;
    return;
  }
  const Vec3 groundV = hit_.rigidbody ? hit_.rigidbody->pointVelocity(hit_.point) : Vec3(0.0f);
  const float rate = -glm::dot(rb->pointVelocity(origin) - groundV, up);
  float force = springStiffness * compression + damperRate * rate;
  if (compression > suspensionDistance)
    force += springStiffness * kBumpStiffness * (compression - suspensionDistance);
  force = std::max(force, 0.0f);
  grounded_ = true;
  compression_ = compression;
  load_ = force;
  rb->addForceAtPosition(up * force, origin);

  // Tyre: the heading and side directions in the ground's plane.
  const Vec3 n = hit_.normal;
  const Vec3 heading = rot * (angleAxis(steerAngle, Vec3(0, 1, 0)) * Vec3(0, 0, 1));
  Vec3 fwd = heading - n * glm::dot(heading, n);
  if (glm::dot(fwd, fwd) < 1e-8f) return;
  fwd = glm::normalize(fwd);
  const Vec3 side = glm::cross(n, fwd);  // to the wheel's right
  const Vec3 v = rb->pointVelocity(hit_.point);
  const float vLong = glm::dot(v, fwd);
  const float vLat = glm::dot(v, side);
  const float share = rb->mass() / static_cast<float>(std::max(1, wheelCount_));  // the mass this wheel stops
  const Vec3 bodyV = rb->velocity();
  const Vec3 planar = bodyV - n * glm::dot(bodyV, n);

  float fl = 0, fs = 0;
  holding_ = holdWhenStopped && motorForce == 0 && glm::length(planar) < kHoldSpeed;
  if (holding_) {
    // Static friction: stop the car's share within this step, against gravity
    // and this wheel's spring (which leans with the car). The body's own
    // velocity, not the contact point's: the turning of the body is left to
    // the springs, so the wheels do not fight each other.
    const Vec3 pull = share * (rb->useGravity() ? world->gravity() : Vec3(0.0f)) + up * force;
    fl = -share * glm::dot(bodyV, fwd) / dt - glm::dot(pull, fwd);
    fs = -share * glm::dot(bodyV, side) / dt - glm::dot(pull, side);
  } else {
    fl = motorForce;
    if (brakeForce > 0) {
      const float stop = kCancelShare * share * std::fabs(vLong) / dt;  // braking never reverses the rolling
      fl -= std::copysign(std::min(brakeForce, stop), vLong);
    }
    const float slip = std::atan2(vLat, std::max(std::fabs(vLong), kSlipSpeedFloor));
    fs = -corneringStiffness * force * slip;
    const float cancel = kCancelShare * share * std::fabs(vLat) / dt;  // never more than stops the slide
    fs = std::clamp(fs, -cancel, cancel);
  }
  const float grip = friction * force;
  const float total = std::sqrt(fl * fl + fs * fs);
  if (total > grip && total > 0) {
    fl *= grip / total;
    fs *= grip / total;
  }
  rb->addForceAtPosition(fwd * fl + side * fs, hit_.point);
  spin_ = normalizeAngle(spin_ + vLong / radius * dt * kRadToDeg);
}

void VehicleWheel::realign() {
  GameObject* car = carObject();
  if (!car || car == &gameObject()) return;
  const Vec3 mount = mountPoint();
  const float drop = std::clamp(suspensionDistance - (grounded_ ? compression_ : 0.0f), 0.0f, suspensionDistance);
  const Transform& ct = car->transform();
  transform().setPosition(ct.transformPoint(mount - Vec3(0, drop, 0)));
  const float roll = mount.x < 0 ? camber : -camber;  // the top leans outwards on both sides
  transform().setRotation(ct.rotation() * angleAxis(steerAngle, Vec3(0, 1, 0)) * angleAxis(roll, Vec3(0, 0, 1)) *
                          angleAxis(spin_, Vec3(1, 0, 0)));
}

}  // namespace engine
