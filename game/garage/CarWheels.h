#pragma once
// The four wheels of a car (front-left, front-right, rear-left, rear-right):
// the car controller's when it has them, else the wheels below the car sorted
// by where they are mounted. Missing wheels are null.

#include <array>

#include "engine/core/GameObject.h"
#include "engine/vehicle/VehicleController.h"
#include "engine/vehicle/VehicleWheel.h"

namespace game {

inline std::array<engine::VehicleWheel*, 4> carWheels(engine::GameObject& car) {
  std::array<engine::VehicleWheel*, 4> w{};
  if (auto* c = car.getComponent<engine::VehicleController>())
    for (int i = 0; i < 4; ++i) w[i] = c->wheel(i);
  for (engine::VehicleWheel* v : car.getComponentsInChildren<engine::VehicleWheel>(true)) {
    bool taken = false;
    for (auto* t : w) taken = taken || t == v;
    if (taken) continue;
    const engine::Vec3 m = v->mountPoint();
    engine::VehicleWheel*& slot = w[(m.z > 0 ? 0 : 2) + (m.x < 0 ? 0 : 1)];
    if (!slot) slot = v;
  }
  return w;
}

}  // namespace game
