/*
 * Each call sets both objects of the pair, so the result does not depend on what was shown before.
 */
#include "game/rules/enableTrafficTriggers2.h"

#include "game/driving/ObjectSwitch.h"

namespace game {

void enableTrafficTriggers2::enabletrigger() {
  setShown(Redlight, true);
  setShown(GreenLight, false);
}

void enableTrafficTriggers2::disabletrigger() {
  setShown(Redlight, false);
  setShown(GreenLight, true);
}

}  // namespace game
