// Contacts and events: which pairs the narrow phase tests and how, the
// overlapping collider pairs after a step, and the trigger and collision
// events made from them.
//
// Pairs no solver needs (trigger pairs, and pairs without a dynamic body) are
// tested by ProbeContact: a fresh answer each step and no more work than the
// events need.

#include "engine/physics/PhysicsWorldImpl.h"

#include <BulletCollision/NarrowPhaseCollision/btGjkEpa2.h>

#include <algorithm>
#include <cmath>
#include <exception>
#include <string>

namespace engine {

namespace {

// The distance between a box's core and another convex core when the other's
// nearest point lies over one of the box's faces, or the proof that they are
// farther apart than `limit`; otherwise neither (`found` and `apart` false).
// Exact: the other lies beyond the face's plane by `distance`, and its
// nearest point has its foot on the face.
struct FaceAnswer {
  bool apart = false;
  bool found = false;
  btScalar distance = 0;
  btVector3 axis{0, 0, 0};  // unit, from the box toward the other
  btVector3 onBox{0, 0, 0}, onOther{0, 0, 0};
};

FaceAnswer boxFaces(const btBoxShape& box, const btTransform& tb, const btConvexShape& other, const btTransform& to,
                    btScalar limit) {
  FaceAnswer r;
  const btVector3 h = box.getHalfExtentsWithoutMargin();
  const btMatrix3x3& basis = tb.getBasis();
  const btVector3 d = to.getOrigin() - tb.getOrigin();
  for (int i = 0; i < 3; ++i) {
    const btVector3 a = basis.getColumn(i);
    const btVector3 toward = a.dot(d) < 0 ? -a : a;
    const btVector3 p = to(other.localGetSupportVertexWithoutMarginNonVirtual((-toward) * to.getBasis()));
    const btVector3 rel = p - tb.getOrigin();
    const btScalar sep = toward.dot(rel) - h[i];
    if (sep > limit) {
      r.apart = true;
      return r;
    }
    if (sep < 0) continue;
    const int j = (i + 1) % 3, k = (i + 2) % 3;
    if (std::fabs(basis.getColumn(j).dot(rel)) <= h[j] && std::fabs(basis.getColumn(k).dot(rel)) <= h[k]) {
      r.found = true;
      r.distance = sep;
      r.axis = toward;
      r.onOther = p;
      r.onBox = p - toward * sep;
      return r;
    }
  }
  return r;
}

// The separating axis test on two boxes' cores: the largest separation along
// the 15 axes (negative when the cores overlap). The cores are at least that
// far apart.
btScalar boxSeparation(const btBoxShape& a, const btTransform& ta, const btBoxShape& b, const btTransform& tb) {
  const btVector3 ha = a.getHalfExtentsWithoutMargin(), hb = b.getHalfExtentsWithoutMargin();
  const btMatrix3x3 r = ta.getBasis().transposeTimes(tb.getBasis());  // b's axes in a's frame
  const btVector3 t = (tb.getOrigin() - ta.getOrigin()) * ta.getBasis();  // b's centre in a's frame
  btScalar abs[3][3];
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) abs[i][j] = std::fabs(r[i][j]) + btScalar(1e-6);
  btScalar best = -BT_LARGE_FLOAT;
  for (int i = 0; i < 3; ++i)
    best = std::max(best, std::fabs(t[i]) - ha[i] - (hb[0] * abs[i][0] + hb[1] * abs[i][1] + hb[2] * abs[i][2]));
  for (int j = 0; j < 3; ++j) {
    const btScalar along = t[0] * r[0][j] + t[1] * r[1][j] + t[2] * r[2][j];
    best = std::max(best, std::fabs(along) - hb[j] - (ha[0] * abs[0][j] + ha[1] * abs[1][j] + ha[2] * abs[2][j]));
  }
  for (int i = 0; i < 3; ++i) {
    const int i1 = (i + 1) % 3, i2 = (i + 2) % 3;
    for (int j = 0; j < 3; ++j) {
      const int j1 = (j + 1) % 3, j2 = (j + 2) % 3;
      const btScalar length = std::sqrt(std::max(btScalar(0), 1 - r[i][j] * r[i][j]));
      if (length < btScalar(1e-4)) continue;  // parallel edges: the face axes cover them
      const btScalar ra = ha[i1] * abs[i2][j] + ha[i2] * abs[i1][j];
      const btScalar rb = hb[j1] * abs[i][j2] + hb[j2] * abs[i][j1];
      const btScalar along = t[i2] * r[i1][j] - t[i1] * r[i2][j];
      best = std::max(best, (std::fabs(along) - ra - rb) / length);
    }
  }
  return best;
}

// Pairs that matter for events only (a trigger on either side, or no dynamic
// body on either side) need no manifold the solver could rest on: one point at
// the shapes' closest features does. GJK on the shapes' cores, margins added;
// penetration depth (EPA) only for collision pairs whose cores overlap; nothing
// kept from earlier steps, so every step's answer is exact. Pairs with a box
// are first asked of the box's faces (and two boxes of the separating axis
// test), which settle most of them exactly and far more cheaply: shapes apart,
// cores overlapping, or the distance when the nearest point lies over a face.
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
    whole_ = w0->m_index < 0 && w1->m_index < 0 && !w0->m_parent && !w1->m_parent;
    const auto* s0 = static_cast<const btConvexShape*>(w0->getCollisionShape());
    const auto* s1 = static_cast<const btConvexShape*>(w1->getCollisionShape());
    const btTransform& t0 = w0->getWorldTransform();
    const btTransform& t1 = w1->getWorldTransform();
    const btScalar m0 = s0->getMarginNonVirtual(), m1 = s1->getMarginNonVirtual();
    const btScalar reach = trigger_ ? btScalar(0) : btScalar(kContactOffset);
    const btScalar limit = m0 + m1 + reach;  // cores farther apart than this do not touch
    const auto* b0 = s0->getShapeType() == BOX_SHAPE_PROXYTYPE ? static_cast<const btBoxShape*>(s0) : nullptr;
    const auto* b1 = s1->getShapeType() == BOX_SHAPE_PROXYTYPE ? static_cast<const btBoxShape*>(s1) : nullptr;
    // Two boxes: the separating axis test settles shapes far apart, and cores
    // that overlap. Trigger pairs ask it first, as they are often inside
    // each other; collision pairs after the faces, as they mostly rest on them.
    bool separationKnown = false, coresOverlap = false;
    auto separate = [&] {
      separationKnown = true;
      const btScalar sep = boxSeparation(*b0, t0, *b1, t1);
      coresOverlap = sep < 0;
      return sep > limit;
    };
    if (b0 && b1 && trigger_ && separate()) return;
    if (coresOverlap && trigger_) {
      add(out, btVector3(0, 1, 0), t1.getOrigin(), -(m0 + m1));
      return;
    }
    if (!coresOverlap && (b0 || b1)) {
      // The larger box first: the other's nearest point more likely lies over its faces.
      auto volume = [](const btBoxShape* b) {
        if (!b) return btScalar(-1);
        const btVector3 h = b->getHalfExtentsWithoutMargin();
        return h.x() * h.y() * h.z();
      };
      const int first = volume(b0) >= volume(b1) ? 0 : 1;
      for (int k = 0; k < 2; ++k) {
        const int side = k == 0 ? first : 1 - first;
        const btBoxShape* box = side == 0 ? b0 : b1;
        if (!box) continue;
        const FaceAnswer f = side == 0 ? boxFaces(*box, t0, *s1, t1, limit) : boxFaces(*box, t1, *s0, t0, limit);
        if (f.apart) return;
        if (!f.found) continue;
        // The normal points from shape 1 toward shape 0; the point is on shape 1's surface.
        const btVector3 normal = side == 0 ? -f.axis : f.axis;
        const btVector3 on1 = side == 0 ? f.onOther : f.onBox;
        add(out, normal, on1 + normal * m1, f.distance - m0 - m1);
        return;
      }
      if (b0 && b1 && !separationKnown) {
        if (separate()) return;
        if (coresOverlap && trigger_) {
          add(out, btVector3(0, 1, 0), t1.getOrigin(), -(m0 + m1));
          return;
        }
      }
    }
    btGjkEpaSolver2::sResults r;
    // GJK starts from the last step's separating direction: shapes move little
    // between steps, so it usually needs an iteration or two.
    if (axis_.fuzzyZero()) axis_ = t0.getOrigin() - t1.getOrigin();
    if (axis_.fuzzyZero()) axis_.setValue(0, 1, 0);
    const btVector3 guess = axis_;
    if (btGjkEpaSolver2::Distance(s0, t0, s1, t1, guess, r)) {  // the cores are apart
      axis_ = r.witnesses[0] - r.witnesses[1];
      const btScalar gap = r.distance - m0 - m1;
      if (gap > reach) return;
      add(out, r.normal, r.witnesses[1] + r.normal * m1, gap);
    } else if (trigger_) {
      add(out, btVector3(0, 1, 0), t1.getOrigin(), -(m0 + m1));
    } else if (btGjkEpaSolver2::Penetration(s0, t0, s1, t1, guess, r)) {
      add(out, r.normal, r.witnesses[1], r.distance);
    } else {
      add(out, btVector3(0, 1, 0), t1.getOrigin(), -(m0 + m1));
    }
  }
  btScalar calculateTimeOfImpact(btCollisionObject*, btCollisionObject*, const btDispatcherInfo&,
                                 btManifoldResult*) override {
    return 1;
  }
  void getAllContactManifolds(btManifoldArray& out) override { out.push_back(manifold_); }

 private:
  // One point, the normal from shape 1 toward shape 0, the point on shape 1.
  // The probe's own manifold was emptied for this answer and is read only for
  // events, so a pair of whole objects puts the point straight in; compound
  // children (whose child indices the result carries) take Bullet's usual path.
  void add(btManifoldResult* out, const btVector3& normalOnB, const btVector3& pointOnB, btScalar depth) {
    const btCollisionObject* a = out->getBody0Internal();
    const btCollisionObject* b = out->getBody1Internal();
    if (!own_ || !whole_ || manifold_->getBody0() != a) {
      out->addContactPoint(normalOnB, pointOnB, depth);
      return;
    }
    const btVector3 pointOnA = pointOnB + normalOnB * depth;
    btManifoldPoint p(a->getWorldTransform().invXform(pointOnA), b->getWorldTransform().invXform(pointOnB), normalOnB,
                      depth);
    p.m_positionWorldOnA = pointOnA;
    p.m_positionWorldOnB = pointOnB;
    manifold_->addManifoldPoint(p);
  }

  btPersistentManifold* manifold_;
  bool own_;
  bool trigger_;
  bool whole_ = false;  // this answer is for two whole objects, no compound's children
  btVector3 axis_{0, 0, 0};
};

}  // namespace

