#pragma once
// The level manager of the parking scenes (classic parking in scene 7,
// one-tap parking in scene 8). Only what the lesson side relies on is here so
// far: the registration, the mode flags, the result flags and the intro-camera
// hand-over; the parking levels bring the rest.

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"
#include "game/shared/LevelResult.h"

namespace game {

class gamemangerparking : public engine::Component, public LevelResult {
 public:
  // The scene's manager; missing once its scene is gone.
  static engine::Handle<gamemangerparking> instance;
  // Mode flags set by the garage's mode buttons: classic and one-tap parking.
  // `lernova` is written by every mode button (always false) and read by no one.
  static bool lernova;
  static bool parkingmode;
  static bool parkingmodenew;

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
