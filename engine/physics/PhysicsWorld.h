#pragma once
// The physics world: one per engine, a subsystem that steps the simulation in
// the fixed phase of the frame and reports triggers and collisions.
//
// Each fixed step: the transforms of kinematic bodies, of static colliders
// and of teleported dynamic bodies go into the simulation; it advances by
// exactly one fixed step; dynamic bodies' poses go back to their transforms;
// then the overlapping collider pairs are compared with the previous step's.
//
// Events. A pair overlaps when the shapes touch exactly (trigger pairs) or come
// within 1 cm (collision pairs, so that resting contact does not flicker). It
// raises events only if at least one side belongs to a body (kinematic counts)
// and their layers collide: trigger events when either side is a trigger,
// collision events otherwise. "Enter" comes on the first step a pair overlaps,
// "stay" on every step while it does, "exit" on the first step it does not.
// Events go, after the step, to the live components of both colliders' objects,
// and to each side's body object when that is another object; pairs in order
// of collider id (creation order), the lower id's side first. A collider that
// is disabled, deactivated or destroyed (asked to be, too) leaves its pairs
// without an exit and enters again if it comes back; an object destroyed
// during a callback gets no further callbacks.
//
// Casts see the world as of the last step plus the transforms scene code has
// moved since: every cast brings up to date the colliders and bodies whose
// transforms (or an ancestor's) changed, or whose settings were set, since the
// last sync; nothing else is looked at.

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/physics/Collision.h"

namespace engine {

class Collider;
class Registry;
class Rigidbody;

class PhysicsWorld : public Subsystem {
 public:
  // Takes in the live colliders and bodies the engine has already.
  explicit PhysicsWorld(Engine& engine);
  ~PhysicsWorld() override;
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  // The world of the engine that exists now; throws MissingReference when
  // there is no engine or it has no world.
  static PhysicsWorld& current();
  // The engine's world, added to it when it has none.
  static PhysicsWorld& install(Engine& engine);

  Engine& engine() const;

  Vec3 gravity() const;  // (0, -9.81, 0) unless set
  void setGravity(const Vec3& g);

  // Layers 0..31 (GameObject::layer). Pairs of ignored layers neither collide
  // nor raise events; casts are filtered by their own masks instead.
  void ignoreLayerCollision(int layerA, int layerB, bool ignore = true);
  bool getIgnoreLayerCollision(int layerA, int layerB) const;

  // The first hit along the ray, or none. `direction` need not be unit length;
  // an unbounded cast reaches 10 km.
  std::optional<RaycastHit> raycast(const Vec3& origin, const Vec3& direction,
                                    float maxDistance = kInfiniteDistance, int layerMask = kAllLayers,
                                    QueryTriggers triggers = QueryTriggers::Collide);
  // Every collider along the ray, once each (its nearest hit), nearest first.
  std::vector<RaycastHit> raycastAll(const Vec3& origin, const Vec3& direction,
                                     float maxDistance = kInfiniteDistance, int layerMask = kAllLayers,
                                     QueryTriggers triggers = QueryTriggers::Collide);
  std::optional<RaycastHit> linecast(const Vec3& from, const Vec3& to, int layerMask = kAllLayers,
                                     QueryTriggers triggers = QueryTriggers::Collide);
  // The first collider a sphere moving along the ray touches; `point` is the
  // touching point, `distance` how far the sphere's centre travelled.
  std::optional<RaycastHit> sphereCast(const Vec3& origin, float radius, const Vec3& direction,
                                       float maxDistance = kInfiniteDistance, int layerMask = kAllLayers,
                                       QueryTriggers triggers = QueryTriggers::Collide);

  // Brings colliders and bodies up to date with components and transforms.
  // Steps and casts do it themselves.
  void syncTransforms();

  void fixedStep() override;

  // Registered components, for tools and tests.
  int bodyCount() const;
  int colliderCount() const;

  struct Impl;  // the simulation; opaque outside the world's own sources

 private:
  friend class Collider;
  friend class Rigidbody;
  // The next id in creation order from the current engine's world; 0 when
  // there is none (the world numbers the component when it takes it in).
  static std::uint32_t takeId(bool body);
  std::unique_ptr<Impl> impl_;
};

// Registers the physics components and their fields. Safe to call again.
void registerPhysicsTypes(Registry& registry);

}  // namespace engine
