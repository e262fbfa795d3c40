#pragma once
// The level manager of the parking scenes (classic parking in scene 7,
// one-tap parking in scene 8). Only what the lesson side relies on is here so
// far: the registration, the mode flags, the result flags and the intro-camera
// hand-over; the parking levels bring the rest.

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"
#include "game/shared/LevelResult.h"
#include "game/shared/LevelState.h"

namespace game {

// Its statics (`instance` and the mode flags) are in game/shared/LevelState.h.
class gamemangerparking : public engine::Component, public LevelResult, public shared::gamemangerparking {
 public:

  // The level being played: classic 1..40, one-tap 0..20.
  int levelnum = 0;

  // The hold-the-wheel-to-drive prompt of the one-tap walkthrough; the intro
  // camera shows it when its orbit ends in scene 8.
  engine::Handle<engine::GameObject> howtodrive;

  void awake() override { instance = this; }

  // Enables the intro camera and hides the top banner, 5 s after the scene
  // starts. Filled in with the parking levels.
  void enablecam() {}
};

}  // namespace game
