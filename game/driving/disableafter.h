#pragma once
// Timed self-hiding panels and pop-ups. Each hides its own object a fixed
// time after it appears; the delays count game time, so a pause holds them.
//
//   disableafter       2 s after its first frame, once (a panel shown once,
//                      such as a loading screen)
//   disablepanelafter  1 s after each time it is shown
//   hideafter          `time` seconds after each time it is shown
//   inactiveafter      1.5 s after each time it is shown
//
// For the last three, showing the object again after it was hidden starts
// its full time afresh: a count left over from an earlier showing is dropped,
// so a pop-up that comes back soon after stays up its whole time. These are
// the hiders for score and hint pop-ups, which appear again and again.

#include "engine/core/Component.h"

namespace game {

class disableafter : public engine::Component {
 public:
  void start() override;
  void deactivate();  // the delayed hide
};

}  // namespace game
