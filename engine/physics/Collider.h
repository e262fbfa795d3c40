#pragma once
// Colliders: the shapes objects collide with and casts hit.
//
// A collider on an object that has a Rigidbody, or on any descendant of one,
// belongs to the nearest such body and moves with it; a collider with no body
// above it is static and follows its transform when scene code moves it. The
// object's world scale applies to the shape. A trigger collider does not push
// anything; it reports overlaps through onTriggerEnter/Stay/Exit.
//
// Scene files set the fields below before the collider is enabled; code sets
// them through the setters, which tell the physics world, so the next step or
// cast sees the change.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {

namespace detail {
struct ColliderSlot;
}
class PhysicsWorld;
class Registry;
class Rigidbody;

// An axis-aligned box in world space.
struct Bounds {
  Vec3 center{0.0f};
  Vec3 extents{0.0f};  // half the size

  Vec3 min() const { return center - extents; }
  Vec3 max() const { return center + extents; }
  Vec3 size() const { return extents * 2.0f; }
  bool contains(const Vec3& p) const {
    const Vec3 d = glm::abs(p - center);
    return d.x <= extents.x && d.y <= extents.y && d.z <= extents.z;
  }
  bool intersects(const Bounds& o) const {
    const Vec3 d = glm::abs(o.center - center), r = extents + o.extents;
    return d.x <= r.x && d.y <= r.y && d.z <= r.z;
  }
};

class Collider : public Component {
 public:
  enum class Shape : std::uint8_t { Box, Sphere, Capsule, Mesh };

  ~Collider() override;

  bool isTrigger() const { return isTrigger_; }
  void setTrigger(bool on) {
    isTrigger_ = on;
    changed();
  }
  // The body this collider belongs to: the nearest enabled Rigidbody on the
  // object or above it. Null for a static collider.
  Rigidbody* attachedRigidbody() const;
  // The world-space box around the shape as the physics world sees it; empty,
  // at the object's position, while the collider is not in a world.
  Bounds bounds() const;
  // Stable for the collider's life and increasing in creation order: events
  // are delivered in this order.
  std::uint32_t id() const { return id_; }
  Shape shape() const { return shape_; }

  void onEnable() override;
  void onDisable() override;

 protected:
  explicit Collider(Shape shape);
  // A field the shape is built from was set.
  void changed();

 private:
  friend class PhysicsWorld;
  friend void registerPhysicsTypes(Registry&);

  Shape shape_;
  bool isTrigger_ = false;
  std::uint32_t id_;
  detail::ColliderSlot* slot_ = nullptr;  // owned by the world while registered
};

class BoxCollider : public Collider {
 public:
  BoxCollider() : Collider(Shape::Box) {}
  const Vec3& center() const { return center_; }
  void setCenter(const Vec3& c) { center_ = c; changed(); }
  const Vec3& size() const { return size_; }
  void setSize(const Vec3& s) { size_ = s; changed(); }

 private:
  friend void registerPhysicsTypes(Registry&);
  Vec3 center_{0.0f};
  Vec3 size_{1.0f};
};

class SphereCollider : public Collider {
 public:
  SphereCollider() : Collider(Shape::Sphere) {}
  const Vec3& center() const { return center_; }
  void setCenter(const Vec3& c) { center_ = c; changed(); }
  float radius() const { return radius_; }
  void setRadius(float r) { radius_ = r; changed(); }

 private:
  friend void registerPhysicsTypes(Registry&);
  Vec3 center_{0.0f};
  float radius_ = 0.5f;
};

// A cylinder with round ends along one local axis; `height` includes the ends.
class CapsuleCollider : public Collider {
 public:
  enum Direction : int { kX = 0, kY = 1, kZ = 2 };

  CapsuleCollider() : Collider(Shape::Capsule) {}
  const Vec3& center() const { return center_; }
  void setCenter(const Vec3& c) { center_ = c; changed(); }
  float radius() const { return radius_; }
  void setRadius(float r) { radius_ = r; changed(); }
  float height() const { return height_; }
  void setHeight(float h) { height_ = h; changed(); }
  int direction() const { return direction_; }
  void setDirection(int axis) { direction_ = axis; changed(); }

 private:
  friend void registerPhysicsTypes(Registry&);
  Vec3 center_{0.0f};
  float radius_ = 0.5f;
  float height_ = 2.0f;
  int direction_ = kY;
};

// A triangle mesh in the object's local space: three vertex indices per
// triangle, and one texture coordinate per vertex (optional).
struct CollisionMesh {
  std::vector<Vec3> vertices;
  std::vector<int> triangles;
  std::vector<Vec2> uv;

  // 1 x 1 in the local XZ plane, centred, facing +y; uv (0, 0) at (-0.5, 0, -0.5)
  // and (1, 1) at (0.5, 0, 0.5).
  static CollisionMesh unitQuad();
};

// Static and trigger meshes collide as their triangles and report the texture
// coordinates of cast hits. A mesh that belongs to a body collides as the
// convex hull of its vertices.
class MeshCollider : public Collider {
 public:
  MeshCollider() : Collider(Shape::Mesh) {}
  explicit MeshCollider(CollisionMesh mesh) : MeshCollider() { setMesh(std::move(mesh)); }

  void setMesh(CollisionMesh mesh);
  // The triangles and texture coordinates of a mesh the renderers draw
  // ("CarBody", "Quad", ...; engine/render/Meshes), so a collider matches
  // what is seen. False (and nothing changes) for an unknown name. Scenes
  // write it as the field "mesh", taken when the collider is enabled.
  bool setBuiltinMesh(const std::string& name);
  const std::string& builtinMesh() const { return builtinMesh_; }
  const std::vector<Vec3>& vertices() const { return vertices_; }
  const std::vector<int>& triangles() const { return triangles_; }
  const std::vector<Vec2>& uv() const { return uv_; }
  // Changes with every setMesh.
  std::uint32_t meshVersion() const { return version_; }

 private:
  friend void registerPhysicsTypes(Registry&);
  std::vector<Vec3> vertices_;
  std::vector<int> triangles_;
  std::vector<Vec2> uv_;
  std::uint32_t version_ = 0;
  std::string builtinMesh_;

 public:
  void onEnable() override;
};

}  // namespace engine
