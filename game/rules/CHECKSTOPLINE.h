#pragma once
// The stop-sign check line behind a stop zone, inactive until its zone arms
// it: the player's car crossing it raises Stopsgin::checkbool, which a live
// stop zone turns into -30 and its minus pop-up on the next frame. Charged on
// every crossing while armed.

#include "engine/core/Component.h"

namespace engine {
class Collider;
}

namespace game {

class CHECKSTOPLINE : public engine::Component {
 public:
  void onTriggerEnter(engine::Collider& other) override;
};

}  // namespace game
