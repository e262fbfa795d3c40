#pragma once
// A follow camera that keeps out of walls: a sphere cast from the follow point
// along its forward axis toward the camera's resting spot finds what is in the
// way, and the camera moves (at most 5 units a second) toward the spot, toward
// the follow point, or in front of the obstacle.

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"

namespace game {

class CameraCollision : public engine::Component {
 public:
  engine::Handle<engine::GameObject> camFollow;  // the follow point
  engine::Handle<engine::GameObject> camSpot;    // the camera's resting spot
  float detectionRadius = 0.15f;

  void update() override;
};

}  // namespace game
