// The physics world over Bullet, and the parts of the physics components that
// talk to it. Bullet types stay in this file.
//
// How components map onto Bullet objects:
//  - a Rigidbody is a btRigidBody whose shape is a compound of the solid
//    colliders that belong to it, in collider id order (child index = position
//    in BodySlot::children); a body with one solid collider at its origin uses
//    that collider's shape directly;
//  - a static collider is a btCollisionObject of its own;
//  - a trigger collider that belongs to a body is a btCollisionObject of its
//    own too (a "follower"), moved with the body, so that the body's compound
//    stays solid.
// Every Bullet object's user pointer is its Proxy (a ColliderSlot or BodySlot);
// every leaf shape's user pointer is its ColliderSlot.
//
// A step: sync components and transforms into Bullet, drag, one Bullet step
// (whose collision detection looks only at pairs the solver needs), write the
// dynamic poses back, then a second collision detection at the new poses for
// the events and casts. Pairs no solver needs (trigger pairs, and pairs
// without a dynamic body) are tested by ProbeContact: a fresh answer each step
// and no more work than the events need.

#include "engine/physics/PhysicsWorld.h"

#include <btBulletCollisionCommon.h>
#include <btBulletDynamicsCommon.h>
#include <BulletCollision/CollisionDispatch/btCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btCompoundCompoundCollisionAlgorithm.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkEpa2.h>
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>
#include <unordered_map>

#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"

namespace engine {

namespace {

constexpr float kGravity = -9.81f;
constexpr float kContactOffset = 0.01f;    // collision pairs count as touching this close
constexpr float kMinExtent = 1e-4f;        // the smallest half extent or radius a shape gets
constexpr float kHullMargin = 0.005f;      // convex hulls grow by their margin
constexpr float kMaxCastDistance = 10000;  // an unbounded cast stops here (float precision)

btVector3 bt(const Vec3& v) { return {v.x, v.y, v.z}; }
btQuaternion bt(const Quat& q) { return {q.x, q.y, q.z, q.w}; }
btTransform bt(const Vec3& p, const Quat& q) { return btTransform(bt(glm::normalize(q)), bt(p)); }
Vec3 vec(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
Quat quat(const btQuaternion& q) { return Quat(q.w(), q.x(), q.y(), q.z()); }

// A layer as an index into the ignore matrix; out-of-range layers count as 0.
int layerIndex(int layer) { return layer >= 0 && layer < 32 ? layer : 0; }

// True once an object or one of its ancestors is waiting to be destroyed.
bool doomed(const GameObject* o) {
  for (; o; o = o->parent())
    if (o->destroyRequested() || o->destroyed()) return true;
  return false;
}

// The local transforms from `o` up to `stop` (exclusive; null for the world),
// applied to `point` in o's local space: where the point is, how the object is
// turned, and its scale, relative to `stop`.
struct Frame {
  Vec3 pos;
  Quat rot;
  Vec3 scale;
};
Frame compose(const GameObject* o, const GameObject* stop, Vec3 point) {
  Quat r(1, 0, 0, 0);
  Vec3 s(1.0f);
  for (; o && o != stop; o = o->parent()) {
    const Transform& t = o->transform();
    point = t.localPosition() + t.localRotation() * (t.localScale() * point);
    r = t.localRotation() * r;
    s = t.localScale() * s;
  }
  return {point, r, s};
}

Vec3 centerOf(const Collider& c) {
  switch (c.shape()) {
    case Collider::Shape::Box: return static_cast<const BoxCollider&>(c).center();
    case Collider::Shape::Sphere: return static_cast<const SphereCollider&>(c).center();
    case Collider::Shape::Capsule: return static_cast<const CapsuleCollider&>(c).center();
    case Collider::Shape::Mesh: break;
  }
  return Vec3(0.0f);
}

}  // namespace

namespace detail {

enum class Kind : std::uint8_t { Static, Body, Follower };

// What a Bullet object's user pointer points at.
struct Proxy {
  Kind kind = Kind::Static;
};

enum class Placement : std::uint8_t { None, Static, Child, Follower };

// What a collider's Bullet shape was built from; a change rebuilds it.
struct ShapeKey {
  Vec3 size{0.0f};
  float radius = 0, height = 0;
  int direction = 0;
  const void* vertices = nullptr;
  const void* triangles = nullptr;
  const void* uv = nullptr;
  size_t vertexCount = 0, triangleCount = 0, uvCount = 0;
  std::uint32_t version = 0;
  Vec3 scale{1.0f};
  bool operator==(const ShapeKey&) const = default;
};

struct BodySlot;

struct ColliderSlot : Proxy {
  PhysicsWorld::Impl* world = nullptr;
  Collider* comp = nullptr;
  GameObject* go = nullptr;
  std::uint32_t id = 0;
  std::uint64_t serial = 0;  // tells a re-registered collider from its earlier self
  bool registered = true;    // false once detached (the slot may outlive that during dispatch)
  GameObject* parentSeen = nullptr;

  BodySlot* owner = nullptr;  // the body it belongs to, as last worked out
  Placement placement = Placement::None;
  bool trigger = false;  // as placed
  ShapeKey key;          // as built
  Vec3 localPos{0.0f};   // relative to the owner's frame (static: world), centre included
  Quat localRot{1, 0, 0, 0};

  std::unique_ptr<btCollisionShape> shape;  // null when the collider has nothing to collide with
  std::unique_ptr<btTriangleIndexVertexArray> meshArray;
  std::vector<btScalar> meshVertices;  // scaled, what Bullet sees
  std::vector<int> meshTriangles;
  std::vector<Vec2> meshUv;
  std::unique_ptr<btCollisionObject> co;  // Static and Follower placements
  int childIndex = -1;                    // Child placement

  btTransform local() const { return bt(localPos, localRot); }
  int layer() const { return layerIndex(go->layer()); }
};

struct BodySlot : Proxy {
  PhysicsWorld::Impl* world = nullptr;
  Rigidbody* comp = nullptr;
  GameObject* go = nullptr;
  std::uint32_t id = 0;
  GameObject* parentSeen = nullptr;
  int depth = 0;

  std::unique_ptr<btCompoundShape> compound;
  std::unique_ptr<btRigidBody> body;
  std::vector<ColliderSlot*> children;  // by id once the compound is built
  std::vector<ColliderSlot*> followers;
  // One solid collider at the body's origin is the body's shape itself, with
  // no compound around it.
  bool direct = false;
  bool compoundDirty = true;
  bool shapeMoved = false;

  // Settings as applied to Bullet.
  bool kinematic = false, gravity = false;
  float mass = -1;
  int constraints = -1;
  Vec3 gravityApplied{0.0f};

