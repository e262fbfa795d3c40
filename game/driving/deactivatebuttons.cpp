/*
 * Deactivates its own object on start in scene 3.
 */
#include "game/driving/deactivatebuttons.h"

#include "engine/core/Engine.h"

namespace game {

void deactivatebuttons::start() {
  if (engine().activeSceneBuildIndex() == 3) gameObject().setActive(false);
}

}  // namespace game
