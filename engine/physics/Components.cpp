// The physics components' plain parts: ids and meshes (their scene fields are in PhysicsTypes.cpp).
// What touches the simulation is in the world's own sources (PhysicsWorldImpl.h).

#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

namespace engine {

Collider::Collider(Shape shape) : shape_(shape), id_(PhysicsWorld::takeId(false)) {}

Rigidbody::Rigidbody() : id_(PhysicsWorld::takeId(true)) {}

CollisionMesh CollisionMesh::unitQuad() {
  CollisionMesh m;
  m.vertices = {{-0.5f, 0, -0.5f}, {0.5f, 0, -0.5f}, {0.5f, 0, 0.5f}, {-0.5f, 0, 0.5f}};
  m.uv = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  m.triangles = {0, 3, 2, 0, 2, 1};  // counter-clockwise seen from +y
  return m;
}

void MeshCollider::setMesh(CollisionMesh mesh) {
  vertices_ = std::move(mesh.vertices);
  triangles_ = std::move(mesh.triangles);
  uv_ = std::move(mesh.uv);
  ++version_;
  changed();
}

}  // namespace engine
