#pragma once
// A camera rig that follows a target object, with the game's car picker:
// `carnum` names one of five showcase cars (1 "BMW", 2 "Toyo86", 3 "Camry",
// 4 "Hatchback", 5 "MayBach"); next and prev step through them in a cycle and
// setTarget makes the named car the target. Set to find its own target, the
// rig follows the object tagged "Peoplecross" whenever it has none.
//
// The rig eases toward the target's position (moveSpeed per second) and turns
// toward its heading (turnSpeed per second), after every component's
// per-frame step.

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"

namespace game {

class TargetFollower : public engine::Component {
 public:
  engine::Handle<engine::GameObject> target;
  bool findOwnTarget = false;
  float moveSpeed = 3;
  float turnSpeed = 1;
  int carnum = 1;

  void lateUpdate() override;

  void next();
  void prev();
  void setTarget();
};

}  // namespace game
