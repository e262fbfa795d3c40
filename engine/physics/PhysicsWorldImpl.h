#pragma once
// The inside of the physics world, shared by its sources: the Bullet objects
// behind the components and the world's state. Bullet types stay in these
// files; nothing outside engine/physics includes this header.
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
// The sources, one concept each:
//  - PhysicsBodies.cpp: registering components, and bringing Bullet's bodies,
//    shapes and poses up to date with them (the sync);
//  - PhysicsContacts.cpp: the narrow phase filters, contact pairs and the
//    trigger and collision events;
//  - PhysicsCasts.cpp: rays and sphere sweeps;
//  - PhysicsWorld.cpp: the world itself and its step.

#include <btBulletCollisionCommon.h>
#include <btBulletDynamicsCommon.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

namespace engine {

namespace detail {

inline constexpr float kGravity = -9.81f;
inline constexpr float kContactOffset = 0.01f;    // collision pairs count as touching this close
inline constexpr float kMinExtent = 1e-4f;        // the smallest half extent or radius a shape gets
inline constexpr float kHullMargin = 0.005f;      // convex hulls grow by their margin
inline constexpr float kMaxCastDistance = 10000;  // an unbounded cast stops here (float precision)

inline btVector3 bt(const Vec3& v) { return {v.x, v.y, v.z}; }
inline btQuaternion bt(const Quat& q) { return {q.x, q.y, q.z, q.w}; }
inline btTransform bt(const Vec3& p, const Quat& q) { return btTransform(bt(glm::normalize(q)), bt(p)); }
inline Vec3 vec(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
inline Quat quat(const btQuaternion& q) { return Quat(q.w(), q.x(), q.y(), q.z()); }

// A layer as an index into the ignore matrix; out-of-range layers count as 0.
inline int layerIndex(int layer) { return layer >= 0 && layer < 32 ? layer : 0; }

// True once an object or one of its ancestors is waiting to be destroyed.
inline bool doomed(const GameObject* o) {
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
inline Frame compose(const GameObject* o, const GameObject* stop, Vec3 point) {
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

inline Vec3 centerOf(const Collider& c) {
  switch (c.shape()) {
    case Collider::Shape::Box: return static_cast<const BoxCollider&>(c).center();
    case Collider::Shape::Sphere: return static_cast<const SphereCollider&>(c).center();
    case Collider::Shape::Capsule: return static_cast<const CapsuleCollider&>(c).center();
    case Collider::Shape::Mesh: break;
  }
  return Vec3(0.0f);
}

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
struct Watch;

struct ColliderSlot : Proxy {
  PhysicsWorld::Impl* world = nullptr;
  Collider* comp = nullptr;
  GameObject* go = nullptr;
  std::uint32_t id = 0;
  std::uint64_t serial = 0;  // tells a re-registered collider from its earlier self
  bool registered = true;    // false once detached (the slot may outlive that during dispatch)
  Watch* watch = nullptr;    // its object's
  bool dirty = false;        // waiting for the next sync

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
  Watch* watch = nullptr;  // its object's
  bool dirty = false;      // waiting for the next sync
  int depth = 0;
  int order = 0;  // in bodiesByDepth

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

// The world watches the transform of every object that carries a collider or
// a body, and of every ancestor of one: a change marks the colliders and
// bodies on the object and below it for the next sync, so a sync (each cast,
// each step) does work only for what moved. Objects with no watch have no
// collider or body anywhere below them.
struct Watch final : TransformObserver {
  PhysicsWorld::Impl* world = nullptr;
  GameObject* go = nullptr;
  size_t index = 0;     // in the world's list of watches
  bool queued = false;  // in the world's list of moved watches
  std::vector<ColliderSlot*> colliders;  // on this object
  std::vector<BodySlot*> bodies;

  void transformChanged() override;
  void parentChanged() override;
  void transformDestroyed() override;
};

inline Proxy* proxyOf(const btCollisionObject* co) { return co ? static_cast<Proxy*>(co->getUserPointer()) : nullptr; }

inline BodySlot* ownerOf(Proxy* p) {
  if (!p) return nullptr;
  if (p->kind == Kind::Body) return static_cast<BodySlot*>(p);
  return static_cast<ColliderSlot*>(p)->owner;  // null for static colliders
}

// The single collider of a Static or Follower object, or of a body whose shape
// is that collider's; null for a compound.
inline ColliderSlot* singleOf(Proxy* p) {
  if (!p) return nullptr;
  if (p->kind != Kind::Body) return static_cast<ColliderSlot*>(p);
  auto* b = static_cast<BodySlot*>(p);
  return b->direct ? b->children.front() : nullptr;
}

// The convex shapes colliders are made of.
inline constexpr int kConvexTypes[] = {BOX_SHAPE_PROXYTYPE, SPHERE_SHAPE_PROXYTYPE, CAPSULE_SHAPE_PROXYTYPE,
                                       CONVEX_HULL_SHAPE_PROXYTYPE};
inline constexpr int kConvexTypeCount = sizeof(kConvexTypes) / sizeof(kConvexTypes[0]);

// Event-only pairs (a trigger on either side, or no dynamic body on either
// side) get the world's own contact probe; the rest Bullet's own algorithm.
struct ProbeAwareCreate final : btCollisionAlgorithmCreateFunc {
  btCollisionAlgorithmCreateFunc* fallback = nullptr;
  btCollisionAlgorithm* CreateCollisionAlgorithm(btCollisionAlgorithmConstructionInfo& ci,
                                                 const btCollisionObjectWrapper* a,
                                                 const btCollisionObjectWrapper* b) override;
};

// Bullet asks this before testing two child shapes of compounds.
bool childShapesMayCollide(const btCollisionShape* a, const btCollisionShape* b);

}  // namespace detail

using namespace detail;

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
    std::uint32_t order;  // as found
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
  // Before a step, the bounds of bodies and followers are left to the step,
  // which updates those of every moving object itself.
  void sync(bool beforeStep = false);
  Watch& watch(GameObject& o);  // o's watch, with its ancestors', made where missing
  void forget(Watch& w);
  void markDirty(ColliderSlot& s);
  void markDirty(BodySlot& b);
  void markSubtree(const GameObject& o);
  void markAll();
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
  bool boundsLater = false;  // this sync leaves moving objects' bounds to the step
  std::uint64_t nextSerial = 1;
  // Creation order of the components; 0 is "not numbered yet".
  std::uint32_t nextColliderId = 1;
  std::uint32_t nextBodyId = 1;

  std::vector<std::unique_ptr<ColliderSlot>> colliders;  // by id
  std::vector<std::unique_ptr<BodySlot>> bodies;         // by id
  std::vector<BodySlot*> bodiesByDepth;                  // parents before children

  std::vector<std::unique_ptr<Watch>> watches;
  std::vector<Watch*> moved;                // transforms changed since the last sync
  std::vector<ColliderSlot*> dirtyColliders;
  std::vector<BodySlot*> dirtyBodies;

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

}  // namespace engine
