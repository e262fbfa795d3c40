#include "game/parking/TimeBody.h"

#include <cmath>

#include "engine/core/Engine.h"
#include "engine/input/Input.h"
#include "engine/physics/Rigidbody.h"
#include "engine/prefs/Prefs.h"
#include "game/parking/gamemangerparking.h"
#include "game/shared/PrefKeys.h"
#include "game/shared/SceneOps.h"

namespace game {

int TimeBody::sampleLimit(float recordTime, float fixedStep) {
  // Halves go to the even neighbour (2.5 -> 2, 3.5 -> 4), as the default
  // rounding mode does; std::round would take them away from zero.
  return static_cast<int>(std::nearbyint(recordTime / fixedStep));
}

void TimeBody::start() {
  instance_ = this;
  pointsInTime.clear();
  rb = getComponent<engine::Rigidbody>();
}

void TimeBody::update() {
  const engine::Input* in = engine().subsystem<engine::Input>();
  if (!in) return;
  if (in->getKeyDown("S")) StartRewind();
  if (in->getKeyUp("T")) StopRewind();
}

void TimeBody::fixedUpdate() {
  if (isRewinding)
    Rewind();
  else
    Record();
}

void TimeBody::Record() {
  const int limit = sampleLimit(recordTime, engine().time().fixedDeltaTime());
  if (static_cast<int>(pointsInTime.size()) > limit) pointsInTime.pop_back();
  const engine::Transform& t = gameObject().transform();
  pointsInTime.push_front({t.position(), t.rotation()});
}

void TimeBody::Rewind() {
  if (pointsInTime.empty()) {
    StopRewind();
    return;
  }
  const PointInTime& p = pointsInTime.front();
  gameObject().transform().setPosition(p.position);
  gameObject().transform().setRotation(p.rotation);
  pointsInTime.pop_front();
}

void TimeBody::StartRewind() {
  gamemangerparking* m = gamemangerparking::instance.get();
  if (!m) return;  // a recorder outside a parking level does nothing
  isRewinding = true;
  rb->setKinematic(true);
  engine().prefs().setInt(keys::HTD, 5);
  m->controlsbtnpakistan->setActive(false);
  scene::setAlpha(m->controlsbtnpakistan, 0);
  m->controlsbtnamerican->setActive(false);
  scene::setAlpha(m->controlsbtnamerican, 0);
}

void TimeBody::StopRewind() {
  gamemangerparking* m = gamemangerparking::instance.get();
  if (!m) return;
  isRewinding = false;
  rb->setKinematic(false);
  rb->setVelocity(engine::Vec3(0));  // the car goes on from rest where the playback left it
  // Only the chosen side's layout comes back (the other stays hidden).
  m->applyLayoutControls();
  scene::setAlpha(m->controlsbtnpakistan, 1);
  scene::setAlpha(m->controlsbtnamerican, 1);
}

}  // namespace game
