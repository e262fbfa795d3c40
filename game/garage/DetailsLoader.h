#pragma once
// On every playable car of the level scenes: applies the tuning saved in the
// garage when the car starts. `CarName` is the name of the same car's object
// in the garage, the prefix of its tuning keys: the front wheels get
// <CarName> + "_FrontCamber", the rear ones <CarName> + "_BackCamber"
// (default 0), and all four the suspension distance <CarName> +
// "_FrontHeight" kept within 0.1..1.0 (an untuned car reads 0 and gets 0.1).

#include <string>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/vehicle/VehicleController.h"

namespace game {

class DetailsLoader : public engine::Component {
 public:
  static constexpr float kMinSuspension = 0.1f;
  static constexpr float kMaxSuspension = 1.0f;

  std::string CarName;
  engine::Handle<engine::VehicleController> CarController;  // on the car's own object

  void start() override;
};

}  // namespace game
