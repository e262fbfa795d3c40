/*
 * Turns a transform's local values into world values and back by walking up the parents on each
 * call, with no cached result to refresh when an ancestor moves. The world setters undo the
 * parent's part and store a local value. They then call changed(), so the observer is told after
 * the new value is in place.
 */
#include "engine/core/Transform.h"

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/GameObject.h"

namespace engine {

namespace {
const Transform* parentOf(const Transform& t) {
  GameObject* p = t.gameObject().parent();
  return p ? &p->transform() : nullptr;
}
}  // namespace

Mat4 Transform::localToWorld() const {
  // Applied right to left: scale, rotation, translation. With scale 2, no rotation and position
  // (5, 0, 0), local point (1, 0, 0) lands at (7, 0, 0).
  Mat4 local = glm::translate(Mat4(1.0f), localPosition_) * glm::mat4_cast(localRotation_) *
               glm::scale(Mat4(1.0f), localScale_);
  const Transform* p = parentOf(*this);
  return p ? p->localToWorld() * local : local;
}

Vec3 Transform::position() const {
  const Transform* p = parentOf(*this);
  return p ? p->transformPoint(localPosition_) : localPosition_;
}

Quat Transform::rotation() const {
  const Transform* p = parentOf(*this);
  return p ? glm::normalize(p->rotation() * localRotation_) : localRotation_;
}

Vec3 Transform::lossyScale() const {
  const Transform* p = parentOf(*this);
  return p ? p->lossyScale() * localScale_ : localScale_;
}

void Transform::setPosition(const Vec3& world) {
  const Transform* p = parentOf(*this);
  localPosition_ = p ? p->inverseTransformPoint(world) : world;
  changed();
}

void Transform::setRotation(const Quat& world) {
  const Transform* p = parentOf(*this);
  localRotation_ = glm::normalize(p ? glm::inverse(p->rotation()) * world : world);
  changed();
}

Vec3 Transform::transformPoint(const Vec3& local) const { return Vec3(localToWorld() * Vec4(local, 1.0f)); }

Vec3 Transform::inverseTransformPoint(const Vec3& world) const {
  return Vec3(glm::inverse(localToWorld()) * Vec4(world, 1.0f));
}

void Transform::rotateAround(const Vec3& point, const Vec3& axis, float degrees) {
  Quat q = angleAxis(degrees, axis);
  setPosition(point + q * (position() - point));
  // q stands on the left to turn about a world axis; this is a second notice to the observer.
  setRotation(q * rotation());
}

void Transform::lookAt(const Vec3& worldTarget, const Vec3& up) {
  Vec3 dir = worldTarget - position();
  // Within about 1e-6 units there is no usable direction, so the rotation stays as it is.
  if (glm::dot(dir, dir) < 1e-12f) return;
  setRotation(lookRotation(dir, up));
}

}  // namespace engine
