/*
 * Leads the car along a chain of guide objects, each of which reveals its successor and then
 * removes itself. The links write the shared waypoint count that tells the arrow to look for a
 * fresh target, and the spot between them waits on four static flags that its zone's trigger
 * callbacks set and clear. Once the shared lastwaypoint corners are all in, the arrow switches off
 * and the sensor view winds down. The barriers stand apart and share one animator switch.
 */
#include "game/parking/ParkingGuide.h"

#include <cmath>

#include "engine/animation/Animator.h"
#include "engine/core/Engine.h"
#include "engine/physics/Physics.h"
#include "engine/ui/Widgets.h"
#include "engine/vehicle/VehicleController.h"
#include "game/parking/ArrowDirection.h"
#include "game/shared/LevelState.h"
#include "game/shared/MathUtil.h"
#include "game/shared/SceneIndex.h"

namespace game {

namespace {
constexpr float kLinkLinger = 0.2f;
constexpr float kSensorLinger = 2;
constexpr float kGateCycle = 4;
constexpr int kSensorLayer = 12, kSensorIgnoredLayer = 13;
constexpr float kReverseLow = 230, kReverseHigh = 300;

bool isPlayer(engine::Collider& c) { return c.gameObject().compareTag("Player"); }
}  // namespace

// ---- ArrowDirection

void ArrowDirection::start() {
  const int scene = engine().activeSceneBuildIndex();
  if (scene < scenes::kClassicParking) {
    gameObject().setActive(false);
  } else if (scene == scenes::kClassicParking) {
    target = engine().findWithTag("waypoint");
  }
}

void ArrowDirection::update() {
  if (shared::lastwaypoint::allCornersIn()) gameObject().setActive(false);
  // Links destroy themselves as the car passes, so the target is looked up again while the count
  // is above zero. If none is found, the old handle stays and is checked below.
  if (totalwaypoint > 0)
    if (engine::GameObject* found = engine().findWithTag("waypoint")) target = found;
  engine::GameObject* to = target.get();
  if (!to) return;
  engine::Transform& t = gameObject().transform();
  const engine::Vec3 d = to->transform().position() - t.position();
  if (glm::length(d) <= 0) return;
  const engine::Quat wanted = engine::lookRotation(d);
  // Turns by a share of the remaining angle: a 0.02 s frame with damping 5 covers a tenth of it.
  // The clamp stops a long frame from turning past the target.
  t.setRotation(glm::slerp(t.rotation(), wanted, clamp01(engine().time().deltaTime() * damping)));
}

// ---- guide chain

void waypoint::update() { shared::ArrowDirection::totalwaypoint = totalpoints; }

void waypoint::onTriggerEnter(engine::Collider& other) {
  if (!isPlayer(other)) return;
  if (engine::GameObject* next = waypointobject.get()) next->setActive(true);
  engine().destroy(&gameObject(), kLinkLinger);
}

void waypointparking::start() { resetStatics(); }

void waypointparking::update() {
  shared::ArrowDirection::totalwaypoint = totalpoints;
  // The flags are static and so common to all spots. They are cleared again before this one goes,
  // or the next spot would find them already set.
  if (!(parkingp1 && parkingp2 && parkingp3 && parkingp4)) return;
  if (engine::GameObject* next = waypointobject.get()) next->setActive(true);
  if (numberofobject)
    if (engine::GameObject* d = disable.get()) d->setActive(false);
  resetStatics();
  engine().time().setTimeScale(1);
  engine().destroy(&gameObject());
}

namespace {
// Null for any other tag, which is how both trigger callbacks ignore colliders that aren't corner
// markers.
bool* spotFlag(const std::string& tag) {
  if (tag == "parkingp1") return &waypointparking::parkingp1;
  if (tag == "parkingp2") return &waypointparking::parkingp2;
  if (tag == "parkingp3") return &waypointparking::parkingp3;
  if (tag == "parkingp4") return &waypointparking::parkingp4;
  return nullptr;
}
}  // namespace

void checkparking1::onTriggerStay(engine::Collider& other) {
  if (bool* f = spotFlag(other.gameObject().tag())) *f = true;
}
void checkparking1::onTriggerExit(engine::Collider& other) {
  if (bool* f = spotFlag(other.gameObject().tag())) *f = false;
}

// ---- OnOffArrows

void OnOffArrows::update() {
  arrows = engine().findAllWithTag("waypoint");
  size = static_cast<int>(arrows.size());
}

void OnOffArrows::onoff() {
  // With three arrows, two calls take i from 0 to 2 and the second shows GreenParking; further
  // calls leave i at 2. With none, i stays 0 and the range check below skips the list.
  if (i < size - 1) ++i;
  if (i == size - 1)
    if (engine::GameObject* g = GreenParking.get()) g->setActive(true);
  if (i >= 0 && i < static_cast<int>(arrows.size())) arrows[static_cast<size_t>(i)]->setActive(true);
}

// ---- obstaclecheck

void obstaclecheck::start() {
  if (auto* world = engine().subsystem<engine::PhysicsWorld>())
    world->ignoreLayerCollision(kSensorLayer, kSensorIgnoredLayer, true);
}

bool obstaclecheck::carMoves() const {
  engine::GameObject* parent = gameObject().parent();
  engine::VehicleController* car = parent ? parent->getComponent<engine::VehicleController>() : nullptr;
  if (!car) return false;
  const int d = car->direction();
  return d == 1 || d == -1;
}

void obstaclecheck::view(bool on) {
  engine::GameObject* image = rawimage.get();
  if (image)
    if (auto* g = image->getComponent<engine::CanvasGroup>()) g->setAlpha(on ? 1.0f : 0.0f);
  if (engine::GameObject* c = cam.get()) c->setActive(on);
  if (image) image->setActive(on);
}

void obstaclecheck::onTriggerStay(engine::Collider& other) {
  if (other.gameObject().compareTag("obstacle") && carMoves()) view(true);
}

void obstaclecheck::onTriggerExit(engine::Collider& other) {
  if (other.gameObject().compareTag("obstacle") && carMoves()) view(false);
}

void obstaclecheck::update() {
  if (!shared::lastwaypoint::allCornersIn()) return;
  if (engine::GameObject* image = rawimage.get())
    if (auto* g = image->getComponent<engine::CanvasGroup>()) g->setAlpha(0);
  invoke(&obstaclecheck::delay_script, kSensorLinger);
}

void obstaclecheck::delay_script() { engine().destroy(&gameObject()); }

// ---- missionComp

void missionComp::update() {
  if (!start_) return;
  timer += engine().time().deltaTime();
  if (timer >= 3) {
    start_ = false;
    timer = 0;
  }
}

void missionComp::onTriggerEnter(engine::Collider& other) {
  if (!isPlayer(other) || !reverseParking) return;
  engine::GameObject& o = other.gameObject();
  engine::GameObject* root = &o;
  while (root->parent()) root = root->parent();
  const float yaw = engine::normalizeAngle(o.transform().eulerAngles().y);
  const float rootYaw = engine::normalizeAngle(root->transform().eulerAngles().y);
  // The collider's own yaw is held to the lower bound and its topmost parent's to the upper one.
  // Both at 270 pass and start the timer; a collider yaw of 200 brings up the hint.
  if (yaw > kReverseLow && rootYaw < kReverseHigh) {
    start_ = true;
    timer = 0;
  } else if (engine::GameObject* hint = reverseIns.get()) {
    hint->setActive(true);
  }
}

// ---- gates

void gatecontroller::setGate(int closed, bool enable) {
  engine::GameObject* bar = gatebar.get();
  engine::Animator* a = bar ? bar->getComponent<engine::Animator>() : nullptr;
  if (!a) return;
  // Opening by a trigger passes enable, while closing and the timed cycle leave the animator's
  // enabled state as they find it.
  if (enable) a->setEnabled(true);
  a->setInteger("gateclose", closed);
}

void gatecontroller::onTriggerEnter(engine::Collider& other) {
  if (other.gameObject().compareTag("gatecube")) setGate(0, true);
}
void gatecontroller::onTriggerExit(engine::Collider& other) {
  if (other.gameObject().compareTag("gatecube")) setGate(1, false);
}

void gatecontroller1::start() { gateopen(); }
void gatecontroller1::gateopen() {
  setGate(0, false);
  // Opening and closing book each other, so once start has run the cycle goes on by itself, eight
  // seconds from one opening to the next.
  invoke(&gatecontroller1::gateclose, kGateCycle);
}
void gatecontroller1::gateclose() {
  setGate(1, false);
  invoke(&gatecontroller1::gateopen, kGateCycle);
}

}  // namespace game
