#include "game/GameTypes.h"

#include "engine/scene_io/Registry.h"
#include "game/driving/Driving.h"

namespace game {

void registerGameTypes() {
  engine::Registry& r = engine::Registry::global();
  registerDrivingTypes(r);
}

}  // namespace game