  Vec3 scale{1.0f};  // the object's world scale, this sync
  // The pose as read back from the transform after the world last set or read
  // it: a transform that differs has been moved by scene code.
  Vec3 writtenPos{0.0f};
  Quat writtenRot{1, 0, 0, 0};
  btVector3 velocityBefore{0, 0, 0};
};

}  // namespace detail

using detail::BodySlot;
using detail::ColliderSlot;
using detail::Kind;
using detail::Placement;
using detail::Proxy;
using detail::ShapeKey;

namespace {

Proxy* proxyOf(const btCollisionObject* co) { return co ? static_cast<Proxy*>(co->getUserPointer()) : nullptr; }

BodySlot* ownerOf(Proxy* p) {
  if (!p) return nullptr;
  if (p->kind == Kind::Body) return static_cast<BodySlot*>(p);
  return static_cast<ColliderSlot*>(p)->owner;  // null for static colliders
}

// The single collider of a Static or Follower object, or of a body whose shape
// is that collider's; null for a compound.
ColliderSlot* singleOf(Proxy* p) {
  if (!p) return nullptr;
  if (p->kind != Kind::Body) return static_cast<ColliderSlot*>(p);
  auto* b = static_cast<BodySlot*>(p);
  return b->direct ? b->children.front() : nullptr;
}

bool childShapesMayCollide(const btCollisionShape* a, const btCollisionShape* b);

// The convex shapes colliders are made of.
constexpr int kConvexTypes[] = {BOX_SHAPE_PROXYTYPE, SPHERE_SHAPE_PROXYTYPE, CAPSULE_SHAPE_PROXYTYPE,
                                CONVEX_HULL_SHAPE_PROXYTYPE};
constexpr int kConvexTypeCount = sizeof(kConvexTypes) / sizeof(kConvexTypes[0]);

// Pairs that matter for events only (a trigger on either side, or no dynamic
// body on either side) need no manifold the solver could rest on: one point at
// the shapes' closest features does. GJK on the shapes' cores, margins added;
// penetration depth (EPA) only for collision pairs whose cores overlap; nothing
// kept from earlier steps, so every step's answer is exact.
class ProbeContact final : public btCollisionAlgorithm {
 public:
  ProbeContact(const btCollisionAlgorithmConstructionInfo& ci, const btCollisionObject* a, const btCollisionObject* b,
               bool trigger)
      : btCollisionAlgorithm(ci), manifold_(ci.m_manifold), own_(!ci.m_manifold), trigger_(trigger) {
    if (own_) manifold_ = m_dispatcher->getNewManifold(a, b);
  }
  ~ProbeContact() override {
    if (own_) m_dispatcher->releaseManifold(manifold_);
  }
  void processCollision(const btCollisionObjectWrapper* w0, const btCollisionObjectWrapper* w1, const btDispatcherInfo&,
                        btManifoldResult* out) override {
    out->setPersistentManifold(manifold_);
    if (own_) manifold_->clearManifold();
    const auto* s0 = static_cast<const btConvexShape*>(w0->getCollisionShape());
    const auto* s1 = static_cast<const btConvexShape*>(w1->getCollisionShape());
    const btTransform& t0 = w0->getWorldTransform();
    const btTransform& t1 = w1->getWorldTransform();
    const btScalar m0 = s0->getMarginNonVirtual(), m1 = s1->getMarginNonVirtual();
    btGjkEpaSolver2::sResults r;
    // GJK starts from the last step's separating direction: shapes move little
    // between steps, so it usually needs an iteration or two.
    if (axis_.fuzzyZero()) axis_ = t0.getOrigin() - t1.getOrigin();
    if (axis_.fuzzyZero()) axis_.setValue(0, 1, 0);
    const btVector3 guess = axis_;
    if (btGjkEpaSolver2::Distance(s0, t0, s1, t1, guess, r)) {  // the cores are apart
      axis_ = r.witnesses[0] - r.witnesses[1];
      const btScalar gap = r.distance - m0 - m1;
      if (gap > (trigger_ ? btScalar(0) : btScalar(kContactOffset))) return;
      out->addContactPoint(r.normal, r.witnesses[1] + r.normal * m1, gap);
    } else if (trigger_) {
      out->addContactPoint(btVector3(0, 1, 0), t1.getOrigin(), -(m0 + m1));
    } else if (btGjkEpaSolver2::Penetration(s0, t0, s1, t1, guess, r)) {
      out->addContactPoint(r.normal, r.witnesses[1], r.distance);
    } else {
      out->addContactPoint(btVector3(0, 1, 0), t1.getOrigin(), -(m0 + m1));
    }
  }
  btScalar calculateTimeOfImpact(btCollisionObject*, btCollisionObject*, const btDispatcherInfo&,
                                 btManifoldResult*) override {
    return 1;
  }
  void getAllContactManifolds(btManifoldArray& out) override { out.push_back(manifold_); }

 private:
  btPersistentManifold* manifold_;
  bool own_;
  bool trigger_;
  btVector3 axis_{0, 0, 0};
};

// Event-only pairs get ProbeContact; the rest Bullet's own algorithm.
struct ProbeAwareCreate final : btCollisionAlgorithmCreateFunc {
  btCollisionAlgorithmCreateFunc* fallback = nullptr;
  btCollisionAlgorithm* CreateCollisionAlgorithm(btCollisionAlgorithmConstructionInfo& ci,
                                                 const btCollisionObjectWrapper* a,
                                                 const btCollisionObjectWrapper* b) override {
    const int fa = a->getCollisionObject()->getCollisionFlags();
    const int fb = b->getCollisionObject()->getCollisionFlags();
    constexpr int kNotDynamic = btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_KINEMATIC_OBJECT;
    const bool trigger = (fa | fb) & btCollisionObject::CF_NO_CONTACT_RESPONSE;
    if (!trigger && (!(fa & kNotDynamic) || !(fb & kNotDynamic))) return fallback->CreateCollisionAlgorithm(ci, a, b);
    void* mem = ci.m_dispatcher1->allocateCollisionAlgorithm(sizeof(ProbeContact));
    return new (mem) ProbeContact(ci, a->getCollisionObject(), b->getCollisionObject(), trigger);
  }
};

}  // namespace

// ---------------------------------------------------------------------------

struct PhysicsWorld::Impl {
  // Narrow phase filter: during the Bullet step only what the solver needs;
  // afterwards everything that can raise events.
  struct Dispatcher final : btCollisionDispatcher {
    Dispatcher(btCollisionConfiguration* c, Impl& w) : btCollisionDispatcher(c), world(w) {}
    bool needsCollision(const btCollisionObject* a, const btCollisionObject* b) override {
      return world.wantsNarrowPhase(proxyOf(a), proxyOf(b));
    }
    Impl& world;
  };

