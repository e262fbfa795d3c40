#include "game/driving/disablepanelafter.h"

#include "engine/core/GameObject.h"

namespace game {

void disablepanelafter::onEnable() {
  cancelInvoke("deactivate");
  invoke("deactivate", 1);
}

void disablepanelafter::deactivate() { gameObject().setActive(false); }

}  // namespace game
