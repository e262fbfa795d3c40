#pragma once
// The HUD group of the control buttons, which waits for the intro camera: it
// fades in through the canvas group on its own object once "showbtn" is 1.
//
// On its first frame, "showbtn" 0 makes the group transparent (alpha 0).
// Every frame, "showbtn" 1 makes it fully visible (alpha 1), except in one-tap
// parking (scene 8) while the rewind plays back, where it keeps its alpha;
// scene 8 needs the rewind recorder for this, and without one the group is
// left as it is. Scenes above 8 never show it. Nothing here fades it out
// again after the first frame. `delay` (a scene event) writes "showbtn" = 0.

#include <functional>
#include <optional>

#include "engine/core/Component.h"

namespace game {

class buttonactive_ongameplay : public engine::Component {
 public:
  // Scene 8: whether the rewind recorder's playback runs now, or nothing when
  // the scene has no recorder. Unset, the one-tap recorder (TimeBody) is read
  // through its instance, so a recorder gone with its scene reads as none;
  // tests may set it.
  static std::function<std::optional<bool>()> rewindPlaying;

  void start() override;
  void update() override;
  void delay();
};

}  // namespace game
