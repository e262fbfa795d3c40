/*
 * Steps a row of panels as a chain of delayed calls: a button or animation event starts one
 * panel's closing animation, and a timer then runs the method that swaps the panels.
 */
#include "game/driving/animatorevent.h"

#include "game/driving/ObjectSwitch.h"

namespace game {

namespace {
constexpr float kWelcomeDelay = 0.7f;
constexpr float kPanelDelay = 0.8f;
}  // namespace

void animatorevent::reverse(long long animIndex, void (animatorevent::*then)()) {
  // The swap is queued even when the animator is missing, so the chain goes on.
  if (engine::Animator* a = element(anim, animIndex)) a->setInteger("reverse", 1);
  invoke(then, kPanelDelay);
}

// Hides first and shows last, so an index given in both places ends up shown.
void animatorevent::panelsOnly(std::initializer_list<long long> hide, long long show) {
  for (long long i : hide) setShownAt(panels, i, false);
  setShownAt(panels, show, true);
}

void animatorevent::welcomanim() {
  if (engine::Animator* a = element(anim, 0)) a->setEnabled(true);
  invoke(&animatorevent::welcome, kWelcomeDelay);
}

void animatorevent::welcome() { panelsOnly({0}, 1); }
void animatorevent::next() { reverse(1, &animatorevent::engine); }
void animatorevent::engine() { panelsOnly({0, 1}, 2); }
void animatorevent::next1() { reverse(2, &animatorevent::belt); }
void animatorevent::belt() { panelsOnly({0, 1, 2}, 3); }
void animatorevent::next2() { reverse(3, &animatorevent::blinker); }
void animatorevent::finishtut() { next2(); }
void animatorevent::blinker() { panelsOnly({3, 0, 1, 2}, 4); }

void animators::two_anim() {
  if (engine::Animator* a = two.get()) a->setEnabled(true);
}

}  // namespace game
