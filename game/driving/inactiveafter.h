#pragma once
// Hides its own object 1.5 s (game time) after each time it becomes active;
// becoming active again starts the count afresh, so no hide left over from an
// earlier showing cuts a new one short. See disableafter.h for the family.

#include "engine/core/Component.h"

namespace game {

class inactiveafter : public engine::Component {
 public:
  void onEnable() override;
  void deactivate();  // the delayed hide
};

}  // namespace game
