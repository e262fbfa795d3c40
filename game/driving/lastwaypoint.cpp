/*
 * Turns the car's arrival in a bay into a saved win. Entering the trigger settles the levels that
 * need no more than entry, while the per-frame update watches the four corner flags for those that
 * need the whole car inside. For classic levels, entry only records the heading in `park`, which
 * the hold reads on later frames. Every winning path first asks the mode's manager whether a
 * result already stands, then both saves progress and raises the manager's `levelcomplete`.
 */
#include "game/driving/lastwaypoint.h"

#include <sstream>

#include "engine/core/Engine.h"
#include "engine/physics/Physics.h"
#include "engine/prefs/Prefs.h"
#include "engine/ui/Widgets.h"
#include "engine/vehicle/VehicleController.h"
#include "engine/vehicle/VehicleSceneManager.h"
#include "game/driving/gamemanger.h"
#include "game/shared/PrefKeys.h"
#include "game/shared/PrefMath.h"
#include "game/shared/LevelState.h"

namespace game {


namespace {

constexpr int kLessonCount = 30;
constexpr int kClassicLevels = 40;
constexpr int kOneTapLevels = 20;
// A hold from empty therefore lasts about 1.7 s at 60 frames a second and 3.4 s at 30.
constexpr float kHoldStep = 0.01f;  // per frame, whatever the frame time
constexpr float kBrakedDrag = 3;

// Lessons 4 and 24 end on the bay corners; lesson 5 on the corners or on entry.
bool endsOnEntry(int n) { return n >= 0 && n < kLessonCount && n != 4 && n != 24; }
bool endsOnCorners(int n) { return n == 4 || n == 5 || n == 24; }

std::string yawText(float y) {
  std::ostringstream s;
  s << y;
  return s.str();
}

}  // namespace

// A negative low bound excludes nothing, as the yaw tested is never below 0: -90 to 280 accepts 10
// and 279 but rejects 300. `out` is left untouched when the result is false.
bool lastwaypoint::headingWindow(int level, HeadingWindow& out) {
  switch (level) {
    case 21: out = {-90, 280, true}; return true;
    case 22:
    case 23: out = {80, 300, true}; return true;
    case 24: out = {40, 180, true}; return true;
    case 27:
    case 32:
    case 39: out = {40, 180, false}; return true;  // level 39 sets `park` on entry; its hold does not wait for it
    case 33:
    case 34: out = {-90, 280, false}; return true;
    case 35: out = {80, 300, false}; return true;
    case 36: out = {25, 300, false}; return true;
    case 37: out = {-75, 280, false}; return true;
    default: return false;
  }
}

bool lastwaypoint::headingRequired(int level) {
  HeadingWindow w;
  return level != 39 && headingWindow(level, w);
}

void lastwaypoint::start() {
  player = engine().findWithTag("Player");
  // The flags are static, so corners left true by the previous level would otherwise count as
  // filled before the car arrives.
  p1 = p2 = p3 = p4 = false;
  park = false;
}

void lastwaypoint::update() {
  if (!player) player = engine().findWithTag("Player");
  const int n = shared::Levelselection::levelnum;
  if (gamemanger::lernova && endsOnCorners(n) && allCornersIn()) lessonCorners(n);
  if (shared::gamemangerparking::parkingmode && n >= 1 && n <= kClassicLevels) classicHold(n);
}

void lastwaypoint::onTriggerEnter(engine::Collider& other) {
  engine::GameObject& o = other.gameObject();
  if (!o.compareTag("Player")) return;
  player = &o;
  shared::ArrowDirection::totalwaypoint = 0;  // the guide has nothing left to point at
  const int n = shared::Levelselection::levelnum;
  if (shared::gamemangerparking::parkingmodenew && n >= 1 && n <= kOneTapLevels) oneTapEntry(n);
  if (gamemanger::lernova) lessonEntry(n);
  if (shared::gamemangerparking::parkingmode) classicEntry(n);
}

void lastwaypoint::onTriggerExit(engine::Collider& other) {
  // A car that leaves must enter again inside the window before a heading level's hold can start.
  if (shared::gamemangerparking::parkingmode) park = false;
}

engine::GameObject& lastwaypoint::car() { return player.require(); }

// The unlock key doubles as the record of a first win: once it is set, replays return before
// touching the counters. Winning lesson 3 with the counter at 3 opens key 4 and moves the counter
// to 4; with the counter at 2 only the key is written.
void lastwaypoint::firstWin(const std::string& unlockKey, const char* counter, int expected, bool logIt) {
  engine::Prefs& prefs = engine().prefs();
  if (prefs.getInt(unlockKey, 0) != 0) return;
  prefs.setInt(unlockKey, 1);
  if (logIt) engine().log().info(unlockKey + "=1");
  if (prefs.getInt(counter, 0) != expected) return;
  addToInt(prefs, counter, 1);
  addToInt(prefs, keys::level_tutorial, 1);
  if (logIt) engine().log().info(std::string(counter) + "=" + std::to_string(prefs.getInt(counter, 0)));
}

namespace {
engine::Rigidbody& bodyOf(engine::GameObject& car) {
  engine::Rigidbody* rb = car.getComponentInParent<engine::Rigidbody>();
  if (!rb) throw engine::MissingReference("no rigid body on " + car.path());
  return *rb;
}
// Falls back to the scene's player vehicle when no parent carries a controller; the rigid body
// lookup has no such fallback and throws.
engine::VehicleController& controllerOf(engine::GameObject& car) {
  engine::VehicleController* c = car.getComponentInParent<engine::VehicleController>();
  if (!c) c = engine::VehicleSceneManager::playerVehicle();
  if (!c) throw engine::MissingReference("no car controller for " + car.path());
  return *c;
}
}  // namespace

void lastwaypoint::lessonEntry(int n) {
  engine().log().info("drivein");
  if (!endsOnEntry(n) || won_) return;
  gamemanger* m = gamemanger::instance.get();
  if (!m || m->hasResult()) return;
  // Lesson 5 can also be won through its corners, and this flag keeps the second route from
  // counting again.
  won_ = true;
  m->levelcomplete = true;
  engine().destroy(&gameObject());
  firstWin(keys::level + std::to_string(n + 1), keys::level, n);
}

void lastwaypoint::lessonCorners(int n) {
  if (won_) return;
  gamemanger* m = gamemanger::instance.get();
  if (!m || m->hasResult()) return;
  won_ = true;
  engine::Prefs& prefs = engine().prefs();
  m->levelcomplete = true;
  // The unlock key is written on every corner win; the counter moves when it
  // stands at the lesson's number.
  prefs.setInt(keys::level + std::to_string(n + 1), 1);
  if (prefs.getInt(keys::level, 0) == n) {
    addToInt(prefs, keys::level, 1);
    addToInt(prefs, keys::level_tutorial, 1);
  }
  if (n == 24) {
    engine().log().info("inthepark");
    bodyOf(car()).setDrag(kBrakedDrag);  // braked, not frozen
    controllerOf(car()).brakeInput = 1;
  } else {
    bodyOf(car()).setKinematic(true);
  }
  engine().destroy(&gameObject());
}

void lastwaypoint::oneTapEntry(int n) {
  if (n == 1) engine().log().info("ontap");
  if (won_) return;
  LevelResult* m = shared::gamemangerparking::instance.result();
  if (!m || m->hasResult()) return;
  won_ = true;
  // Parking levels count from 1, so winning level n expects n - 1 earlier wins, where lessons,
  // counted from 0, expect n.
  firstWin(keys::levelpm + std::to_string(n + 1), keys::parkinglevelonetap, n - 1);
  bodyOf(car()).setKinematic(true);
  m->levelcomplete = true;
  engine().destroy(&gameObject());
}

void lastwaypoint::classicEntry(int n) {
  HeadingWindow w;
  if (!headingWindow(n, w)) return;
  const float yaw = engine::normalizeAngle(car().transform().eulerAngles().y);
  const bool inside = w.low < yaw && yaw < w.high;
  // An entry outside the window does not clear `park`; leaving the zone, `start` and the end of
  // the level do.
  if (inside) park = true;
  if (w.hint) gameObject().child(0)->setActive(!inside);
  if (n == 27 && inside) engine().log().info("y" + yawText(yaw));
  if (n >= 33 && n <= 37) engine().log().info(yawText(yaw));
}

void lastwaypoint::classicHold(int n) {
  if (!allCornersIn() || (headingRequired(n) && !park)) return;
  LevelResult* m = shared::gamemangerparking::instance.result();
  if (!m || m->hasResult()) return;
  // Reached on every frame of the hold, but from the second on the key is already set and the call
  // returns at once.
  firstWin(keys::levelp + std::to_string(n + 1), keys::parkinglevel, n - 1, n == 1);
  bodyOf(car()).setKinematic(true);  // frozen, so the corners cannot leave the bay
  parkingwait->setActive(true);
  engine::Image* bar = parkingwait->getComponent<engine::Image>();
  if (!bar) throw engine::MissingReference("no image on the hold bar");
  // The bar clamps at 1: a hold from empty ends on its 101st frame.
  bar->setFillAmount(bar->fillAmount() + kHoldStep);
  // Exact equality works because of that clamp; a running sum of 0.01 steps need not land on 1.
  if (bar->fillAmount() == 1.0f) levelcomplete();
}

void lastwaypoint::levelcomplete() {
  // Logged before `park` is cleared below, or it would read False every time.
  engine().log().info(std::string("park=") + (park ? "True" : "False"));
  LevelResult* m = shared::gamemangerparking::instance.result();
  if (!m) return;
  park = false;
  m->levelcomplete = true;
  parkingwait->setActive(false);
  gameObject().setActive(false);
}

}  // namespace game
