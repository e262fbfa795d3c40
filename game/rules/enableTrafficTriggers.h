#pragma once
// The signal re-arm zone. Signal-mode scoring (signalpoints) judges the first
// signal zone the player is in, once; passing through a re-arm zone re-arms
// it:
//   - the player's car enters: signalpoints::once is set (scoring suspended);
//   - it leaves: 1 s later signalpoints::once is cleared and every call still
//     pending on this zone is dropped.
// A traffic car ("Car") leaving the zone changes nothing: the player's pending
// re-arm stands whatever the traffic does.

#include "engine/core/Component.h"

namespace engine {
class Collider;
}

namespace game {

class enableTrafficTriggers : public engine::Component {
 public:
  void onTriggerEnter(engine::Collider& other) override;
  void onTriggerExit(engine::Collider& other) override;

  // The delayed re-arm after the player left.
  void release();
};

}  // namespace game
