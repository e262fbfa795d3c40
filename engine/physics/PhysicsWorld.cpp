// The physics world: its Bullet world, its settings and its step.
//
// A step: sync components and transforms into Bullet, drag, one Bullet step
// (whose collision detection looks only at pairs the solver needs), write the
// dynamic poses back, then a second collision detection at the new poses for
// the events and casts.

#include "engine/physics/PhysicsWorldImpl.h"

#include <BulletCollision/CollisionDispatch/btCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btCompoundCompoundCollisionAlgorithm.h>

#include <algorithm>
#include <stdexcept>
#include <string>

namespace engine {

namespace {

// Bullet's compound algorithms ask one process-wide hook before testing two
// child shapes. It is this world's only while this world runs its narrow phase,
// and what was there before comes back afterwards.
class ChildFilterScope {
 public:
  ChildFilterScope()
      : child_(gCompoundChildShapePairCallback), compound_(gCompoundCompoundChildShapePairCallback) {
    gCompoundChildShapePairCallback = &childShapesMayCollide;
    gCompoundCompoundChildShapePairCallback = &childShapesMayCollide;
  }
  ~ChildFilterScope() {
    gCompoundChildShapePairCallback = child_;
    gCompoundCompoundChildShapePairCallback = compound_;
  }
  ChildFilterScope(const ChildFilterScope&) = delete;
  ChildFilterScope& operator=(const ChildFilterScope&) = delete;

