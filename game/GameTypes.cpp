/*
 * Registers the game's component types by calling each subsystem's registration in turn.
 */
#include "game/GameTypes.h"

#include "engine/core/Registry.h"
#include "game/driving/DrivingTypes.h"
#include "game/frontend/FrontendTypes.h"
#include "game/garage/GarageTypes.h"
#include "game/parking/ParkingTypes.h"
#include "game/rules/RulesTypes.h"

namespace game {

void registerGameTypes(engine::Registry& r) {
  // A repeated call with the same registry returns here, before any subsystem is called.
  if (!r.once(registerGameTypes)) return;
  registerDrivingTypes(r);
  registerFrontendTypes(r);
  registerGarageTypes(r);
  registerParkingTypes(r);
  registerRulesTypes(r);
}

}  // namespace game
