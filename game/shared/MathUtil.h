#pragma once
// Interpolation helpers of the camera and follow components. Factors are
// clamped to 0..1, so a long frame never overshoots.

#include <algorithm>
#include <cmath>

#include "engine/core/Math.h"

namespace game {

inline float clamp01(float t) { return std::clamp(t, 0.0f, 1.0f); }

inline float lerp(float a, float b, float t) { return a + (b - a) * clamp01(t); }

inline engine::Vec3 lerp(const engine::Vec3& a, const engine::Vec3& b, float t) { return a + (b - a) * clamp01(t); }

// From a toward b the shorter way round the circle (degrees).
inline float lerpAngle(float a, float b, float t) {
  float d = std::fmod(b - a, 360.0f);
  if (d < 0) d += 360.0f;
  if (d > 180.0f) d -= 360.0f;
  return a + d * clamp01(t);
}

// From a toward b by at most maxStep, never past b.
inline engine::Vec3 moveTowards(const engine::Vec3& a, const engine::Vec3& b, float maxStep) {
  const engine::Vec3 d = b - a;
  const float len = glm::length(d);
  if (len <= maxStep || len == 0.0f) return b;
  return a + d / len * maxStep;
}

}  // namespace game