btCollisionAlgorithm* detail::ProbeAwareCreate::CreateCollisionAlgorithm(btCollisionAlgorithmConstructionInfo& ci,
                                                                       const btCollisionObjectWrapper* a,
                                                                       const btCollisionObjectWrapper* b) {
  const int fa = a->getCollisionObject()->getCollisionFlags();
  const int fb = b->getCollisionObject()->getCollisionFlags();
  constexpr int kNotDynamic = btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_KINEMATIC_OBJECT;
  const bool trigger = (fa | fb) & btCollisionObject::CF_NO_CONTACT_RESPONSE;
  if (!trigger && (!(fa & kNotDynamic) || !(fb & kNotDynamic))) return fallback->CreateCollisionAlgorithm(ci, a, b);
  void* mem = ci.m_dispatcher1->allocateCollisionAlgorithm(sizeof(ProbeContact));
  return new (mem) ProbeContact(ci, a->getCollisionObject(), b->getCollisionObject(), trigger);
}

// Bullet asks this before testing two child shapes of compounds: children on
// layers that ignore each other never touch.
bool detail::childShapesMayCollide(const btCollisionShape* a, const btCollisionShape* b) {
  auto* sa = static_cast<const ColliderSlot*>(a->getUserPointer());
  auto* sb = static_cast<const ColliderSlot*>(b->getUserPointer());
  if (!sa || !sb) return true;
  return sa->world->layersCollide(sa->layer(), sb->layer());
}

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

