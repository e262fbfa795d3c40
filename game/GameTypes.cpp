#include "game/GameTypes.h"

#include "engine/scene_io/Registry.h"
#include "game/driving/Driving.h"
#include "game/driving/LessonTypes.h"
#include "game/frontend/FrontendTypes.h"
#include "game/garage/carselection.h"
#include "game/parking/ParkingTypes.h"
#include "game/rules/RulesTypes.h"

namespace game {

void registerGameTypes() {
  engine::Registry& r = engine::Registry::global();
  registerDrivingTypes(r);
  registerDrivingLessonTypes();
  registerFrontendTypes();
  registerGarageTypes(r);
  registerParkingTypes();
  registerRulesTypes();
}

}  // namespace game
