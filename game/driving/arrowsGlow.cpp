/*
 * Runs a looping light chase over pairs of objects from a frame timer, and ends it by destroying
 * its own object when the player leaves the trigger.
 */
#include "game/driving/arrowsGlow.h"

#include "engine/core/Engine.h"
#include "engine/physics/Collider.h"
#include "game/driving/ObjectSwitch.h"

namespace game {

void arrowsGlow::phase(int restOn, int litOff, int restOff, int litOn) {
  setShownAt(array, restOn, true);
  setShownAt(array, litOff, false);
  setShownAt(array, restOff, false);
  setShownAt(array, litOn, true);
}

void arrowsGlow::update() {
  timer += engine().time().deltaTime();
  // The overshoot is dropped: 0.99 plus a frame of 0.03 restarts at 0, not at 0.02.
  if (timer > 1) timer = 0;
  const float t = timer;
  if (t < 0.2f)
    phase(8, 9, 0, 1);
  else if (t > 0.2f && t <= 0.4f)
    phase(0, 1, 2, 3);
  else if (t > 0.4f && t <= 0.6f)
    phase(2, 3, 4, 5);
  else if (t > 0.6f && t <= 0.8f)
    phase(4, 5, 6, 7);
  else if (t > 0.8f && t <= 1)
    phase(6, 7, 8, 9);
}

void arrowsGlow::onTriggerExit(engine::Collider& other) {
  if (!other.gameObject().compareTag("Player")) return;
  if (ifjustoff) setShown(newarrow, true);
  engine().destroy(&gameObject());
}

}  // namespace game
