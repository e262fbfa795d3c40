#pragma once
// Removes its own object from scene 3: on its first frame the object is
// deactivated when the loaded scene is build index 3; elsewhere it stays.

#include "engine/core/Component.h"

namespace game {

class deactivatebuttons : public engine::Component {
 public:
  void start() override;
};

}  // namespace game
