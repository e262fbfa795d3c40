#pragma once
// A start-up loader of the first scene: shows the busy indicator (small
// style) at creation, and on its first frame restores the time scale to 1,
// waits 1 s of game time, begins the asynchronous load of the menu (build
// index 1) and polls it every frame until it is done.

#include <memory>

#include "engine/core/Component.h"
#include "engine/core/Engine.h"

namespace game {

class loadmenulevel : public engine::Component {
 public:
  void awake() override;
  void start() override;

  // The load in progress, once asked for (null before).
  const std::shared_ptr<engine::AsyncLoad>& async() const { return async_; }

 private:
  engine::Routine showBusyIndicator();
  engine::Routine loadMenu();

  std::shared_ptr<engine::AsyncLoad> async_;
};

}  // namespace game
