#pragma once
// The twin of enableTrafficTriggers1, for a second light of a junction: the
// same switch under its own name.

#include "game/rules/enableTrafficTriggers1.h"

namespace game {

class enableTrafficTriggers2 : public enableTrafficTriggers1 {};

}  // namespace game
