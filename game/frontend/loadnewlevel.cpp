#include "game/frontend/loadnewlevel.h"

#include "engine/core/Engine.h"
#include "game/shared/SceneIndex.h"

namespace game {

namespace {
constexpr float kDelay = 2.0f;  // seconds of game time
}  // namespace

void loadnewlevel::start() { invoke(&loadnewlevel::loadlevel, kDelay); }

void loadnewlevel::loadlevel() { engine().loadScene(scenes::kMenu); }

}  // namespace game
