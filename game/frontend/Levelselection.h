#pragma once
// The level selection of the menu scene: the owner of the level state that
// crosses scenes. For now only its statics are here; the level lists, their
// buttons and the scene map come with the menu.

#include "engine/core/Component.h"

namespace game {

class Levelselection : public engine::Component {
 public:
  // The chosen level: lessons 0..29, classic parking 1..40, one-tap parking
  // 1..20 (0: the how-to-drive set-up). Every level scene reads it at creation.
  static int levelnum;
  // Set when the garage changed the car's look: the next level starts with the
  // intro orbit camera and the HUD hidden. Cleared by restart and next level.
  static bool loadfromlevelselection;
};

}  // namespace game
