/*
 * Mirrors the player car's low beam into an animator parameter; both are looked up afresh each
 * frame, so either may appear later.
 */
#include "game/driving/movelightobjects.h"

#include "engine/animation/Animator.h"
#include "engine/vehicle/VehicleController.h"
#include "engine/vehicle/VehicleSceneManager.h"

namespace game {

void movelightobjects::update() {
  engine::Animator* animator = getComponent<engine::Animator>();
  const engine::VehicleController* car = engine::VehicleSceneManager::playerVehicle();
  if (!animator || !car) return;
  animator->setInteger("play", car->lowBeam ? 1 : 0);
}

}  // namespace game
