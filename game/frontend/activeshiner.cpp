/*
 * Checks the level on every enabling, not once, so progress made meanwhile counts the next time;
 * level 10 shows nothing, 11 does.
 */
#include "game/frontend/activeshiner.h"

#include "engine/core/Engine.h"
#include "engine/prefs/Prefs.h"
#include "game/shared/PrefKeys.h"

namespace game {

void activeshiner::onEnable() {
  if (engine().prefs().getInt(keys::level) <= 10) return;
  if (gameObject().childCount() == 0) {
    engine().log().error("activeshiner on " + gameObject().path() + ": no child to show");
    return;
  }
  gameObject().child(0)->setActive(true);
}

}  // namespace game
