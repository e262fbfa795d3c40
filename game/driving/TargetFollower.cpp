/*
 * Eases a rig toward a target each frame; next and prev change only the car number, and setTarget
 * must follow to apply it.
 */
#include "game/driving/TargetFollower.h"

#include <array>

#include "engine/core/Engine.h"
#include "game/shared/MathUtil.h"

namespace game {

namespace {
constexpr int kCars = 5;
constexpr std::array<const char*, kCars> kCarNames{"BMW", "Toyo86", "Camry", "Hatchback", "MayBach"};
}  // namespace

void TargetFollower::next() {
  if (++carnum > kCars) carnum = 1;
}

void TargetFollower::prev() {
  if (--carnum < 1) carnum = kCars;
}

void TargetFollower::setTarget() {
  if (carnum < 1 || carnum > kCars) return;
  // If no object has that name, the current target stays.
  if (engine::GameObject* car = engine().find(kCarNames[static_cast<size_t>(carnum - 1)])) target = car;
}

void TargetFollower::lateUpdate() {
  if (findOwnTarget && !target)
    if (engine::GameObject* crossing = engine().findWithTag("Peoplecross")) target = crossing;
  engine::GameObject* t = target.get();
  if (!t) return;
  const float dt = engine().time().deltaTime();
  transform().setPosition(lerp(transform().position(), t->transform().position(), dt * moveSpeed));
  // On a long frame the clamp stops the turn at the target's heading, since slerp would go past it
  // for factors above 1.
  transform().setRotation(glm::slerp(transform().rotation(), t->transform().rotation(), clamp01(dt * turnSpeed)));
}

}  // namespace game
