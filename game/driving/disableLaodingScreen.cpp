/*
 * Waits 5 s after start, then calls enablecam on the manager that fits the active scene. The scene
 * is read when the delay ends, and the call is not tried again if no manager is found.
 */
#include "game/driving/disableLaodingScreen.h"

#include "engine/core/Engine.h"
#include "game/driving/gamemanger.h"
#include "game/shared/LevelState.h"
#include "game/shared/SceneIndex.h"

namespace game {

namespace {
constexpr float kHandOverDelay = 5;
}  // namespace

void disableLaodingScreen::start() { invoke(&disableLaodingScreen::disable, kHandOverDelay); }

void disableLaodingScreen::disable() {
  const int scene = engine().activeSceneBuildIndex();
  if (scene == scenes::kClassicParking || scene == scenes::kOneTapParking) {
    if (shared::ParkingHandover* m = shared::gamemangerparking::instance.handover()) m->enablecam();
  } else if (gamemanger* m = gamemanger::instance.get()) {
    m->enablecam();
  }
}

}  // namespace game
