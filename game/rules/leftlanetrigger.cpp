/*
 * Tracks in one shared flag whether the player's car is in a free-left lane.
 */
#include "game/rules/leftlanetrigger.h"

#include "game/rules/RuleHelpers.h"

namespace game {

bool leftlanetrigger::leftlane = false;

// The static flag outlives the zone object, so a start clears what an earlier scene left.
void leftlanetrigger::start() { leftlane = false; }

void leftlanetrigger::onTriggerEnter(engine::Collider& other) {
  if (rules::isPlayer(other)) leftlane = true;
}

void leftlanetrigger::onTriggerExit(engine::Collider& other) {
  if (rules::isPlayer(other)) leftlane = false;
}

}  // namespace game
