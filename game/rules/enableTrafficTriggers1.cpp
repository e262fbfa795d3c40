/*
 * Shows one object of a pair and hides the other; no state is kept between calls.
 */
#include "game/rules/enableTrafficTriggers1.h"

#include "game/driving/ObjectSwitch.h"

namespace game {

void enableTrafficTriggers1::enabletrigger() {
  setShown(Redlight, true);
  setShown(GreenLight, false);
}

void enableTrafficTriggers1::disabletrigger() {
  setShown(Redlight, false);
  setShown(GreenLight, true);
}

}  // namespace game
