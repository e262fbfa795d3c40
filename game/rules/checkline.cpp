/*
 * Passes a crossing by the player's car on to the give-way zones through one shared flag.
 */
#include "game/rules/checkline.h"

#include "game/rules/Giveway.h"
#include "game/rules/RuleHelpers.h"

namespace game {

void checkline::onTriggerEnter(engine::Collider& other) {
  if (rules::isPlayer(other)) Giveway::checkbool = true;
}

}  // namespace game
