#pragma once
// A free-left lane: while the player's car is inside, `leftlane` is set and a
// red signal costs nothing (signalpoints); a crossed signal check line is
// charged on the first frame after the lane is left. The zone clears the flag
// when it starts.

#include "engine/core/Component.h"

namespace engine {
class Collider;
}

namespace game {

class leftlanetrigger : public engine::Component {
 public:
  static bool leftlane;  // the player is in a free-left lane

  void start() override;
  void onTriggerEnter(engine::Collider& other) override;
  void onTriggerExit(engine::Collider& other) override;
};

}  // namespace game
