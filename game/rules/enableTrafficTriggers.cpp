/*
 * Suspends signal-mode scoring for the player's car and lifts the suspension after a delay,
 * through the flag shared with signalpoints.
 */
#include "game/rules/enableTrafficTriggers.h"

#include "game/rules/RuleHelpers.h"
#include "game/rules/signalpoints.h"

namespace game {

namespace {
constexpr float kReleaseDelay = 1;
}  // namespace

void enableTrafficTriggers::onTriggerEnter(engine::Collider& other) {
  if (rules::isPlayer(other)) signalpoints::once = true;
}

void enableTrafficTriggers::onTriggerExit(engine::Collider& other) {
  if (rules::isPlayer(other)) invoke(&enableTrafficTriggers::release, kReleaseDelay);
}

void enableTrafficTriggers::release() {
  signalpoints::once = false;
  // After exits at 0 s and 0.5 s, the release at 1 s drops the one due at 1.5 s.
  cancelInvoke();
}

}  // namespace game