 private:
  btShapePairCallback child_;
  btShapePairCallback compound_;
};

}  // namespace

PhysicsWorld::Impl::Impl(Engine& e) : engine(e) {
  broadphase.getOverlappingPairCache()->setOverlapFilterCallback(&pairFilter);
  // Moving proxies' boxes stretch half their size ahead of the motion, so
  // traffic re-sorts the tree every few steps rather than every step.
  broadphase.setVelocityPrediction(0.5f);
  for (int i = 0; i < kConvexTypeCount; ++i)
    for (int j = 0; j < kConvexTypeCount; ++j) {
      ProbeAwareCreate& f = probeCreate[i][j];
      f.fallback = config.getCollisionAlgorithmCreateFunc(kConvexTypes[i], kConvexTypes[j]);
      dispatcher.registerCollisionCreateFunc(kConvexTypes[i], kConvexTypes[j], &f);
    }
  world.setGravity(bt(gravity));
  world.setForceUpdateAllAabbs(false);  // static objects are updated when they move
}

PhysicsWorld::Impl::~Impl() {
  for (auto& s : colliders) {
    if (s->co) world.removeCollisionObject(s->co.get());
    s->comp->slot_ = nullptr;
  }
  for (auto& b : bodies) {
    world.removeRigidBody(b->body.get());
    b->comp->slot_ = nullptr;
  }
  colliders.clear();
  bodies.clear();
  for (auto& w : watches) w->go->transform().setObserver(nullptr);
}

void PhysicsWorld::Impl::step() {
  const float dt = engine.time().fixedDeltaTime();
  sync(true);
  for (BodySlot* b : bodiesByDepth) {
    btRigidBody& body = *b->body;
    b->velocityBefore = body.getLinearVelocity();
    if (b->kinematic) continue;
    const Rigidbody& r = *b->comp;
    body.setLinearVelocity(body.getLinearVelocity() / (1 + std::max(r.drag_, 0.0f) * dt));
    body.setAngularVelocity(body.getAngularVelocity() / (1 + std::max(r.angularDrag_, 0.0f) * dt));
  }
  {
    ChildFilterScope filter;
    stepping = true;
    world.stepSimulation(dt, 1, dt);
    stepping = false;
    writeBack();
    // The collision detection for the events, at the new poses. Only dynamic
    // bodies (and their followers) moved in the step; writeBack has updated
    // their bounds, which adds the pairs they now make. Pairs that came apart
    // stay in the cache until the next step's broad phase and find no contact.
    // (A second broad phase pass would also move every proxy that moved once
    // a step into the broad phase's resting set, and back on the next move.)
    dispatcher.dispatchAllCollisionPairs(broadphase.getOverlappingPairCache(), world.getDispatchInfo(), &dispatcher);
  }
  findPairs();
  dispatch();
}

void PhysicsWorld::Impl::writeBack() {
  for (BodySlot* b : bodiesByDepth) {
    if (b->kinematic) continue;
    const btTransform& x = b->body->getWorldTransform();
    Transform& t = b->go->transform();
    t.setPosition(vec(x.getOrigin()));
    t.setRotation(quat(x.getRotation()));
    b->writtenPos = t.position();
    b->writtenRot = t.rotation();
    world.updateSingleAabb(b->body.get());
    for (ColliderSlot* f : b->followers) {
      f->co->setWorldTransform(x * f->local());
      world.updateSingleAabb(f->co.get());
    }
  }
}

// ---------------------------------------------------------------------------
// PhysicsWorld.

PhysicsWorld::PhysicsWorld(Engine& engine) : impl_(std::make_unique<Impl>(engine)) {
  // Components made before the world are numbered as it takes them in, after
  // any that were numbered already.
  for (GameObject* o : engine.objects())
    for (const auto& c : o->components()) {
      if (auto* r = dynamic_cast<Rigidbody*>(c.get())) impl_->nextBodyId = std::max(impl_->nextBodyId, r->id_ + 1);
      if (auto* col = dynamic_cast<Collider*>(c.get()))
        impl_->nextColliderId = std::max(impl_->nextColliderId, col->id_ + 1);
    }
  for (GameObject* o : engine.objects())
    for (const auto& c : o->components()) {
      if (!c->isActiveAndEnabled()) continue;
      if (auto* r = dynamic_cast<Rigidbody*>(c.get()); r && !r->slot_) impl_->attach(*r);
      if (auto* col = dynamic_cast<Collider*>(c.get()); col && !col->slot_) impl_->attach(*col);
    }
}

PhysicsWorld::~PhysicsWorld() = default;

PhysicsWorld& PhysicsWorld::current() {
  PhysicsWorld* w = Engine::get().subsystem<PhysicsWorld>();
  if (!w) throw MissingReference("the engine has no physics world");
  return *w;
}

PhysicsWorld& PhysicsWorld::install(Engine& engine) {
  if (PhysicsWorld* w = engine.subsystem<PhysicsWorld>()) return *w;
  return static_cast<PhysicsWorld&>(engine.addSubsystem(std::make_unique<PhysicsWorld>(engine)));
}

Engine& PhysicsWorld::engine() const { return impl_->engine; }

Vec3 PhysicsWorld::gravity() const { return impl_->gravity; }

void PhysicsWorld::setGravity(const Vec3& g) {
  impl_->gravity = g;
  impl_->world.setGravity(bt(g));
  for (auto& b : impl_->bodies) impl_->markDirty(*b);
}

void PhysicsWorld::ignoreLayerCollision(int a, int b, bool ignore) {
  if (a < 0 || a >= 32 || b < 0 || b >= 32)
    throw std::out_of_range("layers " + std::to_string(a) + " and " + std::to_string(b) + ": layers are 0..31");
  auto set = [&](int x, int y) {
    if (ignore) impl_->ignore[x] |= 1u << y;
    else impl_->ignore[x] &= ~(1u << y);
  };
  set(a, b);
  set(b, a);
}

bool PhysicsWorld::getIgnoreLayerCollision(int a, int b) const {
  if (a < 0 || a >= 32 || b < 0 || b >= 32)
    throw std::out_of_range("layers " + std::to_string(a) + " and " + std::to_string(b) + ": layers are 0..31");
  return !impl_->layersCollide(a, b);
}

void PhysicsWorld::syncTransforms() { impl_->sync(); }

void PhysicsWorld::fixedStep() { impl_->step(); }

int PhysicsWorld::bodyCount() const { return static_cast<int>(impl_->bodies.size()); }
int PhysicsWorld::colliderCount() const { return static_cast<int>(impl_->colliders.size()); }

}  // namespace engine
