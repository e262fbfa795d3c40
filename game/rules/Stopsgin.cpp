/*
 * Scores the player's car while it stays in the zone and, apart from that, charges a crossed check
 * line. onTriggerStay() gives the verdicts, with `once` letting points through a single time, and
 * the first of them starts the countdown to expire(). update() handles the line's charge by
 * consuming the static `checkbool`, so one crossing is paid by one zone even when several are
 * live.
 */
#include "game/rules/Stopsgin.h"

#include "game/rules/RuleHelpers.h"

namespace game {

bool Stopsgin::checkbool = false;

namespace {
constexpr int kStopPoints = 30;
constexpr int kSignalPoints = 50;
constexpr float kLife = 3;  // seconds from the first verdict
}  // namespace

void Stopsgin::start() { checkbool = false; }

void Stopsgin::update() {
  if (!checkbool) return;
  rules::addScore(-kStopPoints);
  setShown(stoppointMins, true);
  checkbool = false;
  // A zone kept only for its line's charge has had it: it goes, and the line with it.
  if (retired_) {
    setShown(checkline, false);
    engine().destroy(&gameObject());
  }
}

void Stopsgin::onTriggerStay(engine::Collider& other) {
  if (retired_ || !rules::isPlayer(other)) return;
  const engine::VehicleController* car = rules::carOf(other);
  if (!car) return;
  const float brake = car->brakeInput;
  const float speed = car->speedKmh();
  const bool forward = car->direction() >= 1;

  if (!newgiveway) {
    if (brake == 0 && speed > 0) {
      if (!enablenext) setShown(checkline, true);
      endIn3s();
    } else if (brake > 0 && forward) {
      setShown(Stoppointsplus, true);
      enablenext = true;
      setShown(checkline, false);
      if (once) {
        rules::addScore(kStopPoints);
        once = false;
      }
      // Reached on every braking step, also after the points are spent; endIn3s() ignores the
      // repeats.
      endIn3s();
    }
    return;
  }
  if (red) {
    setShown(stoppointMins, true);
    if (once) {
      rules::addScore(-kSignalPoints);
      once = false;
    }
    endIn3s();
  } else if (green && brake > 0 && forward) {
    setShown(Stoppointsplus, true);
    if (once) {
      rules::addScore(kSignalPoints);
      once = false;
      endIn3s();
    }
  }
}

void Stopsgin::endIn3s() {
  // Verdicts repeat on each physics step, so without this latch every step would queue another
  // expire().
  if (ending_) return;
  ending_ = true;
  invoke(&Stopsgin::expire, kLife);
}

void Stopsgin::expire() { rules::expireUnlessArmed(*this, checkline, retired_); }

}  // namespace game
