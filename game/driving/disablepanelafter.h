#pragma once
// Hides its own object 1 s (game time) after each time it is shown; showing
// it again starts the second afresh. See disableafter.h for the family.

#include "engine/core/Component.h"

namespace game {

class disablepanelafter : public engine::Component {
 public:
  void onEnable() override;
  void deactivate();  // the delayed hide
};

}  // namespace game