ColliderSlot* PhysicsWorld::Impl::colliderAt(const btCollisionObject* co, int index) const {
  Proxy* p = proxyOf(co);
  if (!p) return nullptr;
  if (p->kind != Kind::Body) return static_cast<ColliderSlot*>(p);
  const auto* b = static_cast<BodySlot*>(p);
  if (b->direct) return b->children.front();
  const auto& c = b->children;
  return index >= 0 && static_cast<size_t>(index) < c.size() ? c[static_cast<size_t>(index)] : nullptr;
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
      raw.push_back({key, 0, a, b, trigger, {point, vec(normal), cp.getDistance()}});
    }
  }
  // By pair, each pair's points in the order Bullet gave them.
  for (size_t i = 0; i < raw.size(); ++i) raw[i].order = static_cast<std::uint32_t>(i);
  std::sort(raw.begin(), raw.end(),
            [](const RawContact& x, const RawContact& y) { return x.key != y.key ? x.key < y.key : x.order < y.order; });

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
// stands (the caller has seen it stand): a callback may disable or destroy
// either side, and the receiver with it. Only a callback can change that, so
// the pair is looked at again after each.
template <class F>
void PhysicsWorld::Impl::deliver(GameObject& receiver, const Event& ev, const char* what, F&& call) {
  const unsigned wanted = ev.trigger ? kTriggerEvents : kCollisionEvents;
  for (size_t k = 0; k < receiver.components().size(); ++k) {
    Component* c = receiver.components()[k].get();
    if (!c->overrides(wanted) || !c->isActiveAndEnabled() || c->destroyRequested()) continue;
    try {
      call(*c);
    } catch (const std::exception& e) {
      engine.log().error(c->typeName() + "." + what + " on '" + receiver.path() + "' failed: " + e.what());
    }
    if (!stands(ev)) return;
  }
}

namespace {
bool hears(const GameObject& o, bool trigger) {
  const unsigned wanted = trigger ? kTriggerEvents : kCollisionEvents;
  for (const auto& c : o.components())
    if (c->overrides(wanted)) return true;
  return false;
}
}  // namespace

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
      // Components that do not take these events need neither the call nor the contacts.
      GameObject* bodyObject = self.owner && self.owner->go != self.go ? self.owner->go : nullptr;
      if (!hears(*self.go, ev.trigger) && !(bodyObject && hears(*bodyObject, ev.trigger))) continue;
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

}  // namespace engine