  // Broad phase filter: pairs that can never matter are never made.
  struct PairFilter final : btOverlapFilterCallback {
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
      BodySlot* a = ownerOf(proxyOf(static_cast<const btCollisionObject*>(p0->m_clientObject)));
      BodySlot* b = ownerOf(proxyOf(static_cast<const btCollisionObject*>(p1->m_clientObject)));
      return (a || b) && a != b;  // static with static, and a body with itself, never
    }
  };

  struct PairState {
    std::uint64_t key;
    std::uint32_t a, b;  // collider ids, a < b
    std::uint64_t serialA, serialB;
    bool trigger;
  };
  struct Contact {
    Vec3 point, normal;  // normal toward the lower id's collider
    float separation;
  };
  struct RawContact {
    std::uint64_t key;
    ColliderSlot* a;
    ColliderSlot* b;
    bool trigger;
    Contact c;
  };
  enum class EventType { Enter, Stay, Exit };
  struct Event {
    EventType type;
    bool trigger;
    ColliderSlot* a;  // lower id
    ColliderSlot* b;
    std::uint32_t first, count;  // contacts
  };

  Impl(Engine& e);
  ~Impl();

  // Components.
  void attach(Collider& c);
  void detach(Collider& c);
  void attach(Rigidbody& r);
  void detach(Rigidbody& r);

  // Sync.
  void sync();
  void rehome();
  void applySettings(BodySlot& b, bool force);
  void updateMass(BodySlot& b);
  void syncCollider(ColliderSlot& s);
  void syncBodyPose(BodySlot& b);
  void rebuildCompound(BodySlot& b);
  void place(ColliderSlot& s, Placement where);
  void unplace(ColliderSlot& s);
  std::unique_ptr<btCollisionShape> buildShape(ColliderSlot& s, bool convexOnly);
  void addObject(ColliderSlot& s, const btTransform& x, bool follower);
  ShapeKey keyOf(const Collider& c, const Vec3& scale) const;

  // Step.
  void step();
  void writeBack();
  void findPairs();
  void dispatch();
  template <class F>
  void deliver(GameObject& receiver, const Event& ev, const char* what, F&& call);
  void fillCollision(Collision& col, const Event& ev, const ColliderSlot& self, const ColliderSlot& other,
                     bool selfIsA) const;
  static bool stands(const Event& ev) {
    return ev.a->registered && ev.b->registered && !doomed(ev.a->go) && !doomed(ev.b->go);
  }

  // Queries.
  bool wantsNarrowPhase(Proxy* a, Proxy* b) const;
  bool layersCollide(int a, int b) const { return !((ignore[layerIndex(a)] >> layerIndex(b)) & 1u); }
  ColliderSlot* colliderAt(const btCollisionObject* co, int index) const;
  ColliderSlot* alive(std::uint32_t id, std::uint64_t serial) const;
  Vec2 textureCoordAt(const ColliderSlot& s, int triangle, const Vec3& worldPoint) const;
  RaycastHit toHit(ColliderSlot& s, float distance, const Vec3& point, const btVector3& normal, int triangle) const;
  void forgetPairs(std::uint32_t colliderId);

  Engine& engine;
  btDefaultCollisionConfiguration config;
  Dispatcher dispatcher{&config, *this};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
  PairFilter pairFilter;
  ProbeAwareCreate probeCreate[kConvexTypeCount][kConvexTypeCount];

  Vec3 gravity{0, kGravity, 0};
  std::uint32_t ignore[32] = {};
  bool stepping = false;  // inside Bullet's step: solver pairs only
  bool structureDirty = true;
  std::uint64_t nextSerial = 1;

  std::vector<std::unique_ptr<ColliderSlot>> colliders;  // by id
  std::vector<std::unique_ptr<BodySlot>> bodies;         // by id
  std::vector<BodySlot*> bodiesByDepth;                  // parents before children

