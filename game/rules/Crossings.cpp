/*
 * Runs the crossings from trigger events: walkers are shown, retagged and hidden as they pass, and
 * the player's points follow. A trigger handler often only arms a payment, which the component's
 * next update() makes through payArmed(). Components meet through two statics:
 * check_crossing::inped, which ped_points copies every frame, and pedestiran_point::once_point,
 * which decides whether people_crossed_point may arm its payment. Tags steer the flow, so a
 * changed tag string cuts a step out of it.
 */
#include "game/rules/Crossings.h"

#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/traffic/Traffic.h"
#include "game/rules/RuleHelpers.h"
#include "game/shared/LevelState.h"

namespace game {

bool check_crossing::inped = false;
bool pedestiran_point::once_point = true;

namespace {
constexpr int kPoints = 50;
// Delays in seconds. The marker goes at 0.3, before the walker returns at 0.5.
constexpr float kShowAgain = 0.5f, kHideMarker = 0.3f, kFarSideReset = 6, kHandOverLife = 7;

void tagWithFirstChild(engine::GameObject& o, const std::string& tag) {
  o.setTag(tag);
  if (engine::GameObject* c = childAt(&o, 0)) c->setTag(tag);
}

// An armed one-shot payment made on a frame.
void payArmed(bool& pointad, bool& once, const engine::Handle<engine::GameObject>& popup, int points) {
  // Both flags must hold. With pointad and once true, one call adds the points, shows the pop-up
  // and clears both; arming pointad again later pays nothing, because once stays false.
  if (!pointad || !once) return;
  rules::addScore(points);
  setShown(popup, true);
  pointad = false;
  once = false;
}
}  // namespace

engine::PedestrianLight* lightOf(const engine::GameObject* o) {
  return o ? o->getComponent<engine::PedestrianLight>() : nullptr;
}

// A static outlives its scene, so a value left by an earlier one is cleared here.
void check_crossing::start() { inped = false; }

void check_crossing::update() { payArmed(pointad, once, pedpointsplus, kPoints); }

void check_crossing::onTriggerEnter(engine::Collider& other) {
  engine::GameObject& group = other.gameObject();
  if (!group.compareTag("check_cross") && !group.compareTag("check_cross2")) return;
  if (engine::GameObject* walker = childAt(&group, 0)) {
    tagWithFirstChild(*walker, "cross_people");
    walker->setActive(true);
  }
  if (engine::GameObject* marker = childAt(&group, 2)) {
    marker->setActive(true);
    notawolled = marker;
  }
  inped = true;
  if (obj) obj->mainTexture = green;
}

void check_crossing::onTriggerExit(engine::Collider& other) {
  engine::GameObject& o = other.gameObject();
  if (o.compareTag("cross_people")) walkerLeft(o, true);
  else if (o.compareTag("cross_people2")) walkerLeft(o, false);
}

// Retagging to "crossed" makes a further exit by the same walker fall through both tag tests until
// a group entry tags it again. The payment is only armed here; update() makes it.
void check_crossing::walkerLeft(engine::GameObject& walker, bool firstSide) {
  walker.setActive(false);
  if (firstSide) {
    objectenable = &walker;
    invoke(&check_crossing::re_enable, kShowAgain);
  } else {
    objectenable1 = &walker;
    invoke(&check_crossing::re_enable_2, kShowAgain);
  }
  invoke(&check_crossing::disable_poin_cube, kHideMarker);
  tagWithFirstChild(walker, "crossed");
  if (obj) obj->mainTexture = red;
  inped = false;
  pointad = true;
}

void check_crossing::re_enable() {
  setShown(objectenable, true);
  cancelInvoke(&check_crossing::re_enable);
}

void check_crossing::re_enable_2() {
  setShown(objectenable1, true);
  cancelInvoke(&check_crossing::re_enable_2);
}

void check_crossing::disable_poin_cube() {
  setShown(notawolled, false);
  cancelInvoke(&check_crossing::disable_poin_cube);
}

// Swaps the first two entries of othercube: entry 1 shown, entry 0 hidden. re_enable3 does the
// reverse.
void check_crossing::re_enable2() {
  setShownAt(othercube, 1, true);
  setShownAt(othercube, 0, false);
}

void check_crossing::re_enable3() {
  setShownAt(othercube, 0, true);
  setShownAt(othercube, 1, false);
}

// Rewrites both flags every frame as opposites, so at most one branch of onTriggerEnter applies,
// and a value set by enable_minus() or enable_plus() lasts only until the next update.
void ped_points::update() {
  cross = !check_crossing::inped;
  stopcross = check_crossing::inped;
}

void ped_points::onTriggerEnter(engine::Collider& other) {
  if (!rules::isPlayer(other)) return;
  if (cross) {
    rules::addScore(kPoints);
    setShown(pedpointsplus, true);
  }
  if (stopcross) {
    rules::addScore(-kPoints);
    setShown(pedpointMins, true);
  }
}

void ped_points::enable_minus() {
  cross = false;
  stopcross = true;
}

void ped_points::enable_plus() {
  cross = true;
  stopcross = false;
}

void pedestiran_point::start() { once_point = true; }

// The two flags are tested separately: with both set, one entry pays 50 and costs 50, shows both
// pop-ups and leaves the score where it was.
void pedestiran_point::onTriggerEnter(engine::Collider& other) {
  if (!rules::isPlayer(other)) return;
  if (cross) {
    rules::addScore(kPoints);
    setShown(pedpointsplus, true);
    cross = false;
  }
  if (stopcross) {
    rules::addScore(-kPoints);
    setShown(pedpointMins, true);
    once_point = false;
    stopcross = false;
  }
}

void pedestiran_point::delay() { setShown(pedpointsplus, true); }

void people_crossed_point::update() { payArmed(pointad, once, pedpointsplus, kPoints); }

void people_crossed_point::onTriggerEnter(engine::Collider& other) {
  if (!other.gameObject().compareTag("Peoplecross")) return;
  // Emptied before refilling, so a second arrival does not list a walker twice.
  people.clear();
  for (engine::GameObject* p : engine().findAllWithTag("Peoplecross")) people.emplace_back(p);
  if (pedestiran_point::once_point) pointad = true;
  if (engine::PedestrianLight* light = lightOf(gameObject().parent())) light->letCarsGo();
  setShown(notawolled, false);
  invoke(&people_crossed_point::disable, kFarSideReset);
}

void people_crossed_point::onTriggerExit(engine::Collider& other) {
  if (other.gameObject().compareTag("Peoplecross")) gameObject().setActive(false);
}

void people_crossed_point::disable() {
  for (const auto& p : people) setShown(p, false);
  pedestiran_point::once_point = true;
}

void pedestrian_check::update() {
  // The pop-up is the minus one: a scene that sets `pointminus` means a charge.
  payArmed(pointminus, once, pedpoints_minus, -kPoints);
  // Without a light peopleGo is false, so `awolled` is the one shown.
  const engine::PedestrianLight* light = lightOf(&gameObject());
  const bool peopleGo = light && light->peopleMayGo;
  setShown(notawolled, peopleGo);
  setShown(awolled, !peopleGo);
}

void ped_check::update() { payArmed(pointad, once, pedpointsplus, kPoints); }

void ped_check::onTriggerExit(engine::Collider& other) {
  if (!other.gameObject().compareTag("PeopleSemaphore")) return;
  // The player's camera comes on before the crossing camera is hidden, so the view is handed over
  // without a gap.
  if (engine::GameObject* holder = cameraplayer.get())
    if (auto* cam = holder->getComponent<engine::Camera>()) cam->setEnabled(true);
  setShown(camera_ped, false);
  setShown(canvas, true);
  pointad = true;
  invoke(&ped_check::deactivate, kHandOverLife);
}

void ped_check::deactivate() { gameObject().setActive(false); }

void peoplekilled::onCollisionEnter(const engine::Collision& c) {
  if (raised_ || !c.gameObject || !c.gameObject->compareTag("Player")) return;
  LevelResult* lesson = shared::gamemanger::instance.result();
  // Leaves raised_ false, so a touch made while no lesson was available does not use up the single
  // report.
  if (!lesson || lesson->hasResult()) return;
  lesson->levelfail = true;
  raised_ = true;
}

}  // namespace game
