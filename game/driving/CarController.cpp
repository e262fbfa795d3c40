/*
 * Hooks into the vehicle's update to record the left indicator at the first gas press; the stored
 * pref, not a field, remembers that this has happened, so it outlasts the scene.
 */
#include "game/driving/CarController.h"

#include "engine/core/Engine.h"
#include "engine/prefs/Prefs.h"
#include "game/driving/LazyInstance.h"
#include "game/shared/PrefKeys.h"

namespace game {

engine::Handle<CarController> CarController::instance;

CarController& CarController::Instance() { return lazyInstance(instance, "CarController"); }

void CarController::beforeVehicleUpdate() {
  engine::Prefs& prefs = engine().prefs();
  if (prefs.getInt(keys::leftnav, 0) == 0 && gasInput > 0) {
    leftblink = indicatorState == engine::IndicatorState::Left;
    prefs.setInt(keys::leftnav, 1);
  }
}

}  // namespace game
