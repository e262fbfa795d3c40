#pragma once
// What the physics world reports to game code: the contacts of a collision and
// the hits of a cast. Plain data; the simulation behind it stays in the world.

#include <limits>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

class Collider;
class GameObject;
class Rigidbody;

// Layer masks for casts: bit n selects layer n.
constexpr int kAllLayers = -1;
constexpr float kInfiniteDistance = std::numeric_limits<float>::infinity();

// Whether a cast reports trigger colliders.
enum class QueryTriggers { Collide, Ignore };

struct ContactPoint {
  Vec3 point{0.0f};        // world position, midway between the two surfaces
  Vec3 normal{0.0f};       // unit, from the other collider toward this one
  float separation = 0;    // negative while the shapes overlap
  Collider* thisCollider = nullptr;
  Collider* otherCollider = nullptr;
};

// The argument of the collision callbacks, seen from the receiving side.
struct Collision {
  Collider* collider = nullptr;        // the other collider
  GameObject* gameObject = nullptr;    // the other collider's object
  Rigidbody* rigidbody = nullptr;      // the body the other collider belongs to; null when static
  Collider* thisCollider = nullptr;    // the receiving side's collider
  std::vector<ContactPoint> contacts;  // empty on exit
  Vec3 normal{0.0f};                   // mean contact normal, from the other toward this one
  Vec3 relativeVelocity{0.0f};         // the other side's velocity minus this side's, before the step
};

struct RaycastHit {
  Collider* collider = nullptr;
  GameObject* gameObject = nullptr;  // the collider's object
  Rigidbody* rigidbody = nullptr;    // the body the collider belongs to; null when static
  Vec3 point{0.0f};
  Vec3 normal{0.0f};                 // unit, facing the cast
  float distance = 0;                // along the cast direction, from its origin
  Vec2 textureCoord{0.0f};           // mesh colliders: interpolated from the hit triangle; else (0, 0)
  int triangleIndex = -1;            // mesh colliders: the hit triangle; else -1
};

}  // namespace engine