  std::vector<PairState> pairs;  // overlapping after the last step, by key
  std::vector<RawContact> raw;
  std::vector<PairState> current;
  std::vector<std::pair<std::uint32_t, std::uint32_t>> ranges;  // contacts of current[i]
  std::vector<std::pair<ColliderSlot*, ColliderSlot*>> slots;    // colliders of current[i]
  std::vector<Event> events;
  std::vector<Contact> contacts;
  bool dispatching = false;
  std::vector<std::unique_ptr<ColliderSlot>> retired;  // detached while events were being delivered
  Collision scratch[2];                                // reused: one per side
};

namespace {

// Bullet asks this before testing two child shapes of compounds: children on
// layers that ignore each other never touch.
bool childShapesMayCollide(const btCollisionShape* a, const btCollisionShape* b) {
  auto* sa = static_cast<const ColliderSlot*>(a->getUserPointer());
  auto* sb = static_cast<const ColliderSlot*>(b->getUserPointer());
  if (!sa || !sb) return true;
  return sa->world->layersCollide(sa->layer(), sb->layer());
}

template <class Slot>
void insertById(std::vector<std::unique_ptr<Slot>>& v, std::unique_ptr<Slot> s) {
  auto at = std::lower_bound(v.begin(), v.end(), s->id, [](const std::unique_ptr<Slot>& x, std::uint32_t id) {
    return x->id < id;
  });
  v.insert(at, std::move(s));
}

template <class Slot>
void removeSlot(std::vector<std::unique_ptr<Slot>>& v, const Slot* s) {
  v.erase(std::find_if(v.begin(), v.end(), [s](const std::unique_ptr<Slot>& x) { return x.get() == s; }));
}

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
  gCompoundChildShapePairCallback = &childShapesMayCollide;
  gCompoundCompoundChildShapePairCallback = &childShapesMayCollide;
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
}

// ---------------------------------------------------------------------------
// Registration.

void PhysicsWorld::Impl::attach(Collider& c) {
  auto s = std::make_unique<ColliderSlot>();
  s->world = this;
  s->comp = &c;
  s->go = &c.gameObject();
  s->id = c.id();
  s->serial = nextSerial++;
  s->parentSeen = s->go->parent();
  c.slot_ = s.get();
  insertById(colliders, std::move(s));
  structureDirty = true;
}

void PhysicsWorld::Impl::detach(Collider& c) {
  ColliderSlot* s = c.slot_;
  unplace(*s);
  forgetPairs(s->id);
  c.slot_ = nullptr;
  s->registered = false;
  auto it = std::find_if(colliders.begin(), colliders.end(), [s](const auto& x) { return x.get() == s; });
  if (dispatching) retired.push_back(std::move(*it));  // pending events still point at it
  colliders.erase(it);
}

void PhysicsWorld::Impl::attach(Rigidbody& r) {
  auto b = std::make_unique<BodySlot>();
  b->kind = Kind::Body;
  b->world = this;
  b->comp = &r;
  b->go = &r.gameObject();
  b->id = r.id_;
  b->parentSeen = b->go->parent();
  b->compound = std::make_unique<btCompoundShape>();
  const Transform& t = b->go->transform();
  b->writtenPos = t.position();
  b->writtenRot = t.rotation();
  btRigidBody::btRigidBodyConstructionInfo info(1, nullptr, b->compound.get(), btVector3(1, 1, 1));
  info.m_startWorldTransform = bt(b->writtenPos, b->writtenRot);
  b->body = std::make_unique<btRigidBody>(info);
  btRigidBody& body = *b->body;
  body.setUserPointer(static_cast<Proxy*>(b.get()));
  body.setFlags(body.getFlags() | BT_DISABLE_WORLD_GRAVITY);  // gravity is applied per body
  world.addRigidBody(&body, btBroadphaseProxy::AllFilter, btBroadphaseProxy::AllFilter);
  body.forceActivationState(DISABLE_DEACTIVATION);
  applySettings(*b, true);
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
  r.velocity_ = vec(b->body->getLinearVelocity());
  r.angularVelocity_ = vec(b->body->getAngularVelocity());
  world.removeRigidBody(b->body.get());
  // Its colliders find their new place at the next sync. The compound goes
  // with the body, so its children need not leave it one by one.
  b->children.clear();
  b->direct = false;
  for (auto& s : colliders) {
    if (s->owner != b) continue;
    unplace(*s);
    s->owner = nullptr;
  }
  r.slot_ = nullptr;
  removeSlot(bodies, b);
  bodiesByDepth.clear();
  structureDirty = true;
}

void PhysicsWorld::Impl::forgetPairs(std::uint32_t id) {
  pairs.erase(std::remove_if(pairs.begin(), pairs.end(), [id](const PairState& p) { return p.a == id || p.b == id; }),
              pairs.end());
}

ColliderSlot* PhysicsWorld::Impl::alive(std::uint32_t id, std::uint64_t serial) const {
  auto it = std::lower_bound(colliders.begin(), colliders.end(), id,
                             [](const std::unique_ptr<ColliderSlot>& x, std::uint32_t v) { return x->id < v; });
  ColliderSlot* s = it != colliders.end() && (*it)->id == id && (*it)->serial == serial ? it->get() : nullptr;
  return s && !doomed(s->go) ? s : nullptr;
}

// ---------------------------------------------------------------------------
// Sync: components and transforms into Bullet.

void PhysicsWorld::Impl::sync() {
  for (auto& b : bodies)
    if (b->go->parent() != b->parentSeen) structureDirty = true;
  for (auto& s : colliders)
    if (s->go->parent() != s->parentSeen) structureDirty = true;
  if (structureDirty) rehome();
  for (BodySlot* b : bodiesByDepth) {
    b->scale = compose(b->go, nullptr, Vec3(0.0f)).scale;
    applySettings(*b, false);
  }
  for (auto& s : colliders) syncCollider(*s);
  for (BodySlot* b : bodiesByDepth) {
    if (b->compoundDirty) rebuildCompound(*b);
    syncBodyPose(*b);
  }
}

// Works out which body each collider belongs to after registrations or
// re-parenting, and takes out of Bullet the colliders that have to move.
void PhysicsWorld::Impl::rehome() {
  structureDirty = false;
  std::unordered_map<const GameObject*, BodySlot*> bodyOn;
  bodiesByDepth.clear();
  for (auto& b : bodies) {
    b->parentSeen = b->go->parent();
    b->depth = 0;
    for (const GameObject* o = b->parentSeen; o; o = o->parent()) ++b->depth;
    bodyOn.emplace(b->go, b.get());  // the lowest id wins on an object with two
    bodiesByDepth.push_back(b.get());
  }
  std::stable_sort(bodiesByDepth.begin(), bodiesByDepth.end(),
                   [](const BodySlot* x, const BodySlot* y) { return x->depth < y->depth; });
  for (auto& s : colliders) {
    s->parentSeen = s->go->parent();
    BodySlot* owner = nullptr;
    for (const GameObject* o = s->go; o && !owner; o = o->parent()) {
      auto it = bodyOn.find(o);
      if (it != bodyOn.end()) owner = it->second;
    }
    if (owner != s->owner) {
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
  const bool gravityChanged = r.useGravity_ != b.gravity || gravity != b.gravityApplied;
  if (!force && !massChanged && !kinematicChanged && !gravityChanged) return;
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
    const btScalar m = std::max(b.comp->mass_, 1e-4f);
    btVector3 inertia(0, 0, 0);
    if (!b.children.empty() && !b.compoundDirty) body.getCollisionShape()->calculateLocalInertia(m, inertia);
    for (int i = 0; i < 3; ++i)
      if (!(inertia[i] > 0)) inertia[i] = m / 6;  // a unit cube's, for a body without shape
    body.setMassProps(m, inertia);
    body.setGravity(b.gravity ? bt(gravity) : btVector3(0, 0, 0));
  }
  body.updateInertiaTensor();
}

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
    f.pos *= owner->scale;
    f.scale *= owner->scale;
  }
  const ShapeKey key = keyOf(*s.comp, f.scale);
  const Placement want = !owner ? Placement::Static : s.comp->isTrigger() ? Placement::Follower : Placement::Child;
  if (s.placement != want || s.trigger != s.comp->isTrigger() || !(key == s.key)) {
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
  if (!s.shape) return;
  switch (s.placement) {
    case Placement::Static:
      s.co->setWorldTransform(s.local());
      s.co->setInterpolationWorldTransform(s.local());
      world.updateSingleAabb(s.co.get());
      break;
    case Placement::Child:
      if (owner->direct) owner->compoundDirty = true;  // off the origin now: needs the compound
      else if (!owner->compoundDirty) {
        owner->compound->updateChildTransform(s.childIndex, s.local(), true);
        owner->shapeMoved = true;
      }
      break;
    case Placement::Follower:  // follows the body in syncBodyPose
    case Placement::None: break;
  }
}

void PhysicsWorld::Impl::place(ColliderSlot& s, Placement where) {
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
      if (std::find(c.begin(), c.end(), &s) != c.end()) {
        BodySlot& b = *s.owner;
        c.erase(std::remove(c.begin(), c.end(), &s), c.end());
        if (b.direct) {  // the body's shape was this collider's own
          b.direct = false;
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
  s.shape.reset();
  s.meshArray.reset();
}

void PhysicsWorld::Impl::addObject(ColliderSlot& s, const btTransform& x, bool follower) {
  auto co = std::make_unique<btCollisionObject>();
  co->setCollisionShape(s.shape.get());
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
      const Vec3 half = glm::max(glm::abs(s.key.size) * sc * 0.5f, Vec3(kMinExtent));
      return std::make_unique<btBoxShape>(bt(half));
    }
    case Collider::Shape::Sphere: {
      const float r = std::max(std::abs(s.key.radius) * std::max({sc.x, sc.y, sc.z}), kMinExtent);
      return std::make_unique<btSphereShape>(r);
    }
    case Collider::Shape::Capsule: {
      const int axis = std::clamp(s.key.direction, 0, 2);
      const float radial = std::max(sc[(axis + 1) % 3], sc[(axis + 2) % 3]);
      const float r = std::max(std::abs(s.key.radius) * radial, kMinExtent);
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
      for (int i : t) ok = ok && i >= 0 && i < nv;
      if (!ok) {
        engine.log().error("MeshCollider on '" + s.go->path() + "': the mesh needs 3 or more vertices and whole "
                           "triangles of valid indices; it collides with nothing");
        return nullptr;
      }
      s.meshVertices.resize(v.size() * 3);
      for (size_t i = 0; i < v.size(); ++i) {
        const Vec3 p = v[i] * sc;
        s.meshVertices[3 * i] = p.x;
        s.meshVertices[3 * i + 1] = p.y;
        s.meshVertices[3 * i + 2] = p.z;
      }
      s.meshTriangles = t;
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
  std::sort(b.children.begin(), b.children.end(),
            [](const ColliderSlot* x, const ColliderSlot* y) { return x->id < y->id; });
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
    world.updateSingleAabb(&body);
  }
  const Transform& t = b.go->transform();
  const Vec3 p = t.position();
  const Quat q = t.rotation();
  if (p != b.writtenPos || q != b.writtenRot) {
    // Moved by scene code: a kinematic body sweeps there during the next
    // step (Bullet derives its velocity), a dynamic one is teleported.
    const btTransform x = bt(p, q);
    body.setWorldTransform(x);
    if (!b.kinematic) body.setInterpolationWorldTransform(x);
    b.writtenPos = p;
    b.writtenRot = q;
    world.updateSingleAabb(&body);
  }
  for (ColliderSlot* f : b.followers) {
    f->co->setWorldTransform(body.getWorldTransform() * f->local());
    world.updateSingleAabb(f->co.get());
  }
}

// ---------------------------------------------------------------------------
// The step.

bool PhysicsWorld::Impl::wantsNarrowPhase(Proxy* a, Proxy* b) const {
  if (!a || !b) return false;
  if (stepping) {
    auto dynamicBody = [](Proxy* p) { return p->kind == Kind::Body && !static_cast<BodySlot*>(p)->kinematic; };
    auto trigger = [](Proxy* p) { return p->kind != Kind::Body && static_cast<ColliderSlot*>(p)->trigger; };
    if (!dynamicBody(a) && !dynamicBody(b)) return false;
    if (trigger(a) || trigger(b)) return false;
  }
  // Bodies' children are checked one by one in childShapesMayCollide.
  ColliderSlot* sa = singleOf(a);
  ColliderSlot* sb = singleOf(b);
  return !sa || !sb || layersCollide(sa->layer(), sb->layer());
}

void PhysicsWorld::Impl::step() {
  const float dt = engine.time().fixedDeltaTime();
  sync();
  for (BodySlot* b : bodiesByDepth) {
    btRigidBody& body = *b->body;
    b->velocityBefore = body.getLinearVelocity();
    if (b->kinematic) continue;
    const Rigidbody& r = *b->comp;
    body.setLinearVelocity(body.getLinearVelocity() / (1 + std::max(r.drag_, 0.0f) * dt));
    body.setAngularVelocity(body.getAngularVelocity() / (1 + std::max(r.angularDrag_, 0.0f) * dt));
  }
  stepping = true;
  world.stepSimulation(dt, 1, dt);
  stepping = false;
  writeBack();
  world.performDiscreteCollisionDetection();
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
    for (ColliderSlot* f : b->followers) f->co->setWorldTransform(x * f->local());
  }
}

ColliderSlot* PhysicsWorld::Impl::colliderAt(const btCollisionObject* co, int index) const {
  Proxy* p = proxyOf(co);
  if (!p) return nullptr;
  if (p->kind != Kind::Body) return static_cast<ColliderSlot*>(p);
  const auto* b = static_cast<BodySlot*>(p);
  if (b->direct) return b->children.front();
  const auto& c = b->children;
  return index >= 0 && static_cast<size_t>(index) < c.size() ? c[static_cast<size_t>(index)] : nullptr;
}

// The collider pairs that touch now, from Bullet's contact manifolds, then the
// events from comparing them with the previous step's.
void PhysicsWorld::Impl::findPairs() {
  raw.clear();
  const int manifolds = dispatcher.getNumManifolds();
  for (int i = 0; i < manifolds; ++i) {
    const btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
    const int n = m->getNumContacts();
    if (n == 0) continue;
    const btCollisionObject* o0 = m->getBody0();
    const btCollisionObject* o1 = m->getBody1();
    const size_t first = raw.size();
    for (int j = 0; j < n; ++j) {
      const btManifoldPoint& cp = m->getContactPoint(j);
      ColliderSlot* c0 = colliderAt(o0, cp.m_index0);
      ColliderSlot* c1 = colliderAt(o1, cp.m_index1);
      if (!c0 || !c1 || c0 == c1) continue;
      const bool trigger = c0->trigger || c1->trigger;
      if (cp.getDistance() > (trigger ? 0.0f : kContactOffset)) continue;
      const bool swap = c1->id < c0->id;
      ColliderSlot* a = swap ? c1 : c0;
      ColliderSlot* b = swap ? c0 : c1;
      const std::uint64_t key = (std::uint64_t(a->id) << 32) | b->id;
      // A trigger pair needs one point only.
      if (trigger && raw.size() > first && raw.back().key == key) continue;
      if (!layersCollide(a->layer(), b->layer())) continue;
      const btVector3 normal = swap ? -cp.m_normalWorldOnB : cp.m_normalWorldOnB;  // toward a
      const Vec3 point = vec((cp.getPositionWorldOnA() + cp.getPositionWorldOnB()) * btScalar(0.5));
      raw.push_back({key, a, b, trigger, {point, vec(normal), cp.getDistance()}});
    }
  }
  std::stable_sort(raw.begin(), raw.end(), [](const RawContact& x, const RawContact& y) { return x.key < y.key; });

  // Group by pair; a side waiting to be destroyed takes its pairs with it.
  current.clear();
  ranges.clear();
  contacts.clear();
  slots.clear();
  for (size_t i = 0; i < raw.size();) {
    size_t j = i;
    while (j < raw.size() && raw[j].key == raw[i].key) ++j;
    const RawContact& r = raw[i];
    if (!doomed(r.a->go) && !doomed(r.b->go)) {
      current.push_back({r.key, r.a->id, r.b->id, r.a->serial, r.b->serial, r.trigger});
      slots.emplace_back(r.a, r.b);
      ranges.emplace_back(static_cast<std::uint32_t>(contacts.size()), static_cast<std::uint32_t>(j - i));
      for (size_t k = i; k < j; ++k) contacts.push_back(raw[k].c);
    }
    i = j;
  }

  events.clear();
  auto exit = [this](const PairState& old) {
    ColliderSlot* a = alive(old.a, old.serialA);
    ColliderSlot* b = alive(old.b, old.serialB);
    if (a && b) events.push_back({EventType::Exit, old.trigger, a, b, 0, 0});
  };
  auto now = [&](EventType type, size_t c) {
    events.push_back({type, current[c].trigger, slots[c].first, slots[c].second, ranges[c].first, ranges[c].second});
  };
  size_t p = 0, c = 0;
  while (p < pairs.size() || c < current.size()) {
    if (c == current.size() || (p < pairs.size() && pairs[p].key < current[c].key)) {
      exit(pairs[p++]);
    } else if (p == pairs.size() || current[c].key < pairs[p].key) {
      now(EventType::Enter, c++);
    } else {
      const PairState& old = pairs[p++];
      if (old.trigger == current[c].trigger && old.serialA == current[c].serialA && old.serialB == current[c].serialB) {
        now(EventType::Stay, c++);
      } else {  // a collider turned trigger (or back) while touching
        exit(old);
        now(EventType::Enter, c++);
      }
    }
  }
  pairs.swap(current);
}

void PhysicsWorld::Impl::fillCollision(Collision& col, const Event& ev, const ColliderSlot& self,
                                       const ColliderSlot& other, bool selfIsA) const {
  col.collider = other.comp;
  col.gameObject = other.go;
  col.rigidbody = other.owner ? other.owner->comp : nullptr;
  col.thisCollider = self.comp;
  col.contacts.clear();
  const float sign = selfIsA ? 1.0f : -1.0f;
  Vec3 sum(0.0f);
  for (std::uint32_t i = 0; i < ev.count; ++i) {
    const Contact& c = contacts[ev.first + i];
    col.contacts.push_back({c.point, c.normal * sign, c.separation, self.comp, other.comp});
    sum += c.normal * sign;
  }
  col.normal = glm::dot(sum, sum) > 0 ? glm::normalize(sum) : Vec3(0.0f);
  const Vec3 vSelf = self.owner ? vec(self.owner->velocityBefore) : Vec3(0.0f);
  const Vec3 vOther = other.owner ? vec(other.owner->velocityBefore) : Vec3(0.0f);
  col.relativeVelocity = vOther - vSelf;
}

// Calls `call` on each live component of `receiver` while the pair still
// stands: an earlier callback may have disabled or destroyed either side.
template <class F>
void PhysicsWorld::Impl::deliver(GameObject& receiver, const Event& ev, const char* what, F&& call) {
  for (size_t k = 0;; ++k) {
    // First the pair: if it has gone, the receiver may have gone with it.
    if (!stands(ev) || k >= receiver.components().size()) return;
    Component* c = receiver.components()[k].get();
    if (!c->isActiveAndEnabled() || c->destroyRequested()) continue;
    try {
      call(*c);
    } catch (const std::exception& e) {
      engine.log().error(c->typeName() + "." + what + " on '" + receiver.path() + "' failed: " + e.what());
    }
  }
}

void PhysicsWorld::Impl::dispatch() {
  dispatching = true;
  static constexpr const char* kTriggerNames[] = {"onTriggerEnter", "onTriggerStay", "onTriggerExit"};
  static constexpr const char* kCollisionNames[] = {"onCollisionEnter", "onCollisionStay", "onCollisionExit"};
  for (const Event& ev : events) {
    const int type = static_cast<int>(ev.type);
    for (int side = 0; side < 2; ++side) {
      if (!stands(ev)) break;
      const bool selfIsA = side == 0;
      ColliderSlot& self = selfIsA ? *ev.a : *ev.b;
      ColliderSlot& other = selfIsA ? *ev.b : *ev.a;
      Collider& otherCollider = *other.comp;
      Collision& col = scratch[side];
      if (!ev.trigger) fillCollision(col, ev, self, other, selfIsA);
      auto toComponent = [&](Component& c) {
        if (ev.trigger) {
          switch (ev.type) {
            case EventType::Enter: c.onTriggerEnter(otherCollider); break;
            case EventType::Stay: c.onTriggerStay(otherCollider); break;
            case EventType::Exit: c.onTriggerExit(otherCollider); break;
          }
        } else {
          switch (ev.type) {
            case EventType::Enter: c.onCollisionEnter(col); break;
            case EventType::Stay: c.onCollisionStay(col); break;
            case EventType::Exit: c.onCollisionExit(col); break;
          }
        }
      };
      const char* what = ev.trigger ? kTriggerNames[type] : kCollisionNames[type];
      deliver(*self.go, ev, what, toComponent);
      // Then the body's object, when the collider sits on a descendant of it.
      if (stands(ev) && self.owner && self.owner->go != self.go) deliver(*self.owner->go, ev, what, toComponent);
    }
  }
  dispatching = false;
  retired.clear();
}

// ---------------------------------------------------------------------------
// Casts.

namespace {

struct CastFilter {
  int mask;
  bool ignoreTriggers;
  bool accepts(const ColliderSlot& s) const {
    return ((static_cast<unsigned>(mask) >> s.layer()) & 1u) && !(ignoreTriggers && s.trigger);
  }
  // Bodies pass: their children are filtered one by one.
  bool acceptsObject(const btBroadphaseProxy* p) const {
    Proxy* px = proxyOf(static_cast<const btCollisionObject*>(p->m_clientObject));
    if (!px) return false;
    return px->kind == Kind::Body || accepts(*static_cast<ColliderSlot*>(px));
  }
};

struct CastHit {
  ColliderSlot* slot = nullptr;
  btScalar fraction = 1;
  btVector3 normal{0, 0, 0};
  btVector3 point{0, 0, 0};  // sweeps only
  int triangle = -1;
};

// Keeps the nearest hit, or the nearest per collider.
struct HitCollector {
  bool all = false;
  CastHit best;
  std::vector<CastHit> hits;

