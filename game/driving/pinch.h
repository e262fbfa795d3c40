#pragma once
// A double tap on the screen nudges the field of view of the camera on this
// object back into 40..60 from below, 2 degrees a frame. The tap count drops
// back to 0 five seconds (game time) after it reached two.

#include "engine/core/Component.h"

namespace game {

class pinch : public engine::Component {
 public:
  int tapCount = 0;

  void update() override;
  void resettap() { tapCount = 0; }

 private:
  float tapTimer_ = 0;  // time since the component started; nothing reads it
};

}  // namespace game
