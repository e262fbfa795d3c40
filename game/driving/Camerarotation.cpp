/*
 * start only schedules the two timed steps, while update does the orbiting from the first frame
 * on. Both end together when endintro switches off the camera's own object.
 */
#include "game/driving/Camerarotation.h"

#include "engine/core/Engine.h"
#include "engine/physics/Physics.h"
#include "engine/prefs/Prefs.h"
#include "engine/render/Camera.h"
#include "game/shared/LevelState.h"
#include "game/shared/MathUtil.h"
#include "game/shared/PrefKeys.h"
#include "game/shared/SceneIndex.h"

namespace game {

namespace {
constexpr float kOcclusionOffset = 0.2f;  // off the wall, along its normal
constexpr float kTargetFieldOfView = 60;
}  // namespace

void Camerarotation::start() {
  anim->gameObject().setActive(true);
  invoke(&Camerarotation::playintro, 3);
  invoke(&Camerarotation::endintro, 5);
}

void Camerarotation::playintro() { anim->setEnabled(true); }

void Camerarotation::endintro() {
  engine().prefs().setInt(keys::showbtn, 1);
  anim->gameObject().setActive(false);
  gameObject().setActive(false);
  // Still reached after the object is switched off, since the method runs on to its end. A missing
  // handover skips the prompt.
  if (engine().activeSceneBuildIndex() == scenes::kOneTapParking && engine().prefs().getInt(keys::HTD, 0) == 0)
    if (shared::ParkingHandover* m = shared::gamemangerparking::instance.handover()) m->showhowtodrive();
}

void Camerarotation::update() {
  engine::GameObject* centre = gameObject().parent();
  if (!centre) throw engine::MissingReference("the intro camera has no parent to orbit");
  const engine::Vec3 pivot = centre->transform().position();
  if (useOcclusion) {
    auto hit = engine::PhysicsWorld::current().linecast(pivot, transform().position(), occlusionLayerMask);
    // The wall correction comes before the turn, so the orbit goes on from the corrected place.
    // Triggers and the centre's own children do not count as walls.
    if (hit && !hit->collider->isTrigger() && !hit->gameObject->isChildOf(centre))
      transform().setPosition(hit->point + hit->normal * kOcclusionOffset);
  }
  const float dt = engine().time().deltaTime();
  // With speed 5 the goal is 0.25 degrees; from 0, a 0.02 s frame gives a factor of 0.1 and a turn
  // of 0.025.
  x = lerp(x, cameraRotateSpeed * 0.05f, dt * 5);
  engine::Camera* main = engine::Camera::main();
  if (!main) throw engine::MissingReference("no camera tagged MainCamera");
  main->fieldOfView = lerp(main->fieldOfView, kTargetFieldOfView, dt);
  transform().rotateAround(pivot, engine::Vec3(0, 1, 0), x);
}

}  // namespace game
