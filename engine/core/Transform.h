#pragma once
// The position, rotation and scale of a GameObject, local to its parent.
// World values are computed from the parent chain on demand.
//
// A transform may have one observer (the physics world watches the objects
// that carry its components and their ancestors): it hears of every change to
// the local values, of a change of parent, and of the transform's end.

#include "engine/core/Math.h"

namespace engine {

class GameObject;

class TransformObserver {
 public:
  virtual void transformChanged() = 0;
  virtual void parentChanged() = 0;
  virtual void transformDestroyed() = 0;

 protected:
  ~TransformObserver() = default;
};

class Transform {
 public:
  explicit Transform(GameObject& owner) : owner_(owner) {}
  ~Transform() {
    if (observer_) observer_->transformDestroyed();
  }
  Transform(const Transform&) = delete;
  Transform& operator=(const Transform&) = delete;

  GameObject& gameObject() const { return owner_; }

  const Vec3& localPosition() const { return localPosition_; }
  const Quat& localRotation() const { return localRotation_; }
  const Vec3& localScale() const { return localScale_; }
  void setLocalPosition(const Vec3& p) {
    localPosition_ = p;
    changed();
  }
  void setLocalRotation(const Quat& q) {
    localRotation_ = glm::normalize(q);
    changed();
  }
  void setLocalScale(const Vec3& s) {
    localScale_ = s;
    changed();
  }
  Vec3 localEulerAngles() const { return eulerFromQuat(localRotation_); }
  void setLocalEulerAngles(const Vec3& degrees) {
    localRotation_ = quatFromEuler(degrees);
    changed();
  }

  Vec3 position() const;
  Quat rotation() const;
  Vec3 lossyScale() const;
  void setPosition(const Vec3& world);
  void setRotation(const Quat& world);
  Vec3 eulerAngles() const { return eulerFromQuat(rotation()); }
  void setEulerAngles(const Vec3& degrees) { setRotation(quatFromEuler(degrees)); }

  Vec3 forward() const { return rotation() * Vec3(0, 0, 1); }
  Vec3 up() const { return rotation() * Vec3(0, 1, 0); }
  Vec3 right() const { return rotation() * Vec3(1, 0, 0); }

  void translate(const Vec3& worldDelta) { setPosition(position() + worldDelta); }
  // Rotates about the object's own axes by Euler degrees.
  void rotate(const Vec3& degrees) { setLocalRotation(localRotation_ * quatFromEuler(degrees)); }
  void rotateAround(const Vec3& point, const Vec3& axis, float degrees);
  void lookAt(const Vec3& worldTarget, const Vec3& up = Vec3(0, 1, 0));

  // Local to world for points, and back.
  Mat4 localToWorld() const;
  Vec3 transformPoint(const Vec3& local) const;
  Vec3 inverseTransformPoint(const Vec3& world) const;
  Vec3 transformDirection(const Vec3& local) const { return rotation() * local; }

  TransformObserver* observer() const { return observer_; }
  void setObserver(TransformObserver* o) { observer_ = o; }

 private:
  friend class GameObject;
  void changed() {
    if (observer_) observer_->transformChanged();
  }
  void parentChanged() {
    if (observer_) observer_->parentChanged();
  }

  GameObject& owner_;
  TransformObserver* observer_ = nullptr;
  Vec3 localPosition_{0, 0, 0};
  Quat localRotation_{1, 0, 0, 0};
  Vec3 localScale_{1, 1, 1};
};

}  // namespace engine