  void add(const CastHit& h) {
    if (!all) {
      if (!best.slot || h.fraction < best.fraction || (h.fraction == best.fraction && h.slot->id < best.slot->id))
        best = h;
      return;
    }
    for (CastHit& e : hits)
      if (e.slot == h.slot) {
        if (h.fraction < e.fraction) e = h;
        return;
      }
    hits.push_back(h);
  }
};

int triangleOf(const ColliderSlot& s, const btCollisionWorld::LocalShapeInfo* info) {
  if (!info || s.placement == Placement::Child || s.comp->shape() != Collider::Shape::Mesh) return -1;
  return info->m_triangleIndex;
}

struct RayCallback final : btCollisionWorld::RayResultCallback {
  RayCallback(const PhysicsWorld::Impl& w, CastFilter f, bool all) : world(w), filter(f) {
    collector.all = all;
    // The default ray test against convex shapes loses accuracy on large boxes
    // (a road); the GJK cast is exact enough for wheels standing on them.
    m_flags |= btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
  }
  bool needsCollision(btBroadphaseProxy* p) const override {
    if (!filter.acceptsObject(p)) return false;
    const auto* co = static_cast<const btCollisionObject*>(p->m_clientObject);
    if (co->getCollisionShape()->getShapeType() != BOX_SHAPE_PROXYTYPE) return true;
    // Boxes are tested here, exactly: the general convex ray test misses and
    // lands centimetres off on large boxes such as roads.
    ColliderSlot* s = world.colliderAt(co, -1);
    if (!s || !filter.accepts(*s)) return s == nullptr;
    const auto* box = static_cast<const btBoxShape*>(co->getCollisionShape());
    const btVector3 half = box->getHalfExtentsWithMargin();
    const btTransform& t = co->getWorldTransform();
    const btVector3 a = t.invXform(from), d = t.invXform(to) - a;
    btScalar enter = 0, exit = 1;
    int axis = -1;
    btScalar sign = 0;
    for (int i = 0; i < 3; ++i) {
      if (std::fabs(d[i]) < btScalar(1e-12)) {
        if (a[i] < -half[i] || a[i] > half[i]) return false;
        continue;
      }
      btScalar t0 = (-half[i] - a[i]) / d[i], t1 = (half[i] - a[i]) / d[i];
      const btScalar faceSign = d[i] > 0 ? -1 : 1;  // the face the ray comes in through
      if (t0 > t1) std::swap(t0, t1);
      if (t0 > enter) {
        enter = t0;
        axis = i;
        sign = faceSign;
      }
      exit = std::min(exit, t1);
      if (enter > exit) return false;
    }
    if (axis < 0) return false;  // starts inside: a ray does not hit what it starts in
    if (!collector.all && enter >= m_closestHitFraction) return false;
    btVector3 n(0, 0, 0);
    n[axis] = sign;
    CastHit h;
    h.slot = s;
    h.fraction = enter;
    h.normal = t.getBasis() * n;
    auto& self = const_cast<RayCallback&>(*this);
    self.collector.add(h);
    if (!collector.all) {
      self.m_collisionObject = co;
      self.m_closestHitFraction = collector.best.fraction;
    }
    return false;
  }
  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
    const int index = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
    ColliderSlot* s = world.colliderAt(r.m_collisionObject, index);
    if (!s || !filter.accepts(*s)) return m_closestHitFraction;
    CastHit h;
    h.slot = s;
    h.fraction = r.m_hitFraction;
    h.normal = normalInWorldSpace ? r.m_hitNormalLocal
                                  : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    h.triangle = triangleOf(*s, r.m_localShapeInfo);
    collector.add(h);
    if (!collector.all) {
      m_collisionObject = r.m_collisionObject;
      m_closestHitFraction = collector.best.fraction;
    }
    return m_closestHitFraction;
  }
  const PhysicsWorld::Impl& world;
  CastFilter filter;
  HitCollector collector;
  btVector3 from{0, 0, 0}, to{0, 0, 0};  // the ray, for the exact box test
};

struct SweepCallback final : btCollisionWorld::ConvexResultCallback {
  SweepCallback(const PhysicsWorld::Impl& w, CastFilter f) : world(w), filter(f) {}
  bool needsCollision(btBroadphaseProxy* p) const override { return filter.acceptsObject(p); }
  btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
    const int index = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
    ColliderSlot* s = world.colliderAt(r.m_hitCollisionObject, index);
    if (!s || !filter.accepts(*s)) return m_closestHitFraction;
    CastHit h;
    h.slot = s;
    h.fraction = r.m_hitFraction;
    h.normal = normalInWorldSpace ? r.m_hitNormalLocal
                                  : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    h.point = r.m_hitPointLocal;  // world space, despite the name
    h.triangle = triangleOf(*s, r.m_localShapeInfo);
    collector.add(h);
    m_closestHitFraction = collector.best.fraction;
    return m_closestHitFraction;
  }
  const PhysicsWorld::Impl& world;
  CastFilter filter;
  HitCollector collector;
};

