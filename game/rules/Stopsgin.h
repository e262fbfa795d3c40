#pragma once
// The stop-sign zone, which also serves as a signal zone (`newgiveway` set).
// A trigger on the road that judges the player's car on every physics step it
// stays inside, by the car's brake input, speed (km/h) and driving direction.
//
// Stop mode (`newgiveway` clear):
//   - rolling (brake exactly 0, speed above 0): the check line is armed unless
//     the stop was made (`enablenext`);
//   - braking in a forward gear: the plus pop-up, the line disarmed,
//     `enablenext` set and +30 once (`once`);
//   - standing without braking, or braking in reverse: nothing.
// Signal mode (`newgiveway` set):
//   - `red`: the minus pop-up and -50 once;
//   - `green`, braking in a forward gear: the plus pop-up and +50 once.
// Each verdict above (all but a green light without the brake) starts the
// zone's 3 s life; later steps do not postpone its end.
//
// The check line behind the zone (a CHECKSTOPLINE) raises `checkbool` when
// the player crosses it; on the next frame the first live stop zone takes 30
// and shows its minus pop-up. A zone whose 3 s are up while its check line is
// still armed does not go yet: it stops judging but stays to take that
// deduction, so rolling through the last stop sign of a lesson is charged;
// once it has taken a charge it goes, and its line with it. A zone clears `checkbool` when it starts.

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"

namespace engine {
class Collider;
}

namespace game {

class Stopsgin : public engine::Component {
 public:
  // A CHECKSTOPLINE was crossed; shared by every stop zone.
  static bool checkbool;

  engine::Handle<engine::GameObject> Stoppointsplus;  // plus pop-up
  engine::Handle<engine::GameObject> stoppointMins;   // minus pop-up
  bool newgiveway = false;  // signal mode
  bool red = false;         // signal mode: a red light
  bool green = false;       // signal mode: a green light
  engine::Handle<engine::GameObject> checkline;  // the zone's CHECKSTOPLINE
  bool enablenext = false;  // the stop was made: the check line is no longer armed
  bool once = true;         // the zone's points are still to be given

  void start() override;
  void update() override;
  void onTriggerStay(engine::Collider& other) override;

  // The end of the zone's life (a delayed call): it goes, or it retires while
  // its check line is still armed.
  void expire();
  // Stopped judging, kept for its armed check line.
  bool retired() const { return retired_; }

 private:
  void endIn3s();
  bool ending_ = false;
  bool retired_ = false;
};

}  // namespace game
