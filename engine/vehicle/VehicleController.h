#pragma once
// The car controller: engine, gearbox, pedals and steering of a car built on
// the physics facade (a dynamic Rigidbody with a box collider, and four
// VehicleWheel objects below it).
//
// Per frame (update): first the subclass hook beforeVehicleUpdate(), then the
// player's controls are read into the inputs (when playerControlled), then
// the wheels' objects are realigned. Per fixed step (fixedUpdate): the gear
// change delay counts down, the wheels get their drive, brake and steer, and
// air drag and rolling resistance act on the body. Delays count in game time
// (fixed steps), so nothing moves while the time scale is 0.
//
// The player's controls: the desktop keys (UpArrow gas, DownArrow brake,
// Left/RightArrow steer, Space handbrake, E engine), the on-screen pedals
// and, by the mobile controller of VehicleSettings, the on-screen steer
// buttons, the device tilt or the on-screen steering wheel. They write the gas
// and steering inputs every frame. The brake input is written while the
// player brakes and once when the brake is let go; in between, a value that
// game code wrote stays (a lesson holding the car writes 1).
//
// Gearbox: gear 0 is first (the forward drive), -1 reverse. changeGear()
// takes gearShiftDelay seconds, during which nothing drives the wheels; the
// neutral flag also cuts the drive. Automatic (the default): braking at a
// standstill selects reverse, after which the brake pedal drives backwards and
// the gas pedal brakes; gas at a standstill in reverse selects first again.
// Semi-automatic: the pedals are only gas and brake; the gear is the player's
// choice (the dashboard's gear buttons).
//
// Hold-wheel-to-creep (InputMode::HoldWheelToCreep, for one-tap parking):
// while the on-screen steering wheel is held the car creeps at creepSpeedKmh in
// its gear's direction, steered by the wheel; when it is let go the car brakes
// to a stop and stays. The engine starts by itself when the wheel is first held.
//
// Subclasses that override onEnable or onDisable call these too: they keep the
// list the scene manager finds the player's car in.

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Math.h"
#include "engine/render/Renderers.h"
#include "engine/time/Time.h"

namespace engine {

class Registry;
class Rigidbody;
class VehicleWheel;

enum class IndicatorState : int { Off = 0, Right = 1, Left = 2, All = 3 };

class VehicleController : public MeshAssembly {
 public:
  enum class InputMode : int { Pedals = 0, HoldWheelToCreep = 1 };
  enum class DriveType : int { FrontWheels = 0, RearWheels = 1, AllWheels = 2 };

  // ---- tuning (scene fields); the defaults are a small 1200 kg hatchback
  float maxDriveForce = 3600;        // N at the wheels from rest with full gas
  float topSpeedKmh = 190;           // the engine curve gives no force from here on
  float reverseTopSpeedKmh = 30;
  float reverseDriveForce = 3000;    // N
  float maxBrakeForce = 8400;        // N, shared by the four wheels
  float handbrakeForce = 5000;       // N, on the rear wheels
  float airDrag = 0.42f;             // N per (m/s)^2
  float rollingResistance = 0.012f;  // times the car's weight
  float maxSteerAngle = 35;          // degrees, at a standstill
  float highSpeedSteerAngle = 7;     // degrees, at steerLimitSpeedKmh and above
  float steerLimitSpeedKmh = 130;
  float keySteerSpeed = 4;           // steering input per second from the keys
  float gearShiftDelay = 0.25f;      // seconds
  float creepSpeedKmh = 6;           // hold-wheel-to-creep speed
  DriveType driveType = DriveType::FrontWheels;
  InputMode inputMode = InputMode::Pedals;
  bool playerControlled = true;  // reads the player's controls each frame

  // The four wheels. Unset ones are found at start among the wheels below the
  // car, by their mount points (front is +z, left is -x).
  Handle<VehicleWheel> frontLeftWheel, frontRightWheel, rearLeftWheel, rearRightWheel;

  // ---- driving state, read and written by game code
  float gasInput = 0;      // 0..1
  float brakeInput = 0;    // 0..1
  float steerInput = 0;    // -1 (left) .. 1 (right)
  float handbrakeInput = 0;  // 0..1
  IndicatorState indicatorState = IndicatorState::Off;
  bool lowBeam = false;
  bool neutral = false;    // no drive whatever the gear
  bool semiAutomatic = false;

  bool engineRunning() const { return engineRunning_; }
  void startEngine() { engineRunning_ = true; }
  void stopEngine() { engineRunning_ = false; }
  void toggleEngine() { engineRunning_ = !engineRunning_; }

  // The engaged gear: 0 first, -1 reverse.
  int gear() const { return gear_; }
  // Starts a change to `gear` (clamped to -1..0) that engages after
  // gearShiftDelay; asking for another gear meanwhile restarts it.
  void changeGear(int gear);
  bool changingGear() const { return shiftLeft_ > 0; }
  int targetGear() const { return changingGear() ? targetGear_ : gear_; }
  void setSemiAutomatic(bool on) { semiAutomatic = on; }

  // Speed along the car's heading, km/h, never negative; 0 without a body.
  float speedKmh() const;
  // Signed speed along the heading, m/s (negative rolling backwards).
  float forwardSpeed() const;
  // 1 in a forward gear, -1 in reverse.
  int direction() const { return gear_ < 0 ? -1 : 1; }
  // The front wheels' steer angle now, degrees.
  float steerAngle() const { return steerAngle_; }
  // The drive force the engine gives at `speed` m/s along the heading with
  // full gas in the engaged gear (0 with the engine off, in neutral or while
  // changing gear).
  float driveForceAt(float speed) const;

  Rigidbody* body() const;
  // Wheel 0 front left, 1 front right, 2 rear left, 3 rear right; null when missing.
  VehicleWheel* wheel(int index) const;

  void start() override;
  // A car without a mesh of its own is drawn as a low-poly stand-in: the body
  // on the car's object in the paint "Car/<object name>" (which code may change;
  // first seen, it takes a colour of its own from a palette), a wheel on each
  // wheel's object, which the wheel turns and steers.
  void meshParts(std::vector<Part>& out) const override;
  void update() override;
  void fixedUpdate() override;
  void onEnable() override;
  void onDisable() override;

 protected:
  // Runs each frame before the package's own per-frame work.
  virtual void beforeVehicleUpdate() {}
  // Reads the player's controls into the inputs. Called each frame when
  // playerControlled.
  virtual void readPlayerControls();

 private:
  friend void registerVehicleTypes(Registry&);
  struct Controls {
    float gasPedal = 0, brakePedal = 0, handbrake = 0;
    float steer = 0;
    bool steerHeld = false;  // a steer key or button is held: steer ramps
    bool wheelHeld = false;  // the on-screen steering wheel is held
    float wheelSteer = 0;
  };
  Controls gatherControls();
  void applyPedals(float gasPedal, float brakePedal);
  void creep(const Controls& c);
  void assignWheels();
  void feedWheels(float drive, float brake, float handbrake, float steer);

  Handle<Rigidbody> body_;
  bool engineRunning_ = false;
  int gear_ = 0;
  int targetGear_ = 0;
  Micros shiftLeft_ = 0;
  float steerAngle_ = 0;
  bool braking_ = false;  // the player's brake was on last frame
};

}  // namespace engine
