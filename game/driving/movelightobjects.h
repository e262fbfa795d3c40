#pragma once
// A light-driven animation: every frame the integer "play" of the animator on
// its own object is 1 while the player's car has its low beam on, else 0.
// Without an animator or a player car nothing changes.

#include "engine/core/Component.h"

namespace game {

class movelightobjects : public engine::Component {
 public:
  void update() override;
};

}  // namespace game
