#pragma once
// The game's static state, all of it: the level and mode state
// (game/shared/LevelState.h) and the statics each subsystem keeps for itself
// (instances, rule-zone flags, the goal zone's bay corners, the car camera's
// view flag, the advertising statics) and the vehicle package's settings.

namespace game {

// Everything back to its start value, as on a fresh launch (a session; tests).
void resetStatics();

}  // namespace game
