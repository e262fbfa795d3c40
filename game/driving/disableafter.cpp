/*
 * Queues one call on start that deactivates its own object.
 */
#include "game/driving/disableafter.h"

#include "engine/core/GameObject.h"

namespace game {

void disableafter::start() { invoke(&disableafter::deactivate, 2); }

void disableafter::deactivate() { gameObject().setActive(false); }

}  // namespace game
