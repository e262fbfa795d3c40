/*
 * Passes the player's car entering this trigger to Stopsgin through a static flag.
 */
#include "game/rules/CHECKSTOPLINE.h"

#include "game/rules/RuleHelpers.h"
#include "game/rules/Stopsgin.h"

namespace game {

void CHECKSTOPLINE::onTriggerEnter(engine::Collider& other) {
  if (rules::isPlayer(other)) Stopsgin::checkbool = true;
}

}  // namespace game
