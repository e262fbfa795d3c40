#pragma once
// Gives a part of a car (its flag, a number plate) the car's own material for
// that part: `prefix` followed by the car's name ("Flag/Car07"), the car being
// the nearest object above carrying the vehicle controller. The garage's
// screens change these materials and every scene's copy of the car template
// shows the change, as the body does with "Car/<name>".

#include <string>

#include "engine/core/Component.h"

namespace game {

class carpartmaterial : public engine::Component {
 public:
  std::string prefix = "Flag/";

  void awake() override;
};

}  // namespace game
