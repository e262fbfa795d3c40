#pragma once
// The give-way zone. When the player's car enters it (unless `newgiveway` is
// set, which switches the zone off):
//   - above 50 km/h: the `giveway` pop-up (too fast) and the check line armed;
//   - below 50 km/h: the `gaveway` pop-up, the check line disarmed, +30;
//   - exactly 50: neither.
// 0.3 s after an entry the zone goes; while its check line is still armed it
// stays instead, judging nothing more, to take the line's deduction, and then
// goes with its line.
//
// The check line (a `checkline`) raises `checkbool` when the player crosses
// it; on the next frame the first live give-way zone takes 30 (no pop-up).
// A zone clears `checkbool` when it starts.

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"

namespace engine {
class Collider;
}

namespace game {

class Giveway : public engine::Component {
 public:
  // A `checkline` was crossed; shared by every give-way zone.
  static bool checkbool;

  engine::Handle<engine::GameObject> gaveway;    // pop-up: the car gave way
  engine::Handle<engine::GameObject> giveway;    // pop-up: the car came too fast
  bool newgiveway = false;                       // the zone does nothing
  engine::Handle<engine::GameObject> checkline;  // the zone's `checkline`

  void start() override;
  void update() override;
  void onTriggerEnter(engine::Collider& other) override;

  // The end of the zone's life (a delayed call): it goes, or it retires while
  // its check line is still armed.
  void expire();
  bool retired() const { return retired_; }

 private:
  bool retired_ = false;
};

}  // namespace game
