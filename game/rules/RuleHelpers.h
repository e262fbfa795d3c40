#pragma once
// What the rule zones share: who entered, the car they judge and the score.

#include "engine/core/Engine.h"
#include "engine/physics/Collider.h"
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

// "TotalScore" += points (negative to take points away).
inline void addScore(int points) { addToInt(engine::Engine::get().prefs(), keys::TotalScore, points); }

}  // namespace game::rules
