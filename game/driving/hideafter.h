#pragma once
// Hides its own object `time` seconds (game time, set in the scene) after
// each time it is shown; showing it again starts the count afresh. See
// disableafter.h for the family.

#include "engine/core/Component.h"

namespace game {

class hideafter : public engine::Component {
 public:
  float time = 0;  // seconds

  void onEnable() override;
  void deactivate();  // the delayed hide
};

}  // namespace game
