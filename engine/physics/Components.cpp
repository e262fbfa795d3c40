// The physics components' plain parts: ids and meshes (their scene fields are in PhysicsTypes.cpp).
// What touches the simulation is in the world's own sources (PhysicsWorldImpl.h).

#include "engine/physics/Collider.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/geometry/Meshes.h"

namespace engine {

// The id is drawn at construction, not on enable, so it follows creation order. It is 0 when there
// is no engine or no physics world, and attach() then hands one out at registration.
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
  // The version is part of the ShapeKey, so a new mesh that lands at the same addresses with the
  // same counts still gets its shape rebuilt.
  ++version_;
  changed();
}

bool MeshCollider::setBuiltinMesh(const std::string& name) {
  const MeshData* d = engine::builtinMesh(name);
  if (!d) return false;
  CollisionMesh m;
  for (const MeshVertex& v : d->vertices) {
    m.vertices.push_back(v.position);
    m.uv.push_back(v.uv);
  }
  for (std::uint32_t i : d->indices) m.triangles.push_back(static_cast<int>(i));
  builtinMesh_ = name;
  setMesh(std::move(m));
  return true;
}

void MeshCollider::onEnable() {
  // Vertices already present win over the name. This runs before Collider::onEnable() so that the
  // collider registers with its mesh in place; after an unknown name it still registers, without
  // geometry.
  if (!builtinMesh_.empty() && vertices_.empty()) {
    const std::string name = builtinMesh_;
    if (!setBuiltinMesh(name)) gameObject().engine().log().error("MeshCollider on '" + gameObject().path() +
                                                                 "': no mesh named \"" + name + "\"");
  }
  Collider::onEnable();
}

}  // namespace engine
