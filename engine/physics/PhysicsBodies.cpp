// Bodies and shapes: registering the physics components with the world, and
// the sync that brings Bullet's objects, shapes and poses up to date with the
// components and their transforms. Also the components' own methods that talk
// to the simulation.

#include "engine/physics/PhysicsWorldImpl.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <unordered_map>

namespace engine {

namespace {

// Keeps the vector sorted by id: inserting 4 into 2, 5, 9 puts it before the 5. A component that
// is disabled and enabled again keeps its id and so returns to its old place. The slots sit behind
// unique_ptr, so raw pointers to them stay valid when the vector shifts.
template <class Slot>
void insertById(std::vector<std::unique_ptr<Slot>>& v, std::unique_ptr<Slot> s) {
  auto at = std::lower_bound(v.begin(), v.end(), s->id, [](const std::unique_ptr<Slot>& x, std::uint32_t id) {
    return x->id < id;
  });
  v.insert(at, std::move(s));
}

// Destroys the slot, so other pointers to it have to be dropped first. The slot must be in the
// vector, since erasing end() is undefined.
template <class Slot>
void removeSlot(std::vector<std::unique_ptr<Slot>>& v, const Slot* s) {
  v.erase(std::find_if(v.begin(), v.end(), [s](const std::unique_ptr<Slot>& x) { return x.get() == s; }));
}

template <class T>
void erase(std::vector<T*>& v, const T* x) {
  v.erase(std::remove(v.begin(), v.end(), x), v.end());
}

Watch* watchOf(const GameObject& o) { return static_cast<Watch*>(o.transform().observer()); }

}  // namespace

// ---------------------------------------------------------------------------
// Registration.

std::uint32_t PhysicsWorld::takeId(bool body) {
  // An id of 0 means none was given yet; attach() replaces it. Bodies and colliders count
  // separately, so a body and a collider can share a number.
  if (!Engine::exists()) return 0;
  PhysicsWorld* w = Engine::get().subsystem<PhysicsWorld>();
  if (!w) return 0;
  return body ? w->impl_->nextBodyId++ : w->impl_->nextColliderId++;
}

void PhysicsWorld::Impl::attach(Collider& c) {
  if (c.id_ == 0) c.id_ = nextColliderId++;
  // The component may bring an id this counter did not hand out. Moving the counter past it keeps
  // later ids distinct: with the counter at 3 and an incoming id of 7, the next one is 8.
  nextColliderId = std::max(nextColliderId, c.id_ + 1);
  auto s = std::make_unique<ColliderSlot>();
  s->world = this;
  s->comp = &c;
  s->go = &c.gameObject();
  s->id = c.id();
  s->serial = nextSerial++;
  s->watch = &watch(*s->go);
  s->watch->colliders.push_back(s.get());
  c.slot_ = s.get();
  insertById(colliders, std::move(s));
  // Nothing enters Bullet here. The flag makes the next sync find the owning body and mark the
  // slot, and syncCollider() then builds and places the shape.
  structureDirty = true;
}

void PhysicsWorld::Impl::detach(Collider& c) {
  ColliderSlot* s = c.slot_;
  // This comes first because it needs the slot's owner and placement to take the shape out of the
  // right lists. It may mark the owning body dirty, so that the body rebuilds without this
  // collider.
  unplace(*s);
  forgetPairs(s->id);
  if (s->dirty) erase(dirtyColliders, s);
  if (s->watch) erase(s->watch->colliders, s);
  s->watch = nullptr;
  c.slot_ = nullptr;
  s->registered = false;
  auto it = std::find_if(colliders.begin(), colliders.end(), [s](const auto& x) { return x.get() == s; });
  // Moving the pointer out leaves a null entry for the erase below to remove. Outside event
  // dispatch that erase destroys the slot itself.
  if (dispatching) retired.push_back(std::move(*it));  // pending events still point at it
  colliders.erase(it);
}

void PhysicsWorld::Impl::attach(Rigidbody& r) {
  if (r.id_ == 0) r.id_ = nextBodyId++;
  nextBodyId = std::max(nextBodyId, r.id_ + 1);
  auto b = std::make_unique<BodySlot>();
  b->kind = Kind::Body;
  b->world = this;
  b->comp = &r;
  b->go = &r.gameObject();
  b->id = r.id_;
  b->watch = &watch(*b->go);
  b->watch->bodies.push_back(b.get());
  b->compound = std::make_unique<btCompoundShape>();
  const Transform& t = b->go->transform();
  // Recording the starting pose keeps syncBodyPose() from taking it for a move made by scene code.
  b->writtenPos = t.position();
  b->writtenRot = t.rotation();
  btRigidBody::btRigidBodyConstructionInfo info(1, nullptr, b->compound.get(), btVector3(1, 1, 1));
  info.m_startWorldTransform = bt(b->writtenPos, b->writtenRot);
  b->body = std::make_unique<btRigidBody>(info);
  btRigidBody& body = *b->body;
  // The user pointer is a void*, so the slot is converted to Proxy* first; reading it back as
  // Proxy* then gives the right address wherever that base lies in the slot.
  body.setUserPointer(static_cast<Proxy*>(b.get()));
  body.setFlags(body.getFlags() | BT_DISABLE_WORLD_GRAVITY);  // gravity is applied per body
  world.addRigidBody(&body, btBroadphaseProxy::AllFilter, btBroadphaseProxy::AllFilter);
  body.forceActivationState(DISABLE_DEACTIVATION);
  applySettings(*b, true);
  // This has to follow applySettings(), which zeroes the velocities when forced. It restores what
  // detach() saved or what was set while the body was unregistered; a kinematic body starts at
  // rest.
  if (!b->kinematic) {
    body.setLinearVelocity(bt(r.velocity_));
    body.setAngularVelocity(bt(r.angularVelocity_));
  }
  r.slot_ = b.get();
  insertById(bodies, std::move(b));
  structureDirty = true;
}

void PhysicsWorld::Impl::detach(Rigidbody& r) {
  BodySlot* b = r.slot_;
  // The simulation holds the current velocities, so they are copied back before the Bullet body
  // goes. Disabling and enabling a dynamic body thus keeps its motion.
  r.velocity_ = vec(b->body->getLinearVelocity());
  r.angularVelocity_ = vec(b->body->getAngularVelocity());
  world.removeRigidBody(b->body.get());
  if (b->dirty) erase(dirtyBodies, b);
  if (b->watch) erase(b->watch->bodies, b);
  // Its colliders find their new place at the next sync. The compound goes
  // with the body, so its children need not leave it one by one.
  b->children.clear();
  b->direct = false;
  for (auto& s : colliders) {
    if (s->owner != b) continue;
    // A follower's own Bullet object leaves the world here. A child is no longer found in the
    // emptied list, so unplace() neither touches the compound nor puts this dying body back on the
    // dirty list.
    unplace(*s);
    s->owner = nullptr;
  }
  r.slot_ = nullptr;
  removeSlot(bodies, b);
  // The list holds raw pointers, one of them to the slot just destroyed. rehome() fills it again
  // at the next sync.
  bodiesByDepth.clear();
  structureDirty = true;
}

// ---------------------------------------------------------------------------
// Sync: components and transforms into Bullet.

// Only what was marked since the last sync: the colliders and bodies at and
// below a transform that changed, those whose settings were set, and all of
// them after a registration or a change of parent. Bodies in depth order,
// colliders in id order, as a full sync would take them.
void PhysicsWorld::Impl::sync(bool beforeStep) {
  // Ahead of a step syncBodyPose() leaves out its single-box updates, because Bullet's collision
  // pass refreshes the boxes of active objects itself. Without a step to follow, the boxes have to
  // be right when sync() returns.
  boundsLater = beforeStep;
  if (structureDirty) {
    rehome();
    markAll();
  }
  // Clearing queued lets the next change of the transform queue the Watch again. This loop comes
  // after rehome(), so new ancestors already have a Watch when markSubtree() walks down.
  for (Watch* w : moved) {
    w->queued = false;
    markSubtree(*w->go);
  }
  moved.clear();
  if (dirtyColliders.empty() && dirtyBodies.empty()) return;
  // A collider's pose and shape are relative to its body.
  for (ColliderSlot* s : dirtyColliders)
    if (s->owner) markDirty(*s->owner);
  std::sort(dirtyBodies.begin(), dirtyBodies.end(),
            [](const BodySlot* x, const BodySlot* y) { return x->order < y->order; });
  std::sort(dirtyColliders.begin(), dirtyColliders.end(),
            [](const ColliderSlot* x, const ColliderSlot* y) { return x->id < y->id; });
  // Scales and settings go first, because syncCollider() multiplies each collider's pose and size
  // by its owner's scale.
  for (BodySlot* b : dirtyBodies) {
    b->scale = compose(b->go, nullptr, Vec3(0.0f)).scale;
    applySettings(*b, false);
  }
  for (ColliderSlot* s : dirtyColliders) {
    s->dirty = false;
    syncCollider(*s);
  }
  dirtyColliders.clear();
  // The bodies' dirty flags stay set until this loop, so a markDirty() from unplace() in the
  // collider loop adds no second entry. By now the colliders have their new local poses and
  // shapes, which the compound and the followers are built from.
  for (BodySlot* b : dirtyBodies) {
    b->dirty = false;
    if (b->compoundDirty) rebuildCompound(*b);
    syncBodyPose(*b);
  }
  dirtyBodies.clear();
}

// Puts a Watch on the object and on each of its ancestors, so that moving a parent also reaches
// what hangs below it. The loop goes on past a Watch it finds, because re-parenting can put
// unwatched objects higher up. Returns the object's own Watch.
Watch& PhysicsWorld::Impl::watch(GameObject& o) {
  Watch* own = nullptr;
  for (GameObject* g = &o; g; g = g->parent()) {
    Watch* w = watchOf(*g);
    if (!w) {
      auto made = std::make_unique<Watch>();
      w = made.get();
      w->world = this;
      w->go = g;
      w->index = watches.size();
      watches.push_back(std::move(made));
      g->transform().setObserver(w);
    }
    if (!own) own = w;
  }
  return *own;
}

void PhysicsWorld::Impl::forget(Watch& w) {
  if (w.queued) erase(moved, &w);
  for (ColliderSlot* s : w.colliders) s->watch = nullptr;
  for (BodySlot* b : w.bodies) b->watch = nullptr;
  const size_t i = w.index;
  // The last Watch takes the freed place: of five, removing index 1 moves entry 4 to 1. The
  // assignment may already destroy w, which is why its index was copied first. If w is the last
  // one, the self-move keeps it and pop_back() destroys it.
  watches[i] = std::move(watches.back());
  watches[i]->index = i;
  watches.pop_back();  // w is gone now
}

void Watch::transformChanged() {
  // Several changes between two syncs leave one entry, so a transform that is set many times in a
  // frame is walked once.
  if (queued) return;
  queued = true;
  world->moved.push_back(this);
}

void Watch::parentChanged() {
  world->structureDirty = true;  // colliders may belong to another body now
  transformChanged();
}

void Watch::transformDestroyed() { world->forget(*this); }

void PhysicsWorld::Impl::markDirty(ColliderSlot& s) {
  // A detached slot can live on in retired while events are delivered; the registered check keeps
  // it off the list.
  if (s.dirty || !s.registered) return;
  s.dirty = true;
  dirtyColliders.push_back(&s);
}

void PhysicsWorld::Impl::markDirty(BodySlot& b) {
  if (b.dirty) return;
  b.dirty = true;
  dirtyBodies.push_back(&b);
}

void PhysicsWorld::Impl::markSubtree(const GameObject& o) {
  const Watch* w = watchOf(o);
  if (!w) return;  // nothing of the world's below
  for (ColliderSlot* s : w->colliders) markDirty(*s);
  for (BodySlot* b : w->bodies) markDirty(*b);
  for (const GameObject* c : o.children()) markSubtree(*c);
}

void PhysicsWorld::Impl::markAll() {
  for (auto& s : colliders) markDirty(*s);
  for (auto& b : bodies) markDirty(*b);
}

// Works out which body each collider belongs to after registrations or
// re-parenting, and takes out of Bullet the colliders that have to move.
void PhysicsWorld::Impl::rehome() {
  structureDirty = false;
  std::unordered_map<const GameObject*, BodySlot*> bodyOn;
  bodiesByDepth.clear();
  for (auto& b : bodies) {
    watch(*b->go);  // a new ancestor is watched too
    b->depth = 0;
    for (const GameObject* o = b->go->parent(); o; o = o->parent()) ++b->depth;
    bodyOn.emplace(b->go, b.get());  // the lowest id wins on an object with two
    bodiesByDepth.push_back(b.get());
  }
  // The sort is stable and bodies is in id order, so bodies of equal depth stay in id order and
  // the result is the same from run to run.
  std::stable_sort(bodiesByDepth.begin(), bodiesByDepth.end(),
                   [](const BodySlot* x, const BodySlot* y) { return x->depth < y->depth; });
  for (size_t i = 0; i < bodiesByDepth.size(); ++i) bodiesByDepth[i]->order = static_cast<int>(i);
  for (auto& s : colliders) {
    watch(*s->go);
    BodySlot* owner = nullptr;
    // The search starts at the collider's own object and stops at the first body. With bodies on a
    // root and on an arm below it, a collider on a hand under the arm belongs to the arm.
    for (const GameObject* o = s->go; o && !owner; o = o->parent()) {
      auto it = bodyOn.find(o);
      if (it != bodyOn.end()) owner = it->second;
    }
    if (owner != s->owner) {
      // unplace() looks in the old owner's lists, so it must run before the owner is replaced. The
      // markAll() that follows in sync() gets the collider placed again.
      unplace(*s);
      s->owner = owner;
    }
  }
}

void PhysicsWorld::Impl::applySettings(BodySlot& b, bool force) {
  const Rigidbody& r = *b.comp;
  btRigidBody& body = *b.body;
  const bool massChanged = r.mass_ != b.mass || r.constraints_ != b.constraints;
  const bool kinematicChanged = r.isKinematic_ != b.kinematic;
  // The world's gravity is compared as well as the body's own switch, so a change of world gravity
  // reaches each body when it is next synced.
  const bool gravityChanged = r.useGravity_ != b.gravity || gravity != b.gravityApplied;
  if (!force && !massChanged && !kinematicChanged && !gravityChanged) return;
  // Only a change of kind, or the first call, enters this block, since it stops the body. A change
  // of mass, constraints or gravity must leave the motion alone.
  if (force || kinematicChanged) {
    b.kinematic = r.isKinematic_;
    // Its pairs' algorithms were chosen for the old kind of body.
    if (kinematicChanged && body.getBroadphaseHandle())
      broadphase.getOverlappingPairCache()->cleanProxyFromPairs(body.getBroadphaseHandle(), &dispatcher);
    int flags = body.getCollisionFlags() & ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_STATIC_OBJECT);
    if (b.kinematic) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    body.setCollisionFlags(flags);
    // Either way the body stops: a kinematic one must not inherit a sweep
    // from its last dynamic move, nor a dynamic one a kinematic velocity.
    const btVector3 zero(0, 0, 0);
    body.setLinearVelocity(zero);
    body.setAngularVelocity(zero);
    body.setInterpolationLinearVelocity(zero);
    body.setInterpolationAngularVelocity(zero);
    body.setInterpolationWorldTransform(body.getWorldTransform());
    body.clearForces();
  }
  b.mass = r.mass_;
  b.constraints = r.constraints_;
  b.gravity = r.useGravity_;
  b.gravityApplied = gravity;
  const int c = r.constraints_;
  // A frozen axis gets factor 0 and a free one 1: freezing X and Z gives (0, 1, 0), so forces and
  // impulses can move the body along y only.
  body.setLinearFactor(btVector3(c & Rigidbody::kFreezePositionX ? 0 : 1, c & Rigidbody::kFreezePositionY ? 0 : 1,
                                 c & Rigidbody::kFreezePositionZ ? 0 : 1));
  body.setAngularFactor(btVector3(c & Rigidbody::kFreezeRotationX ? 0 : 1, c & Rigidbody::kFreezeRotationY ? 0 : 1,
                                  c & Rigidbody::kFreezeRotationZ ? 0 : 1));
  updateMass(b);
}

