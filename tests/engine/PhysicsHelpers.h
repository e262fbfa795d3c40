/*
 * Advances an engine by whole fixed steps and builds the box colliders and kinematic bodies that
 * physics tests place in it.
 */
#pragma once
// Small builders the physics suites share.

#include <string>

#include "engine/core/Engine.h"
#include "engine/physics/Physics.h"

namespace physics_tests {

inline void step(engine::Engine& e, int n = 1) {
  // An n of zero or less runs no frame at all.
  for (int i = 0; i < n; ++i) e.frame(engine::Time::kFixedStep);  // exactly one fixed step per frame
}

// The position is local, so with a parent given it counts from that parent and not from the world
// origin. The collider starts solid unless trigger is passed as true.
inline engine::GameObject* boxObject(engine::Engine& e, const std::string& name, const engine::Vec3& pos,
                                     const engine::Vec3& size, bool trigger = false,
                                     engine::GameObject* parent = nullptr) {
  engine::GameObject* o = e.createObject(name, parent);
  o->transform().setLocalPosition(pos);
  auto* b = o->addComponent<engine::BoxCollider>();
  b->setSize(size);
  b->setTrigger(trigger);
  return o;
}

inline engine::Rigidbody* kinematic(engine::GameObject* o) {
  auto* r = o->addComponent<engine::Rigidbody>();
  r->setKinematic(true);
  return r;
}

}  // namespace physics_tests
