#pragma once
// Rigidbody: puts an object under the physics simulation.
//
// A dynamic body is moved by the simulation: gravity, forces, contacts. After
// each step the world writes its pose to the object's transform; moving the
// transform from scene code teleports it. A kinematic body is moved by its
// transform (or movePosition/moveRotation) and pushes dynamic bodies out of its
// way without being pushed itself. Colliders on the object and its descendants
// make up the body's shape. The centre of mass is the object's origin.
//
// Scene files set the settings below before the body is enabled; code sets
// them through the setters, which the physics world sees at its next step.

#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {

namespace detail {
struct BodySlot;
}
class PhysicsWorld;
class Registry;

enum class ForceMode {
  Force,           // newtons, spread over the next step
  Acceleration,    // metres per second squared over the next step, whatever the mass
  Impulse,         // newton-seconds, at once
  VelocityChange,  // metres per second, at once, whatever the mass
};

class Rigidbody : public Component {
 public:
  // Axes the simulation may not move or turn the body along (world axes).
  enum Constraint : int {
    kFreezePositionX = 1 << 0,
    kFreezePositionY = 1 << 1,
    kFreezePositionZ = 1 << 2,
    kFreezeRotationX = 1 << 3,
    kFreezeRotationY = 1 << 4,
    kFreezeRotationZ = 1 << 5,
    kFreezePosition = kFreezePositionX | kFreezePositionY | kFreezePositionZ,
    kFreezeRotation = kFreezeRotationX | kFreezeRotationY | kFreezeRotationZ,
  };

  Rigidbody();
  ~Rigidbody() override;

  float mass() const { return mass_; }  // kilograms
  void setMass(float kg) {
    mass_ = kg;
    settingsChanged();
  }
  // Velocity lost per second: v *= 1 / (1 + drag * dt) each step.
  float drag() const { return drag_; }
  void setDrag(float d) { drag_ = d; }
  float angularDrag() const { return angularDrag_; }
  void setAngularDrag(float d) { angularDrag_ = d; }
  bool useGravity() const { return useGravity_; }
  void setUseGravity(bool on) {
    useGravity_ = on;
    settingsChanged();
  }
  int constraints() const { return constraints_; }
  void setConstraints(int freeze) {
    constraints_ = freeze;
    settingsChanged();
  }

  bool isKinematic() const { return isKinematic_; }
  // Takes effect at once; switching either way stops the body.
  void setKinematic(bool on);

  // World space; angular velocity in radians per second. A kinematic body's
  // velocity is what its last step's move amounted to; setting it does nothing.
  Vec3 velocity() const;
  void setVelocity(const Vec3& v);
  Vec3 angularVelocity() const;
  void setAngularVelocity(const Vec3& w);
  // The velocity of a world point moving with the body.
  Vec3 pointVelocity(const Vec3& worldPoint) const;

  // Forces on dynamic bodies in a world; ignored otherwise.
  void addForce(const Vec3& force, ForceMode mode = ForceMode::Force);
  void addTorque(const Vec3& torque, ForceMode mode = ForceMode::Force);
  void addForceAtPosition(const Vec3& force, const Vec3& worldPoint, ForceMode mode = ForceMode::Force);

  // The body's pose as the simulation has it.
  Vec3 position() const;
  Quat rotation() const;
  // Teleports at once: no sweep, and a kinematic body gains no velocity.
  void setPosition(const Vec3& p);
  void setRotation(const Quat& q);
  // Moves to the pose over the next step: a kinematic body sweeps there and
  // pushes what is in its way; a dynamic body is teleported.
  void movePosition(const Vec3& p);
  void moveRotation(const Quat& q);

  void onEnable() override;
  void onDisable() override;

 private:
  friend class PhysicsWorld;
  friend void registerPhysicsTypes(Registry&);
  void settingsChanged();

  float mass_ = 1.0f;
  float drag_ = 0.0f;
  float angularDrag_ = 0.05f;
  bool isKinematic_ = false;
  bool useGravity_ = true;
  int constraints_ = 0;
  Vec3 velocity_{0.0f};         // kept while the body is not in a world
  Vec3 angularVelocity_{0.0f};
  std::uint32_t id_;
  detail::BodySlot* slot_ = nullptr;  // owned by the world while registered
};

}  // namespace engine
