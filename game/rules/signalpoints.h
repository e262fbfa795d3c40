#pragma once
// The signal zone, which also serves as a stop line (`newgiveway` clear). A
// trigger on the road that judges the player's car on every physics step it
// stays inside. It never removes itself.
//
// Signal mode (`newgiveway` set), once per re-arm (the shared `once`):
//   - `red`: the minus pop-up and -50, unless the car is in a free-left lane
//     (leftlanetrigger::leftlane), where a red light costs nothing;
//   - `green`, outside a free-left lane: the plus pop-up and +50.
//   Brake, speed and direction play no part. The verdict sets `once`, which
//   suspends signal-mode scoring in every signal zone until the player has
//   left a re-arm zone (enableTrafficTriggers) for 1 s.
// Stop mode (`newgiveway` clear):
//   - rolling (brake exactly 0, speed above 0): the check line is armed unless
//     the stop was made (`enablenext`);
//   - braking in a forward gear, once (`stoponce`): the plus pop-up, the line
//     disarmed, `enablenext` set, +50.
//
// The check line (a CHECKSTOPLINE1) raises `checkbool` when the player crosses
// it; on the next frame outside a free-left lane the first live signal zone
// takes 50 and shows its minus pop-up (inside one the flag waits). A zone
// clears `checkbool` and `once` when it starts.

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"

namespace engine {
class Collider;
}

namespace game {

class signalpoints : public engine::Component {
 public:
  // A CHECKSTOPLINE1 was crossed; shared by every signal zone.
  static bool checkbool;
  // Signal-mode scoring is suspended (a verdict was given, or the player is in
  // a re-arm zone); shared by every signal zone.
  static bool once;

  engine::Handle<engine::GameObject> Stoppointsplus;  // plus pop-up
  engine::Handle<engine::GameObject> stoppointMins;   // minus pop-up
  bool newgiveway = false;  // signal mode
  bool red = false;         // signal mode: a red light
  bool green = false;       // signal mode: a green light
  engine::Handle<engine::GameObject> checkline;  // the zone's CHECKSTOPLINE1
  bool enablenext = false;  // the stop was made: the check line is no longer armed
  bool stoponce = false;    // the stop-mode points were given

  void start() override;
  void update() override;
  void onTriggerStay(engine::Collider& other) override;
};

}  // namespace game
