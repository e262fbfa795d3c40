#pragma once
// A lamp switch for scene events (a button or an animation event of the
// light's cycle): `enabletrigger` shows `Redlight` and hides `GreenLight`,
// `disabletrigger` the reverse. The objects are typically the red-phase and
// green-phase signal zones of a junction, or lamp objects. Unset objects are
// left alone. enableTrafficTriggers2 is its identical twin.

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"

namespace game {

class enableTrafficTriggers1 : public engine::Component {
 public:
  engine::Handle<engine::GameObject> Redlight;
  engine::Handle<engine::GameObject> GreenLight;

  void enabletrigger();
  void disabletrigger();
};

}  // namespace game
