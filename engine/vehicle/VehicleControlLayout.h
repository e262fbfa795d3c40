#pragma once
// One on-screen control layout of the driving HUD: it shows the steering
// controls of the chosen mobile controller (VehicleSettings) and hides the
// others, every frame - the steer buttons for on-screen buttons, the steering
// wheel for the wheel, neither for tilt. The pedals are on screen in every
// style and are not touched.

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"

namespace engine {

class VehicleControlLayout : public Component {
 public:
  Handle<GameObject> steerButtons;   // the left and right steer buttons
  Handle<GameObject> steeringWheel;  // the wheel

  void update() override;
};

}  // namespace engine
