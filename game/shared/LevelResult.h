#pragma once
// The result contract of a level manager.
//
// Other components end a level by raising `levelcomplete` (the goal zone) or
// `levelfail` (a pedestrian hit, the fail trigger, the obstacle-hit counter).
// The manager polls both every frame and acts on the first result it sees,
// once per scene: a later raise of either flag is cleared and ignored, so a
// level never pays, shows a panel, sends an event or asks for an advert twice.
// A win and a failure raised in the same frame give the win (the completion
// is tested first).
//
// Writers reach the manager through its class's static `instance` handle
// (game/shared/LevelState.h; `instance.result()` gives these flags without the
// manager's class), which reads as missing once the manager's scene is gone; a
// writer that finds no manager does nothing. Writers that act late (a delayed fail) ask
// hasResult() first and drop their call when the level has ended.

namespace game {

class LevelResult {
 public:
  enum class Outcome { None, Won, Failed };

  bool levelcomplete = false;
  bool levelfail = false;

  // For the manager's per-frame step: the result to act on now, or None. The
  // first result taken is kept; both flags are cleared on every call that
  // finds one set.
  Outcome takeResult();

  // The result the manager acted on (None while the level runs).
  Outcome outcome() const { return outcome_; }
  // The level has ended or is ending: a result was taken or a flag waits.
  bool hasResult() const { return outcome_ != Outcome::None || levelcomplete || levelfail; }

 private:
  Outcome outcome_ = Outcome::None;
};

}  // namespace game
