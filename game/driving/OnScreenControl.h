#pragma once
// The vehicle's on-screen control with the one-tap walkthrough's check: a
// control whose object is named "Steering Wheel", found not pressed while
// "HTD" is 2 (braking asked for), writes "HTD" = 3 and brings the time scale
// back to 1, each frame before its own pointer handling.

#include "engine/vehicle/VehicleOnScreenControl.h"

namespace game {

class OnScreenControl : public engine::VehicleOnScreenControl {
 protected:
  void beforeInput() override;
};

}  // namespace game
