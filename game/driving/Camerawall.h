#pragma once
// A follow camera steered by the input axes: it looks down at 55 degrees on
// its target from a yaw the "Horizontal" axis turns (180 degrees a second) and
// a distance the "Vertical" axis sets, and slides along walls between it and
// the target.

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"
#include "engine/physics/Collision.h"

namespace game {

class Camerawall : public engine::Component {
 public:
  engine::Handle<engine::GameObject> target;
  float minDistance = 1;
  float maxDistance = 2;
  float DistanceUp = -2;
  float smooth = 4;        // set to 4 every frame before use
  float rotateAround = 70;  // yaw, degrees; the target's yaw - 45 from the first frame
  int CamOcclusion = engine::kAllLayers;
  float DistanceAway = 0;

  void start() override;
  void lateUpdate() override;
};

}  // namespace game
