/*
 * Defines the shared waypoint count, which starts at zero.
 */
#include "game/parking/ArrowDirection.h"

namespace game {

int ArrowDirection::totalwaypoint = 0;

}  // namespace game
