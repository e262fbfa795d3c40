/*
 * Shows one lesson object at creation and hides none, so the others keep their state.
 */
#include "game/driving/levelcheck.h"

#include "game/driving/ObjectSwitch.h"
#include "game/shared/LevelState.h"

namespace game {

void levelcheck::awake() {
  levelnum = shared::Levelselection::levelnum;
  if (levelnum >= 0 && levelnum <= 4) setShownAt(leveobject, levelnum, true);
}

}  // namespace game
