#pragma once
// A trigger zone of a parking bay that reports which of the four corner
// markers (colliders tagged "p1" to "p4") stand in it, through lastwaypoint's
// static flags p1..p4: set on every physics step a marker stays in, cleared
// when it leaves.

#include "engine/core/Component.h"

namespace engine {
class Collider;
}

namespace game {

class checkparking : public engine::Component {
 public:
  void onTriggerStay(engine::Collider& other) override;
  void onTriggerExit(engine::Collider& other) override;
};

}  // namespace game