void PhysicsWorld::Impl::updateMass(BodySlot& b) {
  btRigidBody& body = *b.body;
  if (b.kinematic) {
    body.setMassProps(0, btVector3(0, 0, 0));
    // setMassProps marks a massless body static; a kinematic body stays in the
    // world's list of moving bodies.
    body.setCollisionFlags(body.getCollisionFlags() & ~btCollisionObject::CF_STATIC_OBJECT);
    body.setGravity(btVector3(0, 0, 0));
  } else {
    // The floor keeps the mass positive, because Bullet takes a mass of 0 to mean a body that
    // cannot be moved.
    const btScalar m = std::max(b.comp->mass_, 1e-4f);
    btVector3 inertia(0, 0, 0);
    // While the compound is dirty its children may be out of date, so the shape is not asked.
    // rebuildCompound() calls this method again once the shape is current.
    if (!b.children.empty() && !b.compoundDirty) body.getCollisionShape()->calculateLocalInertia(m, inertia);
    // Written as a negation so that NaN is replaced as well as zero. A body of mass 3 without a
    // shape gets 0.5 on each axis.
    for (int i = 0; i < 3; ++i)
      if (!(inertia[i] > 0)) inertia[i] = m / 6;  // a unit cube's, for a body without shape
    body.setMassProps(m, inertia);
    body.setGravity(b.gravity ? bt(gravity) : btVector3(0, 0, 0));
  }
  // setMassProps() sets the inertia along the body's own axes; the solver uses the world-space
  // tensor, which has to be derived again from it and the rotation.
  body.updateInertiaTensor();
}

