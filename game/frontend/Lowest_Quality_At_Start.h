#pragma once
// A one-shot set-up of the quality levels, when enabled: level 2 gets a
// maximum level of detail of 0, level 1 gets 1 and level 0 gets 2, each
// switch applying the expensive changes. The game is left at level 0.

#include "engine/core/Component.h"

namespace game {

class Lowest_Quality_At_Start : public engine::Component {
 public:
  void onEnable() override;
};

}  // namespace game
