#include "game/rules/Giveway.h"

#include "game/rules/RuleHelpers.h"

namespace game {

bool Giveway::checkbool = false;

namespace {
constexpr int kPoints = 30;
constexpr float kLimitKmh = 50;
constexpr float kLife = 0.3f;  // seconds after an entry
}  // namespace

void Giveway::start() { checkbool = false; }

void Giveway::update() {
  if (!checkbool) return;
  rules::addScore(-kPoints);
  checkbool = false;
  // A zone kept only for its line's charge has had it: it goes, and the line with it.
  if (retired_) {
    setShown(checkline, false);
    engine().destroy(&gameObject());
  }
}

void Giveway::onTriggerEnter(engine::Collider& other) {
  if (retired_ || newgiveway || !rules::isPlayer(other)) return;
  const engine::VehicleController* car = rules::carOf(other);
  if (!car) return;
  const float speed = car->speedKmh();
  if (speed > kLimitKmh) {
    setShown(giveway, true);
    setShown(checkline, true);
  } else if (speed < kLimitKmh) {
    setShown(gaveway, true);
    setShown(checkline, false);
    rules::addScore(kPoints);
  }
  invoke(&Giveway::expire, kLife);
}

void Giveway::expire() { rules::expireUnlessArmed(*this, checkline, retired_); }

}  // namespace game
