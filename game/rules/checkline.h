#pragma once
// The give-way check line behind a give-way zone, inactive until its zone
// arms it: the player's car crossing it raises Giveway::checkbool, which a
// live give-way zone turns into -30 on the next frame. Charged on every
// crossing while armed.

#include "engine/core/Component.h"

namespace engine {
class Collider;
}

namespace game {

class checkline : public engine::Component {
 public:
  void onTriggerEnter(engine::Collider& other) override;
};

}  // namespace game
