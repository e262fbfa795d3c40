#pragma once
// One wheel of a car: a suspension ray, a spring and damper, and a tyre.
//
// The wheel sits on its own object below the car's Rigidbody. Where that
// object is placed when the wheel starts (in the car's space) is the top of
// the suspension, the mount point. Each fixed step the wheel casts a ray from
// the mount point down the car's up axis, suspensionDistance + radius long,
// past the car's own colliders and through triggers. On a hit it pushes the car
// up at the mount point with the spring and damper force, and at the contact
// point it applies the tyre force: drive and brake along the wheel's heading,
// the cornering force against the sideways slip, both within the friction
// circle (friction x load).
//
// A car that is nearly stopped with no drive force is held in place, as a
// handbrake or a gear in park holds a real car: the tyre then cancels the
// contact point's velocity and the pull of gravity along the ground, within
// the friction circle. The controller sets the drive, brake and steer inputs
// each step; a wheel with no controller (or a disabled one) rolls free and
// holds the car when it stops.
//
// realign() places the wheel's object where the tyre is: down the suspension
// by its current length, turned by the steer angle, leaned by the camber
// (the wheel's roll; positive leans the top outwards) and spun by the rolling.

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Math.h"
#include "engine/physics/Collision.h"

namespace engine {

class Rigidbody;
class Registry;

class VehicleWheel : public Component {
 public:
  // ---- set in scenes
  float radius = 0.33f;               // m
  float suspensionDistance = 0.2f;    // m of travel below the mount point
  float springStiffness = 35000;      // N per m of compression
  float damperRate = 3200;            // N per m/s of compression speed
  float friction = 1.0f;              // tyre grip: the largest force is friction x load
  float corneringStiffness = 12.0f;   // sideways force per radian of slip, per newton of load
  float camber = 0;                   // degrees
  int groundMask = kAllLayers;        // layers the suspension ray sees

  // ---- set by the controller each step
  float motorForce = 0;  // N along the heading (negative drives backwards)
  float brakeForce = 0;  // N against the rolling, never reverses it
  float steerAngle = 0;  // degrees about the car's up axis, positive turns right
  bool holdWhenStopped = true;  // false while the engine drives any wheel of the car

  // ---- what the last step found
  bool grounded() const { return grounded_; }
  float compression() const { return compression_; }  // m, from full extension
  float load() const { return load_; }                 // N, the spring and damper force
  bool holding() const { return holding_; }
  const RaycastHit& groundHit() const { return hit_; }
  // The mount point in the car's space.
  Vec3 mountPoint();

  // Places the wheel's object from the suspension, steering, camber and spin.
  void realign();

  // The car's body this wheel belongs to, or null.
  Rigidbody* body() const;

  void start() override;
  void fixedUpdate() override;
  void update() override { realign(); }

  // Below this speed (m/s) with no drive force the car is held.
  static constexpr float kHoldSpeed = 0.3f;

 private:
  friend void registerVehicleTypes(Registry&);
  GameObject* carObject() const;
  void clearContact();

  Handle<Rigidbody> body_;
  Vec3 mount_{0.0f};
  bool mountKnown_ = false;
  bool grounded_ = false;
  bool holding_ = false;
  float compression_ = 0;
  float load_ = 0;
  float spin_ = 0;  // degrees of rolling, for the model
  int wheelCount_ = 1;  // the wheels sharing the car's mass
  RaycastHit hit_;
};

}  // namespace engine
