#pragma once
// Hands a level scene over to its intro camera: 5 s (game time) after its
// first frame it calls `enablecam` of the scene's level manager, the parking
// manager in scenes 7 and 8 and the lesson manager elsewhere. With no manager
// of that kind alive it does nothing.

#include "engine/core/Component.h"

namespace game {

class disableLaodingScreen : public engine::Component {
 public:
  void start() override;
  void disable();
};

}  // namespace game
