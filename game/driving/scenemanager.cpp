/*
 * Reads the two style preferences and switches the world objects, then the bridges on certain
 * lessons. Both awake and start run applyWorld, so a preference changed between them still takes
 * effect.
 */
#include "game/driving/scenemanager.h"

#include "engine/core/Engine.h"
#include "engine/prefs/Prefs.h"
#include "game/driving/ObjectSwitch.h"
#include "game/shared/PrefKeys.h"
#include "game/shared/LevelState.h"

namespace game {

namespace {
bool bridgeLesson(int n) { return n == 13 || n == 17 || n == 23 || n == 25 || n == 27 || n == 28; }
}  // namespace

void scenemanager::applyWorld() {
  const engine::Prefs& prefs = engine().prefs();
  if (prefs.getInt(keys::american_style, 0) == 1) {
    setShown(american_style, true);
    setShown(Pakistani_style, false);
  }
  if (prefs.getInt(keys::pakistani_style, 0) == 1) {
    setShown(Pakistani_style, true);
    setShown(american_style, false);
  }
}

void scenemanager::awake() { applyWorld(); }

void scenemanager::start() {
  applyWorld();
  // The return comes before either bridge is touched, so other lessons keep both as the scene has
  // them.
  if (!bridgeLesson(shared::Levelselection::levelnum)) return;
  const engine::Prefs& prefs = engine().prefs();
  if (prefs.getInt(keys::american_style, 0) == 1) {
    setShown(AmericanBridge, true);
    setShown(pakbridge, false);
  }
  if (prefs.getInt(keys::pakistani_style, 0) == 1) {
    setShown(pakbridge, true);
    setShown(AmericanBridge, false);
  }
}

}  // namespace game
