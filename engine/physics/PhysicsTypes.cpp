// The physics components' scene fields and bindable methods.

#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/core/Registry.h"

namespace engine {

// Describes the rigid body and the four collider shapes to the registry, pairing each scene field
// name with a pointer to the member that stores it.
void registerPhysicsTypes(Registry& r) {
  // The function's own address is the key, so a repeated call on the same registry returns here
  // and adds nothing twice.
  if (!r.once(registerPhysicsTypes)) return;
  // Member pointers reach the stored values without running a setter, so step() clamps drag
  // itself: -1 counts as 0 and leaves the velocity undivided.
  r.add<Rigidbody>("Rigidbody")
      .field("mass", &Rigidbody::mass_)
      .field("drag", &Rigidbody::drag_)
      .field("angularDrag", &Rigidbody::angularDrag_)
      .field("isKinematic", &Rigidbody::isKinematic_)
      .field("useGravity", &Rigidbody::useGravity_)
      .field("constraints", &Rigidbody::constraints_)
      .field("velocity", &Rigidbody::velocity_)
      .field("angularVelocity", &Rigidbody::angularVelocity_);
  // &Collider::isTrigger_ has type bool Collider::*, so the cast turns it into a member pointer of
  // the class being registered.
  r.add<BoxCollider>("BoxCollider")
      .field("isTrigger", static_cast<bool BoxCollider::*>(&Collider::isTrigger_))
      .field("center", &BoxCollider::center_)
      .field("size", &BoxCollider::size_);
  r.add<SphereCollider>("SphereCollider")
      .field("isTrigger", static_cast<bool SphereCollider::*>(&Collider::isTrigger_))
      .field("center", &SphereCollider::center_)
      .field("radius", &SphereCollider::radius_);
  r.add<CapsuleCollider>("CapsuleCollider")
      .field("isTrigger", static_cast<bool CapsuleCollider::*>(&Collider::isTrigger_))
      .field("center", &CapsuleCollider::center_)
      .field("radius", &CapsuleCollider::radius_)
      .field("height", &CapsuleCollider::height_)
      .field("direction", &CapsuleCollider::direction_);
  // The name "mesh" maps to builtinMesh_, the one field here whose name differs from its member's
  // by more than the underscore.
  r.add<MeshCollider>("MeshCollider")
      .field("isTrigger", static_cast<bool MeshCollider::*>(&Collider::isTrigger_))
      .field("vertices", &MeshCollider::vertices_)
      .field("triangles", &MeshCollider::triangles_)
      .field("uv", &MeshCollider::uv_)
      .field("mesh", &MeshCollider::builtinMesh_);
}

}  // namespace engine
