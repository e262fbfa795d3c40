#pragma once
// Traffic cars: a controller that chooses the speed from what its look-ahead
// rays see, and a mover that drives the car along its lane at that speed.
// docs/traffic.md gives the model and its figures.
//
//   TrafficCarController  speeds, look-ahead rays, the stopped-for-a-walker mark
//   TrafficCarMover       the lane (a path), the body, the wheels
//   TrafficStop           a stop mark for traffic (a stop line shown while red)

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Math.h"
#include "engine/traffic/Path.h"

namespace engine {

class GameObject;
class Rigidbody;
class TrafficCarMover;

// A mark that traffic stops before while it is enabled on an active object.
// Its object needs a collider the rays can meet (a trigger will do).
class TrafficStop : public Component {};

class TrafficCarController : public Component {
 public:
  // Speeds in metres per second. The car's speed `currentMoveSpeed` moves toward
  // `targetMoveSpeed`, or toward less where the rays see a reason to.
  float targetMoveSpeed = 10;
  float currentMoveSpeed = 0;
  float startSpeed = 0;         // taken again after a stop for a walker
  float acceleration = 2.0f;    // m/s^2
  float comfortBraking = 3.0f;  // m/s^2, what the car plans its stops with
  float maxBraking = 8.0f;      // m/s^2, the most it brakes in a step
  float lookAhead = 20;         // metres, from the front bumper
  float frontOffset = 2.3f;     // metres from the origin to the front bumper
  float rayHeight = 0.5f;       // metres above the origin
  float standstillGap = 2.5f;   // metres kept to what it stops behind
  float headway = 1.0f;         // seconds of its own speed kept in addition
  int rayMask = -1;             // layers the rays meet
  // State: slowing for a car or a stop mark ahead; stopped for a crossing walker.
  bool braking = false;
  bool tempStopped = false;
  // What the last step's rays found: metres to the nearest reason to stop, or
  // a negative number for none.
  float obstacleDistance = -1;

  void fixedUpdate() override;

  // The speed the car can have `distance` metres (from its bumper) behind
  // something moving at `aheadSpeed`, keeping the gap and the headway.
  float allowedSpeed(float distance, float aheadSpeed) const;
  // The car's speed as others see it: 0 while its body is held.
  float speedNow() const;

 private:
  // The object's body and mover, as getComponent finds them (see TrafficCar.cpp).
  mutable Handle<Rigidbody> body_;
  mutable Handle<TrafficCarMover> mover_;
};

class TrafficCarMover : public Component {
 public:
  std::vector<Vec3> path;     // the lane: where the car's origin goes
  bool loop = true;
  float distance = 0;         // metres along the path
  bool placeAtNearest = true; // at the start, take the path point nearest the car
  float wheelbase = 2.6f;     // the heading is taken across it, so corners are turned smoothly
  std::vector<Handle<GameObject>> wheels;  // turned about their own x axis as the car rolls
  float wheelRadius = 0.35f;
  bool arrived = false;       // an open path's end was reached

  void start() override;
  void fixedUpdate() override;
  // The path point `ahead` metres beyond the car (along the lane).
  Vec3 pointAhead(float ahead) const;
  const PathTrack& track() const;

 private:
  void syncTrack() const;
  mutable PathTrack track_;
  Handle<Rigidbody> body_;  // as the controller's
  Handle<TrafficCarController> controller_;
  float wheelAngle_ = 0;
};

}  // namespace engine
