#pragma once
// What the rule zones share: who entered, the car they judge and the score.

#include "engine/core/Engine.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/prefs/Prefs.h"
#include "engine/vehicle/VehicleController.h"
#include "game/driving/ObjectSwitch.h"
#include "game/shared/PrefKeys.h"
#include "game/shared/PrefMath.h"

namespace game::rules {

// The zones react only to the player's car.
inline bool isPlayer(const engine::Collider& other) { return other.gameObject().compareTag("Player"); }

// The car component of the entering object (or of the object above it that
// carries it); null when there is none.
inline engine::VehicleController* carOf(const engine::Collider& other) {
  return other.gameObject().getComponentInParent<engine::VehicleController>();
}

// When a zone's time is up: it goes, unless its check line is still armed;
// then it stays, judging nothing (`retired` set), so the line still charges.
inline void expireUnlessArmed(engine::Component& zone, const engine::Handle<engine::GameObject>& checkline,
                              bool& retired) {
  const engine::GameObject* line = checkline.get();
  if (line && line->activeSelf()) {
    retired = true;
    return;
  }
  zone.engine().destroy(&zone.gameObject());
}

// The nearest hit of a ray that is not one of `self`'s own colliders (the
// ray starts inside them: the body it looks out of).
inline std::optional<engine::RaycastHit> firstHitBeyond(const engine::GameObject& self, const engine::Vec3& origin,
                                                        const engine::Vec3& direction, float length, int mask) {
  for (const engine::RaycastHit& h : engine::PhysicsWorld::current().raycastAll(origin, direction, length, mask))
    if (h.gameObject && h.gameObject != &self && !h.gameObject->isChildOf(&self)) return h;
  return std::nullopt;
}

// "TotalScore" += points (negative to take points away).
inline void addScore(int points) { addToInt(engine::Engine::get().prefs(), keys::TotalScore, points); }

}  // namespace game::rules
