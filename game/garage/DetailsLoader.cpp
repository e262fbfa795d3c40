/*
 * Puts a car's saved camber and suspension distance on its wheels when it starts, replacing
 * numbers that are not finite before they reach a wheel.
 */
#include "game/garage/DetailsLoader.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/prefs/Prefs.h"
#include "game/garage/CarWheels.h"
#include "game/shared/PrefKeys.h"

namespace game {

void DetailsLoader::start() {
  CarController = getComponent<engine::VehicleController>();
  const engine::Prefs& p = engine().prefs();
  const float front = p.getFloat(CarName + keys::FrontCamber);
  const float rear = p.getFloat(CarName + keys::BackCamber);
  float height = p.getFloat(CarName + keys::FrontHeight);
  // Must come before std::clamp, which lets NaN through because its comparisons with NaN are
  // false.
  if (!std::isfinite(height)) height = kMinSuspension;  // a damaged store
  height = std::clamp(height, kMinSuspension, kMaxSuspension);
  auto w = carWheels(gameObject());
  for (int i = 0; i < 4; ++i) {
    if (!w[i]) continue;
    // carWheels() puts the front pair at 0 and 1.
    const float camber = i < 2 ? front : rear;
    w[i]->camber = std::isfinite(camber) ? camber : 0.0f;
    w[i]->suspensionDistance = height;
  }
}

}  // namespace game
