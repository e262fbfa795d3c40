/*
 * Loads additively, so the scenes already loaded stay in place.
 */
#include "game/frontend/loadscene.h"

#include "engine/core/Engine.h"

namespace game {

void loadscene::start() { engine().loadSceneAdditive(scenename); }

}  // namespace game
