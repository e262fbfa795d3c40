/*
 * Delayed calls set up in start change the fields that the per-frame methods read: update copies
 * target into currentView, and lateUpdate eases position and angles toward it.
 */
#include "game/driving/CameraController.h"

#include "engine/core/Engine.h"
#include "game/shared/MathUtil.h"

namespace game {

void CameraController::start() {
  target = engine().findWithTag("target");
  invoke(&CameraController::secondtarget, 5);
  invoke(&CameraController::playanimation, 10);
  invoke(&CameraController::handover, 12);
}

void CameraController::update() {
  if (i > 1) return;
  currentView = target;
  if (i == 1) i = 2;  // one frame on the second target, then the view stays there
}

void CameraController::secondtarget() {
  target = engine().findWithTag("target2");
  ++i;
}

void CameraController::playanimation() { anim->setEnabled(true); }

void CameraController::handover() {
  cam->setEnabled(true);
  gameObject().setActive(false);
}

void CameraController::lateUpdate() {
  engine::Transform& view = currentView->transform();
  // A share of the remaining gap, not a distance: at 0.02 s a frame and speed 1 the camera covers
  // 2% of what is left, so it slows as it gets near.
  const float t = engine().time().deltaTime() * transitionSpeed;
  transform().setPosition(lerp(transform().position(), view.position(), t));
  const engine::Vec3 from = transform().eulerAngles();
  const engine::Vec3 to = view.eulerAngles();
  transform().setEulerAngles(
      engine::Vec3(lerpAngle(from.x, to.x, t), lerpAngle(from.y, to.y, t), lerpAngle(from.z, to.z, t)));
}

}  // namespace game