// Collects what buildShape() depends on, so that comparing two keys tells whether a rebuild is
// needed. A mesh counts by address, sizes and version, not by content. The center is left out: it
// only shifts the pose, which syncCollider() can change without a new shape.
ShapeKey PhysicsWorld::Impl::keyOf(const Collider& c, const Vec3& scale) const {
  ShapeKey k;
  k.scale = glm::abs(scale);
  switch (c.shape()) {
    case Collider::Shape::Box: k.size = static_cast<const BoxCollider&>(c).size(); break;
    case Collider::Shape::Sphere: k.radius = static_cast<const SphereCollider&>(c).radius(); break;
    case Collider::Shape::Capsule: {
      const auto& cap = static_cast<const CapsuleCollider&>(c);
      k.radius = cap.radius();
      k.height = cap.height();
      k.direction = cap.direction();
      break;
    }
    case Collider::Shape::Mesh: {
      const auto& m = static_cast<const MeshCollider&>(c);
      k.vertices = m.vertices().data();
      k.triangles = m.triangles().data();
      k.uv = m.uv().data();
      k.vertexCount = m.vertices().size();
      k.triangleCount = m.triangles().size();
      k.uvCount = m.uv().size();
      k.version = m.meshVersion();
      break;
    }
  }
  return k;
}

