/*
 * Drops any hide still pending before queuing the next, so showings never stack.
 */
#include "game/driving/hideafter.h"

#include "engine/core/GameObject.h"

namespace game {

void hideafter::onEnable() {
  cancelInvoke(&hideafter::deactivate);
  invoke(&hideafter::deactivate, time);
}

void hideafter::deactivate() { gameObject().setActive(false); }

}  // namespace game