// The cast's unit direction and length, or false when there is nothing to cast.
bool castRay(const Vec3& direction, float maxDistance, Vec3& dir, float& length) {
  const float n = glm::length(direction);
  if (!(n > 1e-12f) || !(maxDistance > 0)) return false;  // NaN fails too
  dir = direction / n;
  length = std::min(maxDistance, kMaxCastDistance);
  return true;
}

}  // namespace

Vec2 PhysicsWorld::Impl::textureCoordAt(const ColliderSlot& s, int triangle, const Vec3& worldPoint) const {
  if (s.meshUv.empty() || !s.co || triangle < 0 || static_cast<size_t>(3 * triangle + 2) >= s.meshTriangles.size())
    return Vec2(0.0f);
  const Vec3 p = vec(s.co->getWorldTransform().invXform(bt(worldPoint)));
  int idx[3];
  Vec3 v[3];
  for (int k = 0; k < 3; ++k) {
    idx[k] = s.meshTriangles[static_cast<size_t>(3 * triangle + k)];
    const btScalar* q = &s.meshVertices[static_cast<size_t>(3 * idx[k])];
    v[k] = Vec3(q[0], q[1], q[2]);
  }
  // Barycentric coordinates of p projected onto the triangle's plane.
  const Vec3 e0 = v[1] - v[0], e1 = v[2] - v[0], d = p - v[0];
  const float d00 = glm::dot(e0, e0), d01 = glm::dot(e0, e1), d11 = glm::dot(e1, e1);
  const float d20 = glm::dot(d, e0), d21 = glm::dot(d, e1);
  const float denom = d00 * d11 - d01 * d01;
  if (!(std::abs(denom) > 0)) return s.meshUv[static_cast<size_t>(idx[0])];
  const float b1 = (d11 * d20 - d01 * d21) / denom;
  const float b2 = (d00 * d21 - d01 * d20) / denom;
  const float b0 = 1 - b1 - b2;
  return s.meshUv[static_cast<size_t>(idx[0])] * b0 + s.meshUv[static_cast<size_t>(idx[1])] * b1 +
         s.meshUv[static_cast<size_t>(idx[2])] * b2;
}

