#pragma once
// State that lives in static fields across scene loads: the level and mode
// state, the level managers' instances and the goal zone's bay corners.

namespace game {

// Everything back to its start value, as on a fresh launch (tests).
void resetStatics();

}  // namespace game
