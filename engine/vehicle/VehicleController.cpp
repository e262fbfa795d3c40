/*
 * Turns player input into wheel forces in two stages. Once a frame, keys, on-screen controls and
 * tilt are gathered into one Controls value, from which applyPedals() or creep() writes the public
 * inputs. Each fixed step then finishes a pending gear change, clamps those inputs and passes
 * drive, brake and steer on to the wheels through feedWheels(). The public inputs and the gear
 * state link the two stages, so game code can drive the car by writing the same fields.
 */
#include "engine/vehicle/VehicleController.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/Engine.h"
#include "engine/input/Input.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Material.h"
#include "engine/vehicle/LiveList.h"
#include "engine/vehicle/VehicleOnScreenControl.h"
#include "engine/vehicle/VehicleSettings.h"
#include "engine/vehicle/VehicleWheel.h"

namespace engine {

namespace {
constexpr float kKmh = 3.6f;          // km/h per m/s
constexpr float kStoppedSpeed = 0.5f;  // m/s: slower than this counts as standing for the automatic gearbox
// With keySteerSpeed 4 the return runs at 6 per second, so full lock takes about 0.17 s to centre
// against 0.25 s to reach.
constexpr float kSteerReturn = 1.5f;   // the keys let go steer back this much faster than they steer

// The share of the engine's force left at a fraction of its top speed.
float engineCurve(float fraction) { return fraction >= 1 ? 0.0f : 1.0f - fraction * fraction; }

// Never overshoots: the step is cut short at the target, so a held value settles instead of
// swinging around it. The step must not be negative.
float approach(float value, float target, float step) {
  return value < target ? std::min(value + step, target) : std::max(value - step, target);
}
}  // namespace

// The component lookup covers calls made before start() has filled the handle; the result can
// still be null, so callers check it.
Rigidbody* VehicleController::body() const {
  if (Rigidbody* rb = body_.get()) return rb;
  return getComponent<Rigidbody>();
}

VehicleWheel* VehicleController::wheel(int index) const {
  switch (index) {
    case 0: return frontLeftWheel.get();
    case 1: return frontRightWheel.get();
    case 2: return rearLeftWheel.get();
    case 3: return rearRightWheel.get();
    default: return nullptr;
  }
}

// The projection on the heading leaves out sideways sliding: a car drifting at right angles to its
// nose reads 0.
float VehicleController::forwardSpeed() const {
  const Rigidbody* rb = body();
  return rb ? glm::dot(rb->velocity(), transform().forward()) : 0.0f;
}

float VehicleController::speedKmh() const { return std::fabs(forwardSpeed()) * kKmh; }

void VehicleController::changeGear(int gear) {
  gear = std::clamp(gear, -1, 0);
  // Repeating a request already under way leaves its countdown alone; otherwise a pedal held over
  // many frames would keep restarting the change.
  if (gear == targetGear()) return;
  if (gear == gear_) {  // back to the engaged gear: the change is called off
    shiftLeft_ = 0;
    return;
  }
  targetGear_ = gear;
  // At least one microsecond, because changingGear() is read from the time left. With a delay of 0
  // the change still goes through the countdown and engages at the next fixed step.
  shiftLeft_ = std::max<Micros>(toMicros(gearShiftDelay), 1);
}

float VehicleController::driveForceAt(float speed) const {
  if (!engineRunning_ || neutral || changingGear()) return 0;
  // At 95 km/h, half of the default top speed, the curve leaves 1 - 0.25 = 0.75, so 2700 of 3600
  // N. Rolling backwards in first counts as speed 0 and gets the full force.
  if (gear_ >= 0) return maxDriveForce * engineCurve(std::max(speed, 0.0f) * kKmh / topSpeedKmh);
  return -reverseDriveForce * engineCurve(std::max(-speed, 0.0f) * kKmh / reverseTopSpeedKmh);
}

void VehicleController::assignWheels() {
  Handle<VehicleWheel>* slots[4] = {&frontLeftWheel, &frontRightWheel, &rearLeftWheel, &rearRightWheel};
  for (VehicleWheel* w : gameObject().getComponentsInChildren<VehicleWheel>(true)) {
    bool taken = false;
    // A wheel the scene has already placed is skipped, so it cannot fill a second slot as well.
    for (auto* s : slots) taken = taken || *s == w;
    if (taken) continue;
    const Vec3 m = w->mountPoint();
    // Front or rear picks the pair, left or right the wheel in it: a mount point with x 0.7 and z
    // -1.2 gives 2 + 1 = 3, rear right. The first wheel found keeps the slot.
    Handle<VehicleWheel>& slot = *slots[(m.z > 0 ? 0 : 2) + (m.x < 0 ? 0 : 1)];
    if (!slot) slot = w;
  }
}

void VehicleController::start() {
  body_ = getComponent<Rigidbody>();
  assignWheels();
}

void VehicleController::onEnable() { LiveList<VehicleController>::add(this); }

void VehicleController::onDisable() {
  LiveList<VehicleController>::remove(this);
  // The last values fed to the wheels would otherwise stay in them, since a disabled car no longer
  // feeds them each step.
  feedWheels(0, 0, 0, 0);
}

void VehicleController::update() {
  beforeVehicleUpdate();
  if (playerControlled) readPlayerControls();
}

VehicleController::Controls VehicleController::gatherControls() {
  Controls c;
  const Input* in = engine().subsystem<Input>();
  if (in) {
    if (in->getKey("UpArrow")) c.gasPedal = 1;
    if (in->getKey("DownArrow")) c.brakePedal = 1;
    if (in->getKey("Space")) c.handbrake = 1;
    const float keys = (in->getKey("RightArrow") ? 1.0f : 0.0f) - (in->getKey("LeftArrow") ? 1.0f : 0.0f);
    // Both arrows together give a steer of 0 that still counts as held, so the steering ramps to
    // the centre and the on-screen devices stay overruled.
    if (in->getKey("RightArrow") || in->getKey("LeftArrow")) {
      c.steer = keys;
      c.steerHeld = true;
    }
  }
  float buttons = 0;
  bool buttonsHeld = false, wheelSeen = false;
  for (VehicleOnScreenControl* k : VehicleOnScreenControl::live()) {
    using Kind = VehicleOnScreenControl::Kind;
    // Refreshing here makes `pressed` and the wheel's value current for this frame whatever order
    // the components update in.
    k->refresh();
    if (k->kind == Kind::SteeringWheel) {
      // The first wheel sets the value and a later one replaces it only while pressed, so an idle
      // wheel cannot override a held one.
      if (!wheelSeen || k->pressed) c.wheelSteer = k->steerValue();
      wheelSeen = true;
      c.wheelHeld = c.wheelHeld || k->pressed;
      continue;
    }
    if (!k->pressed) continue;
    switch (k->kind) {
      case Kind::GasPedal: c.gasPedal = 1; break;
      case Kind::BrakePedal: c.brakePedal = 1; break;
      case Kind::Handbrake: c.handbrake = 1; break;
      case Kind::SteerLeft: buttons -= 1; buttonsHeld = true; break;
      case Kind::SteerRight: buttons += 1; buttonsHeld = true; break;
      case Kind::SteeringWheel: break;
    }
  }
  if (!c.steerHeld) {
    const VehicleSettings& s = VehicleSettings::global();
    switch (s.mobileController) {
      case MobileController::OnScreenButtons:
        if (buttonsHeld) {
          c.steer = std::clamp(buttons, -1.0f, 1.0f);
          c.steerHeld = true;
        }
        break;
      case MobileController::Tilt:
        if (in) {
          const float x = in->acceleration().x;
          const float tilt = std::fabs(x) < s.tiltDeadZone ? 0.0f : x;
          c.steer = std::clamp(tilt * s.tiltSensitivity, -1.0f, 1.0f);
        }
        break;
      case MobileController::SteeringWheel: c.steer = c.wheelSteer; break;
    }
  }
  return c;
}

void VehicleController::readPlayerControls() {
  const Controls c = gatherControls();
  if (const Input* in = engine().subsystem<Input>(); in && in->getKeyDown("E")) toggleEngine();
  // Written before the mode is looked at, so the handbrake works in both input modes, and a value
  // from game code lasts only until the next read.
  handbrakeInput = c.handbrake;
  if (inputMode == InputMode::HoldWheelToCreep) {
    creep(c);
    return;
  }
  const float step = keySteerSpeed * engine().time().deltaTime();
  const MobileController mc = VehicleSettings::global().mobileController;
  // Held keys and buttons are on or off, so they are ramped; tilt and the wheel are already
  // gradual and are taken as they are.
  if (c.steerHeld)
    steerInput = approach(steerInput, c.steer, step);
  else if (mc == MobileController::Tilt || mc == MobileController::SteeringWheel)
    steerInput = c.steer;
  else
    steerInput = approach(steerInput, 0, step * kSteerReturn);
  applyPedals(c.gasPedal, c.brakePedal);
}

void VehicleController::applyPedals(float gasPedal, float brakePedal) {
  float gas = gasPedal, brake = brakePedal;
  if (!semiAutomatic) {
    const bool stopped = std::fabs(forwardSpeed()) < kStoppedSpeed;
    // The target gear is used, not the engaged one, so the pedals swap meaning as soon as a change
    // is requested instead of after the shift delay.
    if (targetGear() >= 0) {
      if (brakePedal > 0 && gasPedal == 0 && stopped) changeGear(-1);
    } else {
      gas = brakePedal;  // in reverse the brake pedal drives backwards and the gas pedal brakes
      brake = gasPedal;
      if (gasPedal > 0 && brakePedal == 0 && stopped) changeGear(0);
    }
  }
  gasInput = gas;
  const bool brakingNow = brake > 0;
  // braking_ still holds last frame's state here, which lets the release frame write its 0.
  // Updating it earlier would leave the brake on after the pedal is let go.
  if (brakingNow || braking_) brakeInput = brake;
  braking_ = brakingNow;
}

void VehicleController::creep(const Controls& c) {
  steerInput = c.wheelSteer;
  // Full brake is the default, which is what stops and holds the car while nobody holds the wheel.
  float brake = 1;
  if (c.wheelHeld) {
    if (!engineRunning_) startEngine();
    // The speed in the gear's direction; a proportional hold of creepSpeedKmh.
    const float along = forwardSpeed() * kKmh * static_cast<float>(direction());
    // At a creep speed of 6, 4.5 km/h gives an error of 0.25 and half gas, 7.5 km/h gives -0.25
    // and half brake. The lower bound avoids a division by zero.
    const float error = (creepSpeedKmh - along) / std::max(creepSpeedKmh, 0.1f);
    gasInput = std::clamp(2 * error, 0.0f, 1.0f);
    brake = std::clamp(-2 * error, 0.0f, 1.0f);
  } else {
    gasInput = 0;
  }
  const bool brakingNow = brake > 0;
  if (brakingNow || braking_) brakeInput = brake;
  braking_ = brakingNow;
}

void VehicleController::feedWheels(float drive, float brake, float handbrake, float steer) {
  const bool driven[4] = {driveType != DriveType::RearWheels, driveType != DriveType::RearWheels,
                          driveType != DriveType::FrontWheels, driveType != DriveType::FrontWheels};
  // Only wheels that exist are counted, so the whole drive force still reaches the road when a
  // driven wheel is missing.
  int drivenCount = 0;
  for (int i = 0; i < 4; ++i)
    if (driven[i] && wheel(i)) ++drivenCount;
  for (int i = 0; i < 4; ++i) {
    VehicleWheel* w = wheel(i);
    if (!w) continue;
    const bool front = i < 2;
    w->motorForce = driven[i] && drivenCount > 0 ? drive / static_cast<float>(drivenCount) : 0.0f;
    // The brake share is a fixed quarter, 2100 N of the default 8400; the handbrake adds 2500 N to
    // each rear wheel.
    w->brakeForce = brake / 4 + (front ? 0.0f : handbrake / 2);
    w->steerAngle = front ? steer : 0.0f;
    w->holdWhenStopped = drive == 0;
  }
}

void VehicleController::fixedUpdate() {
  // The countdown comes before the forces, so a gear that engages in this step already drives in
  // it.
  if (shiftLeft_ > 0) {
    shiftLeft_ -= Time::kFixedStep;
    if (shiftLeft_ <= 0) {
      shiftLeft_ = 0;
      gear_ = targetGear_;
    }
  }
  Rigidbody* rb = body();
  const float speed = forwardSpeed();
  const float kmh = std::fabs(speed) * kKmh;
  const float limit = std::clamp(kmh / std::max(steerLimitSpeedKmh, 1.0f), 0.0f, 1.0f);
  // With the defaults, full steer at 65 km/h is halfway to the limit: 35 - 28 * 0.5 = 21 degrees.
  steerAngle_ = std::clamp(steerInput, -1.0f, 1.0f) * (maxSteerAngle + (highSpeedSteerAngle - maxSteerAngle) * limit);
  if (!rb || rb->isKinematic()) {
    feedWheels(0, 0, 0, steerAngle_);
    return;
  }
  feedWheels(std::clamp(gasInput, 0.0f, 1.0f) * driveForceAt(speed), std::clamp(brakeInput, 0.0f, 1.0f) * maxBrakeForce,
             std::clamp(handbrakeInput, 0.0f, 1.0f) * handbrakeForce, steerAngle_);

  // Air drag against the motion, rolling resistance against the rolling.
  const Vec3 v = rb->velocity();
  const float v2 = glm::dot(v, v);
  // Velocity times its own length makes the drag grow with the square of the speed: 168 N at 20
  // m/s with the default 0.42.
  Vec3 resist = v * (-airDrag * std::sqrt(v2));
  // Rolling resistance has a constant size, so near standstill it would push the car back and
  // forth across zero; below the hold speed it is left out.
  if (std::fabs(speed) >= VehicleWheel::kHoldSpeed) {
    const PhysicsWorld* world = engine().subsystem<PhysicsWorld>();
    const float weight = rb->mass() * (world ? glm::length(world->gravity()) : 9.81f);
    resist -= transform().forward() * std::copysign(rollingResistance * weight, speed);
  }
  if (v2 > 0) rb->addForce(resist);
}

namespace {

Material* paintOf(const GameObject& car) {
  const std::string name = "Car/" + car.name();
  // An existing material is returned untouched, which keeps a colour that code has changed. Cars
  // of the same name share one paint.
  if (Material* m = MaterialLibrary::find(name)) return m;
  static const Color palette[] = {{0.8f, 0.1f, 0.1f, 1},  {0.1f, 0.3f, 0.75f, 1}, {0.95f, 0.95f, 0.95f, 1},
                                  {0.15f, 0.15f, 0.17f, 1}, {0.95f, 0.75f, 0.1f, 1}, {0.2f, 0.6f, 0.3f, 1},
                                  {0.6f, 0.62f, 0.66f, 1}, {0.9f, 0.45f, 0.1f, 1}};
  Material* m = MaterialLibrary::get(name);
  m->color = palette[std::hash<std::string>()(name) % (sizeof palette / sizeof palette[0])];
  return m;
}

}  // namespace

void VehicleController::meshParts(std::vector<Part>& out) const {
  const GameObject& car = gameObject();
  if (car.getComponent<MeshRenderer>()) return;
  Mat4 body = car.transform().localToWorld();
  const Vec3 s = car.transform().lossyScale();
  // Cancels the object's own scale, so a car object scaled by 2 does not draw a body twice as
  // large; the lower bound keeps a zero scale from dividing by zero.
  body = body * glm::scale(Mat4(1), Vec3(1 / std::max(s.x, 1e-3f), 1 / std::max(s.y, 1e-3f), 1 / std::max(s.z, 1e-3f)));
  out.push_back({"CarBody", body, paintOf(car)});
  Material* tyre = MaterialLibrary::find("Tyre");
  for (const GameObject* child : car.children()) {
    if (!child->activeInHierarchy()) continue;
    const VehicleWheel* w = child->getComponent<VehicleWheel>();
    if (!w) continue;
    // The wheel mesh is drawn unscaled at a radius of 0.33, so a radius of 0.66 doubles it.
    const float k = w->radius / 0.33f;
    out.push_back({"Wheel", child->transform().localToWorld() * glm::scale(Mat4(1), Vec3(k, k, k)), tyre});
  }
}

}  // namespace engine
