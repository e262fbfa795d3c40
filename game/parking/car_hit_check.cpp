/*
 * Turns the car's collisions into a running hit count and a failed level. Obstacle contacts are
 * held against an allowance looked up from the parking manager's level number, while fail-trigger
 * contacts go to the lesson side's result object after a delay; both paths end by setting
 * levelfail.
 */
#include "game/parking/car_hit_check.h"

#include <string>

#include "engine/core/Engine.h"
#include "engine/physics/Collision.h"
#include "engine/services/Device.h"
#include "game/parking/gamemangerparking.h"
#include "game/shared/LevelState.h"

namespace game {

// The bands do not overlap, so at most one sets the result: level 15 gives 10 whatever current
// was. Past 39 none matches and current comes back, which is 0 while totalhits still has its
// initial value.
int car_hit_check::allowanceFor(int levelnum, int current) {
  struct Band { int from, to, allowance; };
  static constexpr Band kBands[] = {
      {-2147483647 - 1, 12, 12}, {13, 17, 10}, {18, 22, 8}, {23, 27, 6}, {28, 39, 4},
  };
  for (const Band& b : kBands)
    if (levelnum >= b.from && levelnum <= b.to) current = b.allowance;
  return current;
}

void car_hit_check::start() {
  if (leveltext) leveltext->setText("LEVEL Failed");
  refreshAllowance();
}

void car_hit_check::refreshAllowance() {
  if (gamemangerparking* m = gamemangerparking::instance.get()) totalhits = allowanceFor(m->levelnum, totalhits);
}

void car_hit_check::update() {
  const std::string shown = std::to_string(carhit) + "/" + std::to_string(totalhits);
  if (hits) hits->setText(shown);
  if (hit_america) hit_america->setText(shown);
  // Refreshed after the text is written, so a changed level number shows one frame later.
  refreshAllowance();
}

void car_hit_check::vibrate() {
  if (engine::Device* d = engine().subsystem<engine::Device>()) d->vibrate();
}

void car_hit_check::onCollisionEnter(const engine::Collision& c) {
  if (!c.gameObject) return;
  const std::string& tag = c.gameObject->tag();
  if (tag == "obstacle") {
    refreshAllowance();  // a contact before the first frame counts against the level's allowance too
    // At level 20, with 8 allowed, the count reaches 8/8 and the next contact fails the level,
    // even one that starts while the eighth lasts, as that branch does not test once.
    if (carhit < totalhits) {
      vibrate();
      if (once) {
        ++carhit;
        if (carhitalram) carhitalram->setActive(true);
        once = false;
      }
    } else if (gamemangerparking* m = gamemangerparking::instance.get(); m && !m->levelfail) {
      m->levelfail = true;
    }
  } else if (tag == "failtrigger") {
    // levelfail stays false during the delay, so further contacts can schedule the step again;
    // delayinlevelfail therefore looks for a result first.
    if (LevelResult* m = shared::gamemanger::instance.result(); m && !m->levelfail) {
      vibrate();
      invoke(&car_hit_check::delayinlevelfail, 0.5f);
    }
  }
}

void car_hit_check::onCollisionExit(const engine::Collision& c) {
  if (!c.gameObject || c.gameObject->tag() != "obstacle") return;
  once = true;
  if (carhitalram) carhitalram->setActive(false);
}

void car_hit_check::delayinlevelfail() {
  // A lesson that has already ended keeps its result.
  if (LevelResult* m = shared::gamemanger::instance.result(); m && !m->hasResult()) m->levelfail = true;
}

}  // namespace game
