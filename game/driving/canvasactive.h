#pragma once
// Turns the touch drag of the orbit camera on this object off in the hood
// view: the drag component is enabled exactly while the hood view is off.

#include "engine/core/Component.h"

namespace game {

class canvasactive : public engine::Component {
 public:
  void update() override;
};

}  // namespace game
