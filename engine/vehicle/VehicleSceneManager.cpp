/*
 * Answers which car the player drives and which camera follows it. Managers join a live list when
 * enabled and leave it when disabled, and the first one in it is the current manager. Both
 * look-ups ask that manager's handle first and turn to the live list of cars or cameras when it
 * gives null.
 */
#include "engine/vehicle/VehicleSceneManager.h"

#include "engine/vehicle/LiveList.h"
#include "engine/vehicle/VehicleCamera.h"
#include "engine/vehicle/VehicleController.h"

namespace engine {

void VehicleSceneManager::onEnable() { LiveList<VehicleSceneManager>::add(this); }
void VehicleSceneManager::onDisable() { LiveList<VehicleSceneManager>::remove(this); }

VehicleSceneManager* VehicleSceneManager::current() {
  return LiveList<VehicleSceneManager>::first([](VehicleSceneManager&) { return true; });
}

// A car named by the manager is returned whatever its playerControlled flag says; the flag decides
// only in the fallback.
VehicleController* VehicleSceneManager::playerVehicle() {
  if (const VehicleSceneManager* m = current())
    if (VehicleController* c = m->activePlayerVehicle.get()) return c;
  return LiveList<VehicleController>::first([](VehicleController& c) { return c.playerControlled; });
}

VehicleCamera* VehicleSceneManager::playerCamera() {
  if (const VehicleSceneManager* m = current())
    if (VehicleCamera* c = m->activePlayerCamera.get()) return c;
  return LiveList<VehicleCamera>::first([](VehicleCamera&) { return true; });
}

}  // namespace engine
