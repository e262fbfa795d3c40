#pragma once
// The turn zone: a trigger before a turn that judges the indicator the
// player has set when the car enters it. `left` and `right` say which turn
// lies ahead (scene data; a zone may have both).
//
// On each entry of the player's car (no one-shot guard), by the indicator of
// CarController::Instance() at that moment, the rows in this order:
//   left zone,  right indicator: arms `left`,  addpoints::rightturn   ("Wrong blinker")
//   left zone,  left indicator:  arms `right`, addpoints::leftturn    (+30)
//   right zone, left indicator:  arms `left`,  addpoints::rightturn_2 ("Wrong blinker", -30 after lesson 0)
//   right zone, right indicator: arms `right`, addpoints::leftturn_2  (+30)
//   either zone, indicator off or hazard lights: addpoints' `noblinker`
// In a scene without addpoints it judges nothing.

#include "engine/core/Component.h"

namespace engine {
class Collider;
}

namespace game {

class indicatorController : public engine::Component {
 public:
  bool left = false;   // the turn ahead is a left turn
  bool right = false;  // the turn ahead is a right turn

  void onTriggerEnter(engine::Collider& other) override;
};

}  // namespace game
