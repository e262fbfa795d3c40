#include "game/frontend/loadnewlevel.h"

#include "engine/core/Engine.h"

namespace game {

namespace {
constexpr int kMenuScene = 1;
constexpr float kDelay = 2.0f;  // seconds of game time
}  // namespace

void loadnewlevel::start() { invoke(&loadnewlevel::loadlevel, kDelay); }

void loadnewlevel::loadlevel() { engine().loadScene(kMenuScene); }

}  // namespace game
