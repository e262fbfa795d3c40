#pragma once
// The parking guide's arrow. For now only its shared count of the guide
// waypoints still ahead (`totalwaypoint`, in game/shared/LevelState.h): the
// live guide link or spot writes it every frame, and the goal zone sets it to
// 0 when the car arrives. While it is above 0 the arrow looks its target up by
// the tag "waypoint".

#include "engine/core/Component.h"
#include "game/shared/LevelState.h"

namespace game {

class ArrowDirection : public engine::Component, public shared::ArrowDirection {};

}  // namespace game
