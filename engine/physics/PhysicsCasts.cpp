// Casts: rays and sphere sweeps through Bullet's world, filtered by layer
// mask and trigger choice, with exact rays against boxes and texture
// coordinates on meshes.

#include "engine/physics/PhysicsWorldImpl.h"

#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

#include <algorithm>
#include <cmath>

namespace engine {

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

// The collider a ray's or a sweep's result hit: a child of a body is told by
// the index Bullet reports.
template <class Result>
ColliderSlot* slotHit(const PhysicsWorld::Impl& world, const Result& r, const btCollisionObject* co) {
  return world.colliderAt(co, r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1);
}

// What a ray's or a sweep's result says of its hit on `s`, the normal in world space.
template <class Result>
CastHit hitOf(ColliderSlot& s, const Result& r, const btCollisionObject* co, bool normalInWorldSpace) {
  CastHit h;
  h.slot = &s;
  h.fraction = r.m_hitFraction;
  h.normal = normalInWorldSpace ? r.m_hitNormalLocal : co->getWorldTransform().getBasis() * r.m_hitNormalLocal;
  h.triangle = triangleOf(s, r.m_localShapeInfo);
  return h;
}

// Whether `from` lies inside the shape a ray result reports (for a child of a
// body, the child the result names): Bullet reports the way out of a sphere, a
// capsule or a body's box the ray starts in, and a ray does not hit what it
// starts in.
bool startsInside(const btCollisionObject* co, const btCollisionWorld::LocalShapeInfo* info, const btVector3& from) {
  const btCollisionShape* shape = co->getCollisionShape();
  btTransform t = co->getWorldTransform();
  if (shape->getShapeType() == COMPOUND_SHAPE_PROXYTYPE) {
    const auto* compound = static_cast<const btCompoundShape*>(shape);
    const int i = info ? info->m_triangleIndex : -1;
    if (i < 0 || i >= compound->getNumChildShapes()) return false;
    t = t * compound->getChildTransform(i);
    shape = compound->getChildShape(i);
  }
  const btVector3 p = t.invXform(from);
  switch (shape->getShapeType()) {
    case SPHERE_SHAPE_PROXYTYPE:
      return p.length() < static_cast<const btSphereShape*>(shape)->getRadius();
    case CAPSULE_SHAPE_PROXYTYPE: {
      const auto* c = static_cast<const btCapsuleShape*>(shape);
      const int up = c->getUpAxis();
      btVector3 axis(0, 0, 0);  // the nearest point of the capsule's axis
      axis[up] = std::clamp(p[up], -c->getHalfHeight(), c->getHalfHeight());
      return (p - axis).length() < c->getRadius();
    }
    case BOX_SHAPE_PROXYTYPE: {
      const btVector3 half = static_cast<const btBoxShape*>(shape)->getHalfExtentsWithMargin();
      return std::fabs(p.x()) < half.x() && std::fabs(p.y()) < half.y() && std::fabs(p.z()) < half.z();
    }
    default:
      return false;
  }
}

struct RayCallback final : btCollisionWorld::RayResultCallback {
  RayCallback(const PhysicsWorld::Impl& w, CastFilter f, bool all) : world(w), filter(f) {
    collector.all = all;
    // The default ray test against convex shapes loses accuracy on large boxes
    // (a road); the GJK cast is exact enough for wheels standing on them.
    m_flags |= btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
  }
  // Boxes, and bodies made of a few boxes, are tested here, exactly: the
  // general convex ray test misses and lands centimetres off on large boxes
  // such as roads, and costs far more.
  bool needsCollision(btBroadphaseProxy* p) const override {
    if (!filter.acceptsObject(p)) return false;
    const auto* co = static_cast<const btCollisionObject*>(p->m_clientObject);
    const btCollisionShape* shape = co->getCollisionShape();
    if (shape->getShapeType() == BOX_SHAPE_PROXYTYPE) {
      ColliderSlot* s = world.colliderAt(co, -1);
      if (!s || !filter.accepts(*s)) return s == nullptr;
      testBox(*s, *static_cast<const btBoxShape*>(shape), co->getWorldTransform(), co);
      return false;
    }
    if (shape->getShapeType() != COMPOUND_SHAPE_PROXYTYPE) return true;
    const auto* compound = static_cast<const btCompoundShape*>(shape);
    const int n = compound->getNumChildShapes();
    if (n > kExactChildren) return true;
    for (int i = 0; i < n; ++i)
      if (compound->getChildShape(i)->getShapeType() != BOX_SHAPE_PROXYTYPE) return true;
    for (int i = 0; i < n; ++i) {
      ColliderSlot* s = world.colliderAt(co, i);
      if (!s || !filter.accepts(*s)) continue;
      testBox(*s, *static_cast<const btBoxShape*>(compound->getChildShape(i)),
              co->getWorldTransform() * compound->getChildTransform(i), co);
    }
    return false;
  }
  // Bodies of more children than this go through Bullet's tree of them.
  static constexpr int kExactChildren = 8;
  // The ray against one box at pose `t`; a ray that starts inside does not hit it.
  void testBox(ColliderSlot& s, const btBoxShape& box, const btTransform& t, const btCollisionObject* co) const {
    const btVector3 half = box.getHalfExtentsWithMargin();
    const btVector3 a = t.invXform(from), d = t.invXform(to) - a;
    btScalar enter = 0, exit = 1;
    int axis = -1;
    btScalar sign = 0;
    for (int i = 0; i < 3; ++i) {
      if (std::fabs(d[i]) < btScalar(1e-12)) {
        if (a[i] < -half[i] || a[i] > half[i]) return;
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
      if (enter > exit) return;
    }
    if (axis < 0) return;  // starts inside: a ray does not hit what it starts in
    if (!collector.all && enter >= m_closestHitFraction) return;
    btVector3 n(0, 0, 0);
    n[axis] = sign;
    CastHit h;
    h.slot = &s;
    h.fraction = enter;
    h.normal = t.getBasis() * n;
    auto& self = const_cast<RayCallback&>(*this);
    self.collector.add(h);
    if (!collector.all) {
      self.m_collisionObject = co;
      self.m_closestHitFraction = collector.best.fraction;
    }
  }
  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
    ColliderSlot* s = slotHit(world, r, r.m_collisionObject);
    if (!s || !filter.accepts(*s)) return m_closestHitFraction;
    if (startsInside(r.m_collisionObject, r.m_localShapeInfo, from)) return m_closestHitFraction;
    collector.add(hitOf(*s, r, r.m_collisionObject, normalInWorldSpace));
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
    ColliderSlot* s = slotHit(world, r, r.m_hitCollisionObject);
    if (!s || !filter.accepts(*s)) return m_closestHitFraction;
    CastHit h = hitOf(*s, r, r.m_hitCollisionObject, normalInWorldSpace);
    h.point = r.m_hitPointLocal;  // world space, despite the name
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

}  // namespace engine
