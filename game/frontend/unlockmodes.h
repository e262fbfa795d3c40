#pragma once
// The menu's mode buttons that open by progress, checked every frame: classic
// and one-tap parking once "level" reaches 4, free driving once
// "parkinglevelonetap" passes 18. A button left unset in the scene is
// reported once and skipped.

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/ui/Widgets.h"

namespace game {

class unlockmodes : public engine::Component {
 public:
  engine::Handle<engine::Button> parkingmode;
  engine::Handle<engine::Button> newparkingmode;
  engine::Handle<engine::Button> freemode;

  void start() override;
  void update() override;

 private:
  void apply();
};

}  // namespace game
