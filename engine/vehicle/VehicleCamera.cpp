/*
 * Places the camera behind the followed car or at a camera point on it, and turns drags into orbit
 * angles. Input only changes the mode or the angles; lateUpdate reads them, swings an idle orbit
 * back and moves the transform. The placed_ flag links the two: a view change clears it, so the
 * next third-person placement jumps instead of gliding. Enabled cameras are kept in a live list
 * held in the engine's state.
 */
#include "engine/vehicle/VehicleCamera.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/input/Input.h"
#include "engine/ui/UiSystem.h"
#include "engine/vehicle/LiveList.h"
#include "engine/vehicle/VehicleController.h"
#include "engine/vehicle/VehicleSceneManager.h"

namespace engine {

namespace {
constexpr float kRadToDeg = 57.2957795f;
}

void VehicleCamera::onEnable() { LiveList<VehicleCamera>::add(this); }
void VehicleCamera::onDisable() { LiveList<VehicleCamera>::remove(this); }

void VehicleCamera::changeView() {
  // Three steps come back to the starting view, and third-person is accepted without a test, so
  // the loop ends on a usable view. From hood with no wheel point, 2 is refused and 0 is taken.
  for (int i = 0; i < 3; ++i) {
    cameraMode = (cameraMode + 1) % 3;
    if (cameraMode == ThirdPerson || (cameraMode == Hood && hoodViewAvailable()) ||
        (cameraMode == Wheel && wheelViewAvailable()))
      break;
  }
  snap();
}

void VehicleCamera::orbit(float dx, float dy) {
  orbitX += dx;
  // Just the vertical angle has limits; orbitX may run past a full turn.
  orbitY = std::clamp(orbitY + dy, minOrbitY, maxOrbitY);
  orbitResetTimer = 0;
}

GameObject* VehicleCamera::viewPoint(int view) const {
  if (view != Hood && view != Wheel) return nullptr;
  if (GameObject* p = (view == Hood ? hoodCameraPoint : wheelCameraPoint).get()) return p;
  GameObject* car = followed();
  return car ? car->findChild(view == Hood ? "HoodCameraPoint" : "WheelCameraPoint") : nullptr;
}

GameObject* VehicleCamera::followed() const {
  if (GameObject* o = target.get()) return o;
  VehicleController* car = VehicleSceneManager::playerVehicle();
  return car ? &car->gameObject() : nullptr;
}

void VehicleCamera::update() {
  const Input* in = engine().subsystem<Input>();
  // The key is tied to the player's camera, so one press does not switch other enabled cameras.
  if (in && in->getKeyDown("C") && VehicleSceneManager::playerCamera() == this) changeView();
}

void VehicleCamera::lateUpdate() {
  const float dt = engine().time().deltaTime();
  orbitResetTimer += dt;
  if (orbitResetTimer > orbitResetDelay) {
    // Capped at 1 so that a long frame lands on zero and does not swing past it: speed 3 and 0.5 s
    // would give 1.5. At 0.02 s the share is 0.06, and an orbit of 50 becomes 47.
    const float k = std::min(1.0f, orbitReturnSpeed * dt);
    orbitX -= orbitX * k;
    orbitY -= orbitY * k;
  }
  GameObject* car = followed();
  if (!car) return;
  const Transform& ct = car->transform();
  const bool pointView = (cameraMode == Hood && useHoodView) || (cameraMode == Wheel && useWheelView);
  // A missing point leaves this null, and the third-person placement below is used while
  // cameraMode stays as it is.
  const GameObject* point = pointView ? viewPoint(cameraMode) : nullptr;
  if (point) {
    transform().setPosition(point->transform().position());
    transform().setRotation(point->transform().rotation() * angleAxis(orbitX, Vec3(0, 1, 0)) *
                            angleAxis(orbitY, Vec3(1, 0, 0)));
    placed_ = true;
    return;
  }
  const Vec3 f = ct.forward();
  // Takes just the car's heading, so its pitch and roll do not tilt the camera. A forward of (1,
  // 0, 0) gives 90 degrees.
  const float yaw = std::atan2(f.x, f.z) * kRadToDeg;
  const Quat rot = angleAxis(yaw + orbitX, Vec3(0, 1, 0)) * angleAxis(pitch + orbitY, Vec3(1, 0, 0));
  const Vec3 focus = ct.position() + Vec3(0, height * 0.5f, 0);
  const Vec3 wanted = ct.position() + Vec3(0, height, 0) + rot * Vec3(0, 0, -distance);
  Vec3 at = wanted;
  if (placed_ && followSharpness > 0) {
    // The exponential makes the catch-up independent of the frame rate: two frames of 0.01 s cover
    // the same share as one of 0.02 s, about 0.18 at sharpness 10.
    const float k = 1 - std::exp(-followSharpness * dt);
    at = transform().position() + (wanted - transform().position()) * k;
  }
  transform().setPosition(at);
  // Comes after the move, because the direction to the focus depends on where the camera now
  // stands.
  transform().lookAt(focus);
  placed_ = true;
}

void VehicleCameraDrag::update() {
  VehicleCamera* cam = getComponent<VehicleCamera>();
  if (!cam) cam = VehicleSceneManager::playerCamera();
  const Input* in = engine().subsystem<Input>();
  if (!cam || !in) return;
  const UiSystem* ui = engine().subsystem<UiSystem>();
  auto offInterface = [ui](Vec2 p) { return !ui || !ui->raycast(p); };

  // A drag keeps its owner until release, even over a control, since the interface is tested only
  // when it begins.
  if (finger_ == kMouse) {
    if (!in->getMouseButton(0)) {
      finger_ = kNone;
    } else {
      const Vec2 d = in->mouseDelta();
      if (d.x != 0 || d.y != 0) cam->orbit(d.x * sensitivity, -d.y * sensitivity);
      return;
    }
  } else if (finger_ != kNone) {
    // The finger is looked up by its id, not by its place in the touch list.
    for (int i = 0; i < in->touchCount(); ++i) {
      const Touch& t = in->touch(i);
      if (t.fingerId != finger_) continue;
      if (t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled) {
        finger_ = kNone;
      } else if (t.phase == TouchPhase::Moved) {
        cam->orbit(t.deltaPosition.x * sensitivity, -t.deltaPosition.y * sensitivity);
      }
      return;
    }
    // The finger left the list without an ending phase; letting go here allows a new drag to begin
    // below.
    finger_ = kNone;
  }
  for (int i = 0; i < in->touchCount(); ++i) {
    const Touch& t = in->touch(i);
    if (t.phase == TouchPhase::Began && offInterface(t.position)) {
      finger_ = t.fingerId;
      return;
    }
  }
  // Reached only when no touch has started a drag, so a touch wins over the mouse.
  if (in->getMouseButtonDown(0) && offInterface(in->mousePosition())) finger_ = kMouse;
}

}  // namespace engine
