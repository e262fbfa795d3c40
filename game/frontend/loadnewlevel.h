#pragma once
// A start-up loader of the first scene: 2 s of game time after its first
// frame it loads the menu (build index 1) at once.

#include "engine/core/Component.h"

namespace game {

class loadnewlevel : public engine::Component {
 public:
  void start() override;
  // Loads the menu; public, so a scene may bind it.
  void loadlevel();
};

}  // namespace game
