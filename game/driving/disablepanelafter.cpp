/*
 * Hides its object 1 s after each enabling, cancelling any older pending call first.
 */
#include "game/driving/disablepanelafter.h"

#include "engine/core/GameObject.h"

namespace game {

void disablepanelafter::onEnable() {
  cancelInvoke(&disablepanelafter::deactivate);
  invoke(&disablepanelafter::deactivate, 1);
}

void disablepanelafter::deactivate() { gameObject().setActive(false); }

}  // namespace game
