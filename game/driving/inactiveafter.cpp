/*
 * Drops any hide still pending, then queues a new one with a fixed delay.
 */
#include "game/driving/inactiveafter.h"

#include "engine/core/GameObject.h"

namespace game {

void inactiveafter::onEnable() {
  cancelInvoke(&inactiveafter::deactivate);
  invoke(&inactiveafter::deactivate, 1.5f);
}

void inactiveafter::deactivate() { gameObject().setActive(false); }

}  // namespace game
