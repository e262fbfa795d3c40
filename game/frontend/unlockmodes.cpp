/*
 * Makes three menu buttons interactable or not according to two stored progress numbers. start()
 * reports unset handles once, then it and update() both go through apply(), which reads the
 * preferences afresh, so progress stored while the menu is open shows on the next frame.
 */
#include "game/frontend/unlockmodes.h"

#include <string>
#include <utility>

#include "engine/core/Engine.h"
#include "engine/prefs/Prefs.h"
#include "game/shared/PrefKeys.h"

namespace game {

namespace {
constexpr int kParkingOpensAt = 4;   // lessons completed
// Compared with >, unlike the parking limit: 18 stays closed, 19 opens.
constexpr int kFreeOpensAbove = 18;  // one-tap levels completed
}  // namespace

void unlockmodes::start() {
  const std::pair<const char*, bool> wired[] = {
      {"parkingmode", bool(parkingmode)}, {"newparkingmode", bool(newparkingmode)}, {"freemode", bool(freemode)}};
  for (const auto& [name, set] : wired)
    if (!set) engine().log().error("unlockmodes on " + gameObject().path() + ": " + name + " is not set");
  apply();
}

void unlockmodes::update() { apply(); }

void unlockmodes::apply() {
  engine::Prefs& p = engine().prefs();
  const bool parking = p.getInt(keys::level) >= kParkingOpensAt;
  const bool free = p.getInt(keys::parkinglevelonetap) > kFreeOpensAbove;
  if (engine::Button* b = parkingmode.get()) b->setInteractable(parking);
  if (engine::Button* b = newparkingmode.get()) b->setInteractable(parking);
  if (engine::Button* b = freemode.get()) b->setInteractable(free);
}

}  // namespace game
