#pragma once
// The signal check line behind a signal zone's stop line, inactive until its
// zone arms it: the player's car crossing it raises signalpoints::checkbool,
// which a live signal zone turns into -50 and its minus pop-up on the next
// frame outside a free-left lane. Charged on every crossing while armed.

#include "engine/core/Component.h"

namespace engine {
class Collider;
}

namespace game {

class CHECKSTOPLINE1 : public engine::Component {
 public:
  void onTriggerEnter(engine::Collider& other) override;
};

}  // namespace game
