#pragma once
// Vector maths types of the engine (glm underneath).

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace engine {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat4 = glm::mat4;

struct Color {
  float r = 1, g = 1, b = 1, a = 1;
  bool operator==(const Color&) const = default;
};

// Rotations follow the convention the scenes are authored in: +z forward, +y up,
// +x right; Euler angles in degrees, applied z, then x, then y.
Quat quatFromEuler(const Vec3& degrees);
// Euler angles in degrees, each in [0, 360).
Vec3 eulerFromQuat(const Quat& q);
// The rotation that looks along `forward` with `up` as the up direction.
Quat lookRotation(const Vec3& forward, const Vec3& up = Vec3(0, 1, 0));
Quat angleAxis(float degrees, const Vec3& axis);
float normalizeAngle(float degrees);  // to [0, 360)

}  // namespace engine
