/*
 * Sets a static flag for signalpoints when the player's car enters; no score changes here.
 */
#include "game/rules/CHECKSTOPLINE1.h"

#include "game/rules/RuleHelpers.h"
#include "game/rules/signalpoints.h"

namespace game {

void CHECKSTOPLINE1::onTriggerEnter(engine::Collider& other) {
  if (rules::isPlayer(other)) signalpoints::checkbool = true;
}

}  // namespace game
