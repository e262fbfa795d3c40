/*
 * Converts between Euler angles in degrees, quaternions and look directions. eulerFromQuat undoes
 * the y, x, z product that quatFromEuler builds, so the two must change together.
 */
#include "engine/core/Math.h"

#include <cmath>

namespace engine {

namespace {
constexpr float kDeg = 3.14159265358979323846f / 180.0f;
}

float normalizeAngle(float degrees) {
  float a = std::fmod(degrees, 360.0f);
  if (a < 0) a += 360.0f;
  // A tiny negative remainder such as -1e-9 rounds to exactly 360 when 360 is added, and must
  // become 0.
  if (a >= 360.0f) a -= 360.0f;
  return a;
}

Quat angleAxis(float degrees, const Vec3& axis) { return glm::angleAxis(degrees * kDeg, glm::normalize(axis)); }

Quat quatFromEuler(const Vec3& d) {
  return angleAxis(d.y, {0, 1, 0}) * angleAxis(d.x, {1, 0, 0}) * angleAxis(d.z, {0, 0, 1});
}

Vec3 eulerFromQuat(const Quat& q) {
  // R = Ry * Rx * Rz; m[col][row] in glm.
  glm::mat3 m = glm::mat3_cast(glm::normalize(q));
  float m12 = m[2][1], m02 = m[2][0], m22 = m[2][2], m10 = m[0][1], m11 = m[1][1], m20 = m[0][2], m00 = m[0][0];
  float x, y, z;
  if (std::fabs(m12) < 0.99999f) {
    x = std::asin(-m12);
    y = std::atan2(m02, m22);
    z = std::atan2(m10, m11);
  } else {
    // With x at plus or minus 90 degrees, y and z turn about the same axis, so z is set to 0 and y
    // takes the whole turn.
    x = m12 < 0 ? 3.14159265f / 2 : -3.14159265f / 2;
    y = std::atan2(-m20, m00);
    z = 0;
  }
  return {normalizeAngle(x / kDeg), normalizeAngle(y / kDeg), normalizeAngle(z / kDeg)};
}

Quat lookRotation(const Vec3& forward, const Vec3& up) {
  if (glm::dot(forward, forward) < 1e-12f) return Quat(1, 0, 0, 0);
  Vec3 f = glm::normalize(forward);
  Vec3 r = glm::cross(up, f);
  if (glm::dot(r, r) < 1e-12f) r = glm::cross(Vec3(0, 0, 1), f);  // looking straight up or down
  // Reached when forward and up both lie along z, where both cross products vanish.
  if (glm::dot(r, r) < 1e-12f) r = Vec3(1, 0, 0);
  r = glm::normalize(r);
  Vec3 u = glm::cross(f, r);
  return glm::normalize(glm::quat_cast(glm::mat3(r, u, f)));
}

}  // namespace engine
