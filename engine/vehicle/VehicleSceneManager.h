#pragma once
// The vehicle package's scene manager: which car the player drives and which
// camera follows it. A scene may carry one with both fields set; without one,
// or with a field unset or destroyed, the first player-controlled car and the
// first vehicle camera enabled on active objects are used (in the order they
// were enabled). None of these look-ups scans the scene.

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"

namespace engine {

class Registry;
class VehicleCamera;
class VehicleController;

class VehicleSceneManager : public Component {
 public:
  Handle<VehicleController> activePlayerVehicle;
  Handle<VehicleCamera> activePlayerCamera;

  // The first manager enabled on an active object; null when there is none.
  // Never creates one.
  static VehicleSceneManager* current();
  // The car the player drives and the camera that follows it; null when there
  // is none (or no engine).
  static VehicleController* playerVehicle();
  static VehicleCamera* playerCamera();

  void onEnable() override;
  void onDisable() override;
};

}  // namespace engine
