/*
 * Mirrors the camera's hood flag and the car's indicator state onto scene objects, polling both
 * each frame, so nothing has to notify it.
 */
#include "game/driving/activedriverhands.h"

#include "game/driving/CarController.h"
#include "game/driving/ObjectSwitch.h"
#include "game/driving/OrbitCamera.h"

namespace game {

void activedriverhands::update() {
  const bool hood = OrbitCamera::camerachangebool;
  setShownAt(objects, 0, hood);
  setShownAt(objects, 1, !hood);
  switch (CarController::Instance().indicatorState) {
    // Only Off hides a highlight, so going from Left straight to Right leaves both shown until
    // then.
    case engine::IndicatorState::Left: setChildShown(mirrors, 1, true); break;
    case engine::IndicatorState::Right: setChildShown(mirrors, 2, true); break;
    case engine::IndicatorState::Off:
      setChildShown(mirrors, 2, false);
      setChildShown(mirrors, 1, false);
      break;
    case engine::IndicatorState::All: break;
  }
}

}  // namespace game
