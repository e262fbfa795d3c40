#include "game/frontend/loadmenulevel.h"

#include "engine/services/Device.h"
#include "game/shared/SceneIndex.h"

namespace game {

namespace {

constexpr double kLoadDelay = 1.0;  // seconds of game time before the load begins

engine::Device* device(engine::Engine& e) { return e.subsystem<engine::Device>(); }

}  // namespace

void loadmenulevel::awake() { startRoutine(showBusyIndicator()); }

void loadmenulevel::start() {
  engine().time().setTimeScale(1);
  if (engine::Device* d = device(engine())) d->startBusyIndicator();
  startRoutine(loadMenu());
}

engine::Routine loadmenulevel::showBusyIndicator() {
  if (engine::Device* d = device(engine())) {
    d->setBusyIndicatorStyle(engine::BusyIndicatorStyle::Small);
    d->startBusyIndicator();
  }
  co_await engine::NextFrame();
}

engine::Routine loadmenulevel::loadMenu() {
  co_await engine::WaitForSeconds(kLoadDelay);
  async_ = engine().loadSceneAsync(scenes::kMenu);
  // A failed load is left as it is: there is nothing more to wait for.
  while (!async_->isDone && !async_->failed) co_await engine::NextFrame();
}

}  // namespace game
