#pragma once
// The parking guide's 3D arrow, on the player's car. Hidden in the lesson
// scenes. In classic parking it starts pointing at the active guide object
// (tag "waypoint"); in one-tap parking at the target the scene gives. Every
// frame: once the car stands in the final bay (p1..p4) it hides for good;
// while guide waypoints remain (`totalwaypoint` > 0, in
// game/shared/LevelState.h) it looks its target up anew; then it turns
// toward the target by the frame time x `damping` share of the gap.

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"
#include "game/shared/LevelState.h"

namespace game {

class ArrowDirection : public engine::Component, public shared::ArrowDirection {
 public:
  engine::Handle<engine::GameObject> target;
  float speed = 0;  // read by no step
  float damping = 1;
  float arrowTargetSmooth = 0;  // read by no step

  void start() override;
  void update() override;
};

}  // namespace game
