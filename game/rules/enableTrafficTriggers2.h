#pragma once
// The twin of enableTrafficTriggers1, for a second light of a junction:
// `enabletrigger` shows `Redlight` and hides `GreenLight`, `disabletrigger`
// the reverse. Unset objects are left alone.

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"

namespace game {

class enableTrafficTriggers2 : public engine::Component {
 public:
  engine::Handle<engine::GameObject> Redlight;
  engine::Handle<engine::GameObject> GreenLight;

  void enabletrigger();
  void disabletrigger();
};

}  // namespace game
