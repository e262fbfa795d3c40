/*
 * Moves the walkthrough on by itself: writing 3 makes the check for 2 fail afterwards, so the time
 * scale is reset once per arrival at 2.
 */
#include "game/driving/OnScreenControl.h"

#include "engine/core/Engine.h"
#include "engine/prefs/Prefs.h"
#include "game/shared/PrefKeys.h"

namespace game {

void OnScreenControl::beforeInput() {
  if (gameObject().name() != "Steering Wheel" || pressed) return;
  engine::Prefs& prefs = engine().prefs();
  if (prefs.getInt(keys::HTD, 0) != 2) return;
  prefs.setInt(keys::HTD, 3);
  engine().time().setTimeScale(1);
}

}  // namespace game
