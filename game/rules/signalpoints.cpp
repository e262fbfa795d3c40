/*
 * Judges the player's car on physics steps inside the zone, by light or by stop line, and charges
 * check-line crossings once per frame from a shared flag.
 */
#include "game/rules/signalpoints.h"

#include "game/rules/RuleHelpers.h"
#include "game/rules/leftlanetrigger.h"

namespace game {

bool signalpoints::checkbool = false;
bool signalpoints::once = false;

namespace {
constexpr int kPoints = 50;
}  // namespace

void signalpoints::start() {
  checkbool = false;
  once = false;
}

void signalpoints::update() {
  if (!checkbool || leftlanetrigger::leftlane) return;
  rules::addScore(-kPoints);
  setShown(stoppointMins, true);
  // The first zone to see the flag spends it, so three live zones charge 50 in total, not 150.
  checkbool = false;
}

void signalpoints::onTriggerStay(engine::Collider& other) {
  if (!rules::isPlayer(other)) return;
  if (newgiveway) {
    if (red && !once) {
      // In a free-left lane `once` stays clear, so a car that leaves the lane but not the red zone
      // is charged on the next physics step.
      if (!leftlanetrigger::leftlane) {
        setShown(stoppointMins, true);
        rules::addScore(-kPoints);
        once = true;
      }
    } else if (green && !once && !leftlanetrigger::leftlane) {
      setShown(Stoppointsplus, true);
      rules::addScore(kPoints);
      once = true;
    }
    return;
  }
  const engine::VehicleController* car = rules::carOf(other);
  if (!car) return;
  const float brake = car->brakeInput;
  if (brake == 0 && car->speedKmh() > 0) {
    if (!enablenext) setShown(checkline, true);
  } else if (brake > 0 && car->direction() >= 1 && !stoponce) {
    setShown(Stoppointsplus, true);
    enablenext = true;
    setShown(checkline, false);
    rules::addScore(kPoints);
    stoponce = true;
  }
}

}  // namespace game