void PhysicsWorld::Impl::syncCollider(ColliderSlot& s) {
  BodySlot* owner = s.owner;
  Frame f = compose(s.go, owner ? owner->go : nullptr, centerOf(*s.comp));
  if (owner) {
    // A Bullet body carries no scale, so the owner's is multiplied into the offset and the size. A
    // collider at x = 2 under a body of scale 3 sits 6 from the body's origin.
    f.pos *= owner->scale;
    f.scale *= owner->scale;
  }
  const ShapeKey key = keyOf(*s.comp, f.scale);
  // A solid collider becomes part of its body's compound. A trigger on a body gets an object of
  // its own that follows it, because contact response is switched off per object and the body's
  // solid shapes must keep theirs.
  const Placement want = !owner ? Placement::Static : s.comp->isTrigger() ? Placement::Follower : Placement::Child;
  if (s.placement != want || s.trigger != s.comp->isTrigger() || !(key == s.key)) {
    // The old placement is undone before the new values are stored; place() then reads the key and
    // the local pose from the slot, so both must be set by that point.
    unplace(s);
    s.key = key;
    s.trigger = s.comp->isTrigger();
    s.localPos = f.pos;
    s.localRot = f.rot;
    place(s, want);
    return;
  }
  if (f.pos == s.localPos && f.rot == s.localRot) return;
  s.localPos = f.pos;
  s.localRot = f.rot;
  // A collider whose mesh was rejected has a placement but no Bullet object or shape to move. Its
  // new pose is still remembered above.
  if (!s.shape) return;
  switch (s.placement) {
    case Placement::Static:
      s.co->setWorldTransform(s.local());
      s.co->setInterpolationWorldTransform(s.local());
      // Static objects are put to sleep in addObject(), so their boxes change only when updated by
      // hand.
      world.updateSingleAabb(s.co.get());
      break;
    case Placement::Child:
      if (owner->direct) owner->compoundDirty = true;  // off the origin now: needs the compound
      else if (!owner->compoundDirty) {
        // childIndex is valid only while the compound is up to date. If a rebuild is pending, it
        // takes the new pose from the slot anyway. shapeMoved makes syncBodyPose() work out the
        // inertia again.
        owner->compound->updateChildTransform(s.childIndex, s.local(), true);
        owner->shapeMoved = true;
      }
      break;
    case Placement::Follower:  // follows the body in syncBodyPose
    case Placement::None: break;
  }
}

