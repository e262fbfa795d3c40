#pragma once
// The traffic and pedestrian package: road users on paths and the lights
// they obey, on the physics facade. Nothing here knows a game rule; the
// game reads and writes these components' state. docs/traffic.md describes
// the model.
//
//   WaypointFollower      walkers and cyclists along a list of points
//   TrafficCarController  a traffic car's speed from its look-ahead rays
//   TrafficCarMover       drives a traffic car along its lane
//   TrafficStop           a stop mark for traffic
//   TrafficSignal         a junction's phases in order
//   TrafficLamp           red, green and arrow, by phase
//   PedestrianLight       cars may go, people may go
//   StrideAnimator        legs, arms, pedals and wheels by the distance walked

#include "engine/core/Registry.h"
#include "engine/traffic/Lights.h"
#include "engine/traffic/Stride.h"
#include "engine/traffic/TrafficCar.h"
#include "engine/traffic/WaypointFollower.h"

namespace engine {

// Registers the package's components (and the physics types they build on).
// Calling it again does nothing.
void registerTrafficTypes(Registry& registry);

}  // namespace engine
