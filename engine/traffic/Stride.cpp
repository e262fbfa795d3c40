/*
 * Poses a figure purely from its follower's walked distance, so it keeps no clock or phase of its
 * own; without a follower the limbs are left untouched.
 */
#include "engine/traffic/Stride.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/traffic/WaypointFollower.h"

namespace engine {

void StrideAnimator::lateUpdate() {
  const WaypointFollower* f = follower.get();
  if (!f) f = getComponent<WaypointFollower>();
  if (!f) return;
  const float d = f->walked;
  // With the defaults, 0.35 m walked is a quarter of the 1.4 m stride, so a is the full 25
  // degrees; a zero stride gives 0 instead of a division by zero.
  const float a = stride > 0 ? std::sin(d / stride * 6.2831853f) * swing : 0.0f;
  for (size_t i = 0; i < legs.size(); ++i)
    if (GameObject* o = legs[i].get()) o->transform().setLocalRotation(quatFromEuler(Vec3(i % 2 ? -a : a, 0, 0)));
  for (size_t i = 0; i < arms.size(); ++i)
    if (GameObject* o = arms[i].get()) o->transform().setLocalRotation(quatFromEuler(Vec3(i % 2 ? a : -a, 0, 0)));
  if (spinRadius > 0) {
    const float turn = std::fmod(d / spinRadius * 57.29578f, 360.0f);
    for (const auto& s : spinners)
      if (GameObject* o = s.get()) o->transform().setLocalRotation(quatFromEuler(Vec3(turn, 0, 0)));
  }
}

}  // namespace engine