void PhysicsWorld::Impl::place(ColliderSlot& s, Placement where) {
  // The placement is recorded even if no shape can be built. The next sync then finds nothing
  // changed, so a bad mesh is tried and logged once per change rather than at each sync.
  s.placement = where;
  s.shape = buildShape(s, where == Placement::Child);
  if (!s.shape) return;
  s.shape->setUserPointer(&s);
  switch (where) {
    case Placement::Static: addObject(s, s.local(), false); break;
    case Placement::Follower:
      s.owner->followers.push_back(&s);
      addObject(s, s.owner->body->getWorldTransform() * s.local(), true);
      break;
    case Placement::Child:
      s.owner->children.push_back(&s);
      // The shape joins the compound in rebuildCompound(), so several colliders added in one sync
      // cost one rebuild.
      s.owner->compoundDirty = true;
      break;
    case Placement::None: break;
  }
}

void PhysicsWorld::Impl::unplace(ColliderSlot& s) {
  switch (s.placement) {
    case Placement::Static:
    case Placement::Follower:
      if (s.co) world.removeCollisionObject(s.co.get());
      s.co.reset();
      if (s.placement == Placement::Follower) {
        auto& f = s.owner->followers;
        f.erase(std::remove(f.begin(), f.end(), &s), f.end());
      }
      break;
    case Placement::Child: {
      auto& c = s.owner->children;
      // The collider is missing from the list if it never had a shape or if its body is being
      // detached; either way there is nothing to take out.
      if (std::find(c.begin(), c.end(), &s) != c.end()) {
        BodySlot& b = *s.owner;
        c.erase(std::remove(c.begin(), c.end(), &s), c.end());
        markDirty(b);
        if (b.direct) {  // the body's shape was this collider's own
          b.direct = false;
          // The shape is destroyed below, so the body must stop pointing at it first. The compound
          // stands in until the rebuild.
          b.body->setCollisionShape(b.compound.get());
        } else {
          b.compound->removeChildShape(s.shape.get());
        }
        b.compoundDirty = true;
      }
      break;
    }
    case Placement::None: break;
  }
  s.placement = Placement::None;
  s.childIndex = -1;
  // The shape goes before meshArray, which a triangle shape points into, and both go only after
  // the world or the compound has let go of them.
  s.shape.reset();
  s.meshArray.reset();
}

