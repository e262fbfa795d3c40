#pragma once
// A showroom turntable: turns its object 0.3 degrees about the vertical axis
// every frame (per frame, not per second).

#include "engine/core/Component.h"
#include "engine/core/Transform.h"

namespace game {

class GRCamRotate : public engine::Component {
 public:
  static constexpr float kDegreesPerFrame = 0.3f;
  void update() override { transform().rotate(engine::Vec3(0, kDegreesPerFrame, 0)); }
};

}  // namespace game
