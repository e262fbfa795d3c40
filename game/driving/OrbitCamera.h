#pragma once
// The car's orbit camera as the game uses it: the view switch keeps
// `camerachangebool` true exactly while the hood view is on, and viewcam
// nudges the orbit for the lesson guide's look-around.

#include "engine/vehicle/VehicleCamera.h"

namespace game {

class OrbitCamera : public engine::VehicleCamera {
 public:
  // True while the hood view is on; cleared when a camera is created.
  static bool camerachangebool;

  // orbit X += xview + frame time x 2.5 x 0.02; orbit Y -= yview + the same;
  // the orbit reset timer restarts, so the orbit does not swing back at once.
  void viewcam(float xview, float yview);

  // Third-person, hood (when available), wheel (when available), in a cycle.
  void changeView() override;

  void awake() override { camerachangebool = false; }
};

}  // namespace game