void PhysicsWorld::Impl::addObject(ColliderSlot& s, const btTransform& x, bool follower) {
  auto co = std::make_unique<btCollisionObject>();
  co->setCollisionShape(s.shape.get());
  // A follower is kinematic because it is moved along with its body. The no-response flag below
  // still lets Bullet find its overlaps but keeps them from pushing anything.
  int flags = follower ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT;
  if (follower || s.trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
  co->setCollisionFlags(flags);
  co->setWorldTransform(x);
  co->setInterpolationWorldTransform(x);
  s.kind = follower ? Kind::Follower : Kind::Static;
  co->setUserPointer(static_cast<Proxy*>(&s));
  world.addCollisionObject(co.get(), btBroadphaseProxy::AllFilter, btBroadphaseProxy::AllFilter);
  // Static objects sleep, so Bullet leaves their bounds alone until they move.
  co->forceActivationState(follower ? DISABLE_DEACTIVATION : ISLAND_SLEEPING);
  s.co = std::move(co);
}

std::unique_ptr<btCollisionShape> PhysicsWorld::Impl::buildShape(ColliderSlot& s, bool convexOnly) {
  const Vec3 sc = s.key.scale;
  const Collider& c = *s.comp;
  switch (c.shape()) {
    case Collider::Shape::Box: {
      // A size of (2, 1, 0) at scale (1, 3, 1) gives halves of (1, 1.5, 0), and the 0 is raised to
      // kMinExtent so that the box is never flat.
      const Vec3 half = glm::max(glm::abs(s.key.size) * sc * 0.5f, Vec3(kMinExtent));
      return std::make_unique<btBoxShape>(bt(half));
    }
    case Collider::Shape::Sphere: {
      // A Bullet sphere cannot be stretched, so the largest axis scale counts: radius 0.5 at scale
      // (1, 2, 3) becomes 1.5.
      const float r = std::max(std::abs(s.key.radius) * std::max({sc.x, sc.y, sc.z}), kMinExtent);
      return std::make_unique<btSphereShape>(r);
    }
    case Collider::Shape::Capsule: {
      const int axis = std::clamp(s.key.direction, 0, 2);
      // The radius scales with the larger of the two axes across the capsule; for axis 1 those are
      // 2 and 0.
      const float radial = std::max(sc[(axis + 1) % 3], sc[(axis + 2) % 3]);
      const float r = std::max(std::abs(s.key.radius) * radial, kMinExtent);
      // Bullet wants the distance between the centres of the two round ends, while height includes
      // the ends: height 2 with radius 0.5 leaves 1. A height below the diameter gives 0, which is
      // a sphere.
      const float between = std::max(std::abs(s.key.height) * sc[axis] - 2 * r, 0.0f);
      if (axis == 0) return std::make_unique<btCapsuleShapeX>(r, between);
      if (axis == 2) return std::make_unique<btCapsuleShapeZ>(r, between);
      return std::make_unique<btCapsuleShape>(r, between);
    }
    case Collider::Shape::Mesh: {
      const auto& m = static_cast<const MeshCollider&>(c);
      const auto& v = m.vertices();
      const auto& t = m.triangles();
      const int nv = static_cast<int>(v.size());
      bool ok = nv >= 3 && !t.empty() && t.size() % 3 == 0;
      // One index outside the vertices rejects the whole mesh, since Bullet would read past the
      // array.
      for (int i : t) ok = ok && i >= 0 && i < nv;
      if (!ok) {
        engine.log().error("MeshCollider on '" + s.go->path() + "': the mesh needs 3 or more vertices and whole "
                           "triangles of valid indices; it collides with nothing");
        return nullptr;
      }
      // The scaled vertices and the indices are copied into the slot because Bullet's triangle
      // array keeps pointers, not data. The component's own vectors can be replaced by setMesh()
      // while the old shape is still in the world.
      s.meshVertices.resize(v.size() * 3);
      for (size_t i = 0; i < v.size(); ++i) {
        const Vec3 p = v[i] * sc;
        s.meshVertices[3 * i] = p.x;
        s.meshVertices[3 * i + 1] = p.y;
        s.meshVertices[3 * i + 2] = p.z;
      }
      s.meshTriangles = t;
      // Texture coordinates are kept only when there is one per vertex, so that a vertex index is
      // also valid for them.
      s.meshUv = m.uv().size() == v.size() ? m.uv() : std::vector<Vec2>();
      if (convexOnly) {
        auto hull = std::make_unique<btConvexHullShape>(s.meshVertices.data(), nv, 3 * sizeof(btScalar));
        hull->setMargin(kHullMargin);
        return hull;
      }
      s.meshArray = std::make_unique<btTriangleIndexVertexArray>(
          static_cast<int>(t.size() / 3), s.meshTriangles.data(), 3 * static_cast<int>(sizeof(int)), nv,
          s.meshVertices.data(), 3 * static_cast<int>(sizeof(btScalar)));
      return std::make_unique<btBvhTriangleMeshShape>(s.meshArray.get(), true);
    }
  }
  return nullptr;
}

void PhysicsWorld::Impl::rebuildCompound(BodySlot& b) {
  btCompoundShape& compound = *b.compound;
  while (compound.getNumChildShapes() > 0) compound.removeChildShapeByIndex(compound.getNumChildShapes() - 1);
  // Sorting by id makes the child indices independent of the order in which the colliders were
  // placed.
  std::sort(b.children.begin(), b.children.end(),
            [](const ColliderSlot* x, const ColliderSlot* y) { return x->id < y->id; });
  // A single child with no offset or rotation needs no compound around it, so the body uses that
  // shape directly. If the child later moves off the origin, syncCollider() asks for a rebuild.
  b.direct = b.children.size() == 1 && b.children[0]->localPos == Vec3(0.0f) &&
             b.children[0]->localRot == Quat(1, 0, 0, 0);
  for (size_t i = 0; i < b.children.size(); ++i) {
    ColliderSlot* s = b.children[i];
    if (!b.direct) compound.addChildShape(s->local(), s->shape.get());
    s->childIndex = static_cast<int>(i);
  }
  compound.recalculateLocalAabb();
  btCollisionShape* shape = b.direct ? b.children[0]->shape.get() : b.compound.get();
  if (b.body->getCollisionShape() != shape) b.body->setCollisionShape(shape);
  // Cleared before updateMass(), which otherwise skips the shape and falls back to the inertia of
  // a unit cube.
  b.compoundDirty = false;
  b.shapeMoved = false;
  updateMass(b);
  // Cached contact algorithms know the old children by index.
  broadphase.getOverlappingPairCache()->cleanProxyFromPairs(b.body->getBroadphaseHandle(), &dispatcher);
  world.updateSingleAabb(b.body.get());
}

void PhysicsWorld::Impl::syncBodyPose(BodySlot& b) {
  btRigidBody& body = *b.body;
  if (b.shapeMoved) {
    b.shapeMoved = false;
    b.compound->recalculateLocalAabb();
    updateMass(b);
    if (!boundsLater) world.updateSingleAabb(&body);
  }
  const Transform& t = b.go->transform();
  const Vec3 p = t.position();
  const Quat q = t.rotation();
  // The written pose is the one on which transform and body last agreed, so a difference means
  // that the transform was set from outside.
  if (p != b.writtenPos || q != b.writtenRot) {
    // Moved by scene code: a kinematic body sweeps there during the next
    // step (Bullet derives its velocity), a dynamic one is teleported.
    const btTransform x = bt(p, q);
    body.setWorldTransform(x);
    // A kinematic body keeps its old interpolation pose, and Bullet takes the velocity from the
    // gap: 0.1 further in a step of 0.02 s makes 5 per second.
    if (!b.kinematic) body.setInterpolationWorldTransform(x);
    b.writtenPos = p;
    b.writtenRot = q;
    if (!boundsLater) world.updateSingleAabb(&body);
  }
  // Followers are placed after the body has its new pose, whether or not it moved, because their
  // own local pose may have changed.
  for (ColliderSlot* f : b.followers) {
    f->co->setWorldTransform(body.getWorldTransform() * f->local());
    if (!boundsLater) world.updateSingleAabb(f->co.get());
  }
}

// ---------------------------------------------------------------------------
// The components' side.

namespace {
PhysicsWorld* worldOf(const Component& c) { return c.engine().subsystem<PhysicsWorld>(); }
}  // namespace

Collider::~Collider() {
  if (slot_) slot_->world->detach(*this);
}

void Collider::onEnable() {
  // Enabling twice registers once. Without a physics world slot_ stays null, and the setters then
  // only store their values.
  if (slot_) return;
  if (PhysicsWorld* w = worldOf(*this)) w->impl_->attach(*this);
}

void Collider::onDisable() {
  if (slot_) slot_->world->detach(*this);
}

Rigidbody* Collider::attachedRigidbody() const {
  // Walks the live hierarchy instead of asking the slot for its owner, so the answer is right
  // straight after a re-parenting, before any sync, and for a collider that is not registered.
  for (const GameObject* o = &gameObject(); o; o = o->parent())
    for (const auto& c : o->components())
      if (auto* r = dynamic_cast<Rigidbody*>(c.get()); r && r->isActiveAndEnabled()) return r;
  return nullptr;
}

Bounds Collider::bounds() const {
  // Pending changes are applied first, so a size or position set just before the call is already
  // in the result.
  if (slot_) slot_->world->sync();
  if (!slot_ || !slot_->shape) return {transform().position(), Vec3(0.0f)};
  btTransform x;
  // A child has no Bullet object of its own, so its pose is the body's combined with its local
  // one.
  if (slot_->placement == Placement::Child) x = slot_->owner->body->getWorldTransform() * slot_->local();
  else x = slot_->co->getWorldTransform();
  btVector3 lo, hi;
  slot_->shape->getAabb(x, lo, hi);
  // Corners at -1 and 3 on an axis give a center of 1 and an extent of 2.
  return {vec((lo + hi) * btScalar(0.5)), vec((hi - lo) * btScalar(0.5))};
}

void Collider::changed() {
  if (slot_) slot_->world->markDirty(*slot_);
}

void Rigidbody::settingsChanged() {
  if (slot_) slot_->world->markDirty(*slot_);
}

Rigidbody::~Rigidbody() {
  if (slot_) slot_->world->detach(*this);
}

void Rigidbody::onEnable() {
  if (slot_) return;
  if (PhysicsWorld* w = worldOf(*this)) w->impl_->attach(*this);
}

void Rigidbody::onDisable() {
  if (slot_) slot_->world->detach(*this);
}

void Rigidbody::setKinematic(bool on) {
  isKinematic_ = on;
  if (on) velocity_ = angularVelocity_ = Vec3(0.0f);
  // Applied at once rather than marked for the next sync, because addForce() and addTorque() test
  // the slot's kinematic flag and may be called right after.
  if (slot_) slot_->world->applySettings(*slot_, false);
}

// While the body is registered the simulation's value counts; velocity_ only holds it for the time
// without a slot.
Vec3 Rigidbody::velocity() const { return slot_ ? vec(slot_->body->getLinearVelocity()) : velocity_; }

void Rigidbody::setVelocity(const Vec3& v) {
  // A kinematic body's velocity follows from how it is moved, so a set value is ignored.
  if (isKinematic_) return;
  velocity_ = v;
  if (slot_) slot_->body->setLinearVelocity(bt(v));
}

Vec3 Rigidbody::angularVelocity() const {
  return slot_ ? vec(slot_->body->getAngularVelocity()) : angularVelocity_;
}

void Rigidbody::setAngularVelocity(const Vec3& w) {
  if (isKinematic_) return;
  angularVelocity_ = w;
  if (slot_) slot_->body->setAngularVelocity(bt(w));
}

Vec3 Rigidbody::pointVelocity(const Vec3& p) const {
  // The linear velocity plus the spin crossed with the offset: moving at (1, 0, 0) and turning at
  // (0, 2, 0), a point 1 along z from the origin moves at (3, 0, 0).
  if (!slot_) return velocity_ + glm::cross(angularVelocity_, p - transform().position());
  const btRigidBody& b = *slot_->body;
  return vec(b.getVelocityInLocalPoint(bt(p) - b.getWorldTransform().getOrigin()));
}

void Rigidbody::addForce(const Vec3& f, ForceMode mode) { addForceAtPosition(f, position(), mode); }

void Rigidbody::addForceAtPosition(const Vec3& f, const Vec3& point, ForceMode mode) {
  if (!slot_ || slot_->kinematic) return;
  btRigidBody& b = *slot_->body;
  const btVector3 rel = bt(point) - b.getWorldTransform().getOrigin();
  // The mass is read back from Bullet, so it includes the floor applied in updateMass().
  // Multiplying by it cancels the division inside Bullet: for mass 2, an acceleration of 3 goes in
  // as a force of 6.
  const btScalar m = b.getInvMass() > 0 ? 1 / b.getInvMass() : 0;
  // Forces add up until the step uses them, while impulses change the velocity at once. An offset
  // from the body's origin also turns the body; addForce() passes the origin itself and so does
  // not.
  switch (mode) {
    case ForceMode::Force: b.applyForce(bt(f), rel); break;
    case ForceMode::Acceleration: b.applyForce(bt(f) * m, rel); break;
    case ForceMode::Impulse: b.applyImpulse(bt(f), rel); break;
    case ForceMode::VelocityChange: b.applyImpulse(bt(f) * m, rel); break;
  }
}

void Rigidbody::addTorque(const Vec3& t, ForceMode mode) {
  if (!slot_ || slot_->kinematic) return;
  btRigidBody& b = *slot_->body;
  switch (mode) {
    case ForceMode::Force: b.applyTorque(bt(t)); break;
    case ForceMode::Impulse: b.applyTorqueImpulse(bt(t)); break;
    // Whatever the inertia: a change of angular velocity, spread over a step or at once.
    case ForceMode::Acceleration:
      // An acceleration of 10 with a fixed step of 0.02 s adds 0.2 at once. Setting the velocity
      // directly bypasses Bullet's own factor, so frozen axes are masked here.
      b.setAngularVelocity(b.getAngularVelocity() +
                           bt(t) * b.getAngularFactor() * engine().time().fixedDeltaTime());
      break;
    case ForceMode::VelocityChange: b.setAngularVelocity(b.getAngularVelocity() + bt(t) * b.getAngularFactor()); break;
  }
}

Vec3 Rigidbody::position() const {
  // The simulation's pose is returned, so a position given only to the transform, as
  // movePosition() does, shows here after the next sync.
  return slot_ ? vec(slot_->body->getWorldTransform().getOrigin()) : transform().position();
}

Quat Rigidbody::rotation() const {
  return slot_ ? quat(slot_->body->getWorldTransform().getRotation()) : transform().rotation();
}

void Rigidbody::setPosition(const Vec3& p) {
  transform().setPosition(p);
  if (!slot_) return;
  BodySlot& s = *slot_;
  btTransform x = s.body->getWorldTransform();
  x.setOrigin(bt(p));
  s.body->setWorldTransform(x);
  // With both poses equal no movement is left to derive a velocity from, so even a kinematic body
  // jumps instead of sweeping.
  s.body->setInterpolationWorldTransform(x);
  // Read back from the transform rather than taken from p, since passing through a parent's
  // transform can round the value, and syncBodyPose() compares exactly.
  s.writtenPos = transform().position();
  s.writtenRot = transform().rotation();
  s.world->world.updateSingleAabb(s.body.get());
}

void Rigidbody::setRotation(const Quat& q) {
  transform().setRotation(q);
  if (!slot_) return;
  BodySlot& s = *slot_;
  btRigidBody& body = *s.body;
  btTransform x = body.getWorldTransform();
  x.setRotation(bt(glm::normalize(q)));
  // Bounds are kept up to date with every pose the body takes between steps,
  // so a pose that stays exactly as it was (a car on a straight) keeps them.
  const bool same = x.getBasis() == body.getWorldTransform().getBasis() &&
                    body.getInterpolationWorldTransform() == body.getWorldTransform();
  body.setWorldTransform(x);
  body.setInterpolationWorldTransform(x);
  s.writtenPos = transform().position();
  s.writtenRot = transform().rotation();
  if (!same) s.world->world.updateSingleAabb(&body);
}

// Only the transform is set; the next sync hands the pose to Bullet. A kinematic body then sweeps
// there and pushes what it meets, unlike with setPosition(), which places it at once.
void Rigidbody::movePosition(const Vec3& p) { transform().setPosition(p); }

void Rigidbody::moveRotation(const Quat& q) { transform().setRotation(q); }


}  // namespace engine
