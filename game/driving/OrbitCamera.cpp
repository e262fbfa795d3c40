/*
 * Turns the orbit for a caller and steps the view mode, recording the hood view in a static flag
 * that can be read without a camera instance.
 */
#include "game/driving/OrbitCamera.h"

#include "engine/core/Engine.h"

namespace game {

bool OrbitCamera::camerachangebool = false;

void OrbitCamera::viewcam(float xview, float yview) {
  const float drift = engine().time().deltaTime() * 2.5f * 0.02f;
  // Even zero input moves the orbit a little: a 0.02 s frame gives a drift of 0.001, added to X
  // and taken from Y.
  orbitX = orbitX + (xview + drift);
  orbitY = orbitY - (yview + drift);
  orbitResetTimer = 0;
}

void OrbitCamera::changeView() {
  snap();
  // At most one full turn of the cycle: an unavailable view moves straight on.
  for (int tries = 0; tries < 3; ++tries) {
    cameraMode = (cameraMode + 1) % 3;
    if (cameraMode == ThirdPerson) {
      camerachangebool = false;
      return;
    }
    if (cameraMode == Hood && hoodViewAvailable()) {
      camerachangebool = true;
      return;
    }
    if (cameraMode == Wheel && wheelViewAvailable()) {
      camerachangebool = false;
      return;
    }
    camerachangebool = false;
  }
}

}  // namespace game
