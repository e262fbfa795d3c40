#pragma once
// The player's car controller as the game uses it: the package's controller
// with a cached single instance and the left-blinker flag.
//
// First-gas latch, each frame before the package's own work: while "leftnav"
// reads 0 and the gas input is above 0, `leftblink` becomes whether the left
// indicator is on and "leftnav" becomes 1, so it fires once per installation.

#include "engine/core/Handle.h"
#include "engine/vehicle/VehicleController.h"

namespace engine {
class Registry;
}

namespace game {

class CarController : public engine::VehicleController {
 public:
  static engine::Handle<CarController> instance;
  // The cached controller while it lives; else the first found, cached; else a
  // new empty object with a new controller, cached.
  static CarController& Instance();

  bool leftblink = false;  // the left indicator was switched on

 protected:
  void beforeVehicleUpdate() override;
};

}  // namespace game
