#pragma once
// On the player's car, in the lesson and the parking scenes.
//
// Parking: counts the car's contacts with "obstacle" objects against the
// level's allowance (12 up to level 12, 10 to 17, 8 to 22, 6 to 27, 4 to 39,
// none from 40 on), shows the count on both control layouts, vibrates on each
// counted contact and fails the level on the first contact beyond the
// allowance. A contact that starts while another lasts vibrates but does not
// count; the end of any obstacle contact re-arms counting.
//
// The allowance is the level's from the start on, so a contact in the first
// physics steps is judged against it too.
//
// Lessons: a contact with a "failtrigger" object vibrates and fails the lesson
// 0.5 s of game time later.

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"
#include "engine/ui/Widgets.h"

namespace game {

class car_hit_check : public engine::Component {
 public:
  engine::Handle<engine::Text> hits, hit_america;
  int carhit = 0;
  engine::Handle<engine::Text> leveltext;
  engine::Handle<engine::GameObject> carhitalram;

  // The allowance of a parking level number; 0 when no band applies (40 on).
  static int allowanceFor(int levelnum, int current);

  void start() override;
  void update() override;
  void onCollisionEnter(const engine::Collision& c) override;
  void onCollisionExit(const engine::Collision& c) override;
  // Fails the lesson (the delayed step of a fail-trigger contact).
  void delayinlevelfail();

  int allowance() const { return totalhits; }

 private:
  void vibrate();
  void refreshAllowance();

  int totalhits = 0;
  bool once = true;
};

}  // namespace game
