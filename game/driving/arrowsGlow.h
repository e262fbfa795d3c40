#pragma once
// Chasing guide arrows: five arrows with two states each in `array` (even
// element the resting arrow, odd element the lit one). A timer runs from 0 to
// 1 s with the frame time and starts again at 0; each 0.2 s phase lights one
// arrow and returns the previous one to rest, a chase of 1 s per cycle:
//   t < 0.2        8 on, 9 off, 0 off, 1 on
//   0.2 < t <= 0.4 0 on, 1 off, 2 off, 3 on
//   0.4 < t <= 0.6 2 on, 3 off, 4 off, 5 on
//   0.6 < t <= 0.8 4 on, 5 off, 6 off, 7 on
//   0.8 < t <= 1   6 on, 7 off, 8 off, 9 on
// (t exactly 0.2 changes nothing). When the player's car leaves its trigger,
// `newarrow` is shown if `ifjustoff` is set and the arrows' object destroys
// itself. Missing elements are skipped.

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"

namespace engine {
class Collider;
}

namespace game {

class arrowsGlow : public engine::Component {
 public:
  std::vector<engine::Handle<engine::GameObject>> array;  // ten: five arrows, two states each
  float timer = 0;                                       // 0..1 s
  bool ifjustoff = false;                                // show `newarrow` when the car leaves
  engine::Handle<engine::GameObject> newarrow;

  void update() override;
  void onTriggerExit(engine::Collider& other) override;

 private:
  void phase(int restOn, int litOff, int restOff, int litOn);
};

}  // namespace game