RaycastHit PhysicsWorld::Impl::toHit(ColliderSlot& s, float distance, const Vec3& point, const btVector3& normal,
                                     int triangle) const {
  RaycastHit h;
  h.collider = s.comp;
  h.gameObject = s.go;
  h.rigidbody = s.owner ? s.owner->comp : nullptr;
  h.point = point;
  h.distance = distance;
  const Vec3 n = vec(normal);
  h.normal = glm::dot(n, n) > 0 ? glm::normalize(n) : n;
  h.triangleIndex = triangle;
  if (triangle >= 0) h.textureCoord = textureCoordAt(s, triangle, point);
  return h;
}

// ---------------------------------------------------------------------------
// PhysicsWorld.

PhysicsWorld::PhysicsWorld(Engine& engine) : impl_(std::make_unique<Impl>(engine)) {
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

std::optional<RaycastHit> PhysicsWorld::raycast(const Vec3& origin, const Vec3& direction, float maxDistance,
                                                int layerMask, QueryTriggers triggers) {
  Vec3 dir;
  float length;
  if (!castRay(direction, maxDistance, dir, length)) return std::nullopt;
  impl_->sync();
  RayCallback cb(*impl_, {layerMask, triggers == QueryTriggers::Ignore}, false);
  cb.from = bt(origin);
  cb.to = bt(origin + dir * length);
  impl_->world.rayTest(cb.from, cb.to, cb);
  const CastHit& h = cb.collector.best;
  if (!h.slot) return std::nullopt;
  const float distance = h.fraction * length;
  return impl_->toHit(*h.slot, distance, origin + dir * distance, h.normal, h.triangle);
}

std::vector<RaycastHit> PhysicsWorld::raycastAll(const Vec3& origin, const Vec3& direction, float maxDistance,
                                                 int layerMask, QueryTriggers triggers) {
  std::vector<RaycastHit> out;
  Vec3 dir;
  float length;
  if (!castRay(direction, maxDistance, dir, length)) return out;
  impl_->sync();
  RayCallback cb(*impl_, {layerMask, triggers == QueryTriggers::Ignore}, true);
  cb.from = bt(origin);
  cb.to = bt(origin + dir * length);
  impl_->world.rayTest(cb.from, cb.to, cb);
  auto& hits = cb.collector.hits;
  std::sort(hits.begin(), hits.end(), [](const CastHit& x, const CastHit& y) {
    return x.fraction != y.fraction ? x.fraction < y.fraction : x.slot->id < y.slot->id;
  });
  for (const CastHit& h : hits) {
    const float distance = h.fraction * length;
    out.push_back(impl_->toHit(*h.slot, distance, origin + dir * distance, h.normal, h.triangle));
  }
  return out;
}

std::optional<RaycastHit> PhysicsWorld::linecast(const Vec3& from, const Vec3& to, int layerMask,
                                                 QueryTriggers triggers) {
  return raycast(from, to - from, glm::length(to - from), layerMask, triggers);
}

std::optional<RaycastHit> PhysicsWorld::sphereCast(const Vec3& origin, float radius, const Vec3& direction,
                                                   float maxDistance, int layerMask, QueryTriggers triggers) {
  Vec3 dir;
  float length;
  if (!castRay(direction, maxDistance, dir, length) || !(radius > 0)) return std::nullopt;
  impl_->sync();
  btSphereShape sphere(radius);
  btTransform from = btTransform::getIdentity(), to = btTransform::getIdentity();
  from.setOrigin(bt(origin));
  to.setOrigin(bt(origin + dir * length));
  SweepCallback cb(*impl_, {layerMask, triggers == QueryTriggers::Ignore});
  impl_->world.convexSweepTest(&sphere, from, to, cb);
  const CastHit& h = cb.collector.best;
  if (!h.slot) return std::nullopt;
  return impl_->toHit(*h.slot, h.fraction * length, vec(h.point), h.normal, h.triangle);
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
  if (slot_) return;
  if (PhysicsWorld* w = worldOf(*this)) w->impl_->attach(*this);
}

void Collider::onDisable() {
  if (slot_) slot_->world->detach(*this);
}

Rigidbody* Collider::attachedRigidbody() const {
  for (const GameObject* o = &gameObject(); o; o = o->parent())
    for (const auto& c : o->components())
      if (auto* r = dynamic_cast<Rigidbody*>(c.get()); r && r->isActiveAndEnabled()) return r;
  return nullptr;
}

Bounds Collider::bounds() const {
  if (slot_) slot_->world->sync();
  if (!slot_ || !slot_->shape) return {transform().position(), Vec3(0.0f)};
  btTransform x;
  if (slot_->placement == Placement::Child) x = slot_->owner->body->getWorldTransform() * slot_->local();
  else x = slot_->co->getWorldTransform();
  btVector3 lo, hi;
  slot_->shape->getAabb(x, lo, hi);
  return {vec((lo + hi) * btScalar(0.5)), vec((hi - lo) * btScalar(0.5))};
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
  if (slot_) slot_->world->applySettings(*slot_, false);
}

Vec3 Rigidbody::velocity() const { return slot_ ? vec(slot_->body->getLinearVelocity()) : velocity_; }

void Rigidbody::setVelocity(const Vec3& v) {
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
  if (!slot_) return velocity_ + glm::cross(angularVelocity_, p - transform().position());
  const btRigidBody& b = *slot_->body;
  return vec(b.getVelocityInLocalPoint(bt(p) - b.getWorldTransform().getOrigin()));
}

void Rigidbody::addForce(const Vec3& f, ForceMode mode) { addForceAtPosition(f, position(), mode); }

void Rigidbody::addForceAtPosition(const Vec3& f, const Vec3& point, ForceMode mode) {
  if (!slot_ || slot_->kinematic) return;
  btRigidBody& b = *slot_->body;
  const btVector3 rel = bt(point) - b.getWorldTransform().getOrigin();
  const btScalar m = b.getInvMass() > 0 ? 1 / b.getInvMass() : 0;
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
      b.setAngularVelocity(b.getAngularVelocity() +
                           bt(t) * b.getAngularFactor() * engine().time().fixedDeltaTime());
      break;
    case ForceMode::VelocityChange: b.setAngularVelocity(b.getAngularVelocity() + bt(t) * b.getAngularFactor()); break;
  }
}

Vec3 Rigidbody::position() const {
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
  s.body->setInterpolationWorldTransform(x);
  s.writtenPos = transform().position();
  s.writtenRot = transform().rotation();
  s.world->world.updateSingleAabb(s.body.get());
}

void Rigidbody::setRotation(const Quat& q) {
  transform().setRotation(q);
  if (!slot_) return;
  BodySlot& s = *slot_;
  btTransform x = s.body->getWorldTransform();
  x.setRotation(bt(glm::normalize(q)));
  s.body->setWorldTransform(x);
  s.body->setInterpolationWorldTransform(x);
  s.writtenPos = transform().position();
  s.writtenRot = transform().rotation();
  s.world->world.updateSingleAabb(s.body.get());
}

void Rigidbody::movePosition(const Vec3& p) { transform().setPosition(p); }

void Rigidbody::moveRotation(const Quat& q) { transform().setRotation(q); }

}  // namespace engine
