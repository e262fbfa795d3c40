#pragma once
// A showroom orbit: moves its object around the position of `rotationPoint`
// about the vertical axis at 20 degrees per second of game time.

#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"
#include "engine/core/Transform.h"

namespace game {

class showcasecam : public engine::Component {
 public:
  static constexpr float kDegreesPerSecond = 20;
  engine::Handle<engine::GameObject> rotationPoint;

  void update() override {
    if (engine::GameObject* p = rotationPoint.get())
      transform().rotateAround(p->transform().position(), engine::Vec3(0, 1, 0),
                               kDegreesPerSecond * engine().time().deltaTime());
  }
};

}  // namespace game
