/*
 * Each lateUpdate places the camera from the stored yaw and distance and only then reads the input
 * axes, so input shows one frame later.
 */
#include "game/driving/Camerawall.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/input/Input.h"
#include "engine/physics/Physics.h"
#include "game/shared/MathUtil.h"

namespace game {

namespace {
constexpr float kPitch = 55;
constexpr float kPan = 0;
constexpr float kRotateSpeed = 180;  // degrees per second per unit of axis input
constexpr float kLookHeight = 2;
constexpr float kWallOffset = 0.5f;
}  // namespace

void Camerawall::start() { rotateAround = target->transform().eulerAngles().y - 45; }

void Camerawall::lateUpdate() {
  smooth = 4;
  const float dt = engine().time().deltaTime();
  const engine::Vec3 up(0, 1, 0);
  const engine::Vec3 look = target->transform().position() + up * kLookHeight;
  const engine::Vec3 offset = engine::quatFromEuler(engine::Vec3(kPitch, rotateAround, kPan)) * engine::Vec3(1, 1, 1);
  // offset is (1, 1, 1) rotated, about 1.73 long, so DistanceAway 2 pulls the camera back about
  // 3.46 units. A wall hit then replaces x and z but keeps this height.
  engine::Vec3 wanted = look + up * DistanceUp - offset * DistanceAway;
  if (auto hit = engine::PhysicsWorld::current().linecast(look, wanted, CamOcclusion))
    wanted = engine::Vec3(hit->point.x + hit->normal.x * kWallOffset, wanted.y, hit->point.z + hit->normal.z * kWallOffset);
  transform().setPosition(lerp(transform().position(), wanted, dt * smooth));
  transform().lookAt(target->transform().position());

  // The wrap is uneven: 361.8 becomes 0, while -1.8 becomes 358.2. Input is added afterwards, so
  // the yaw can leave the range until the next frame.
  if (rotateAround > 360) rotateAround = 0;
  else if (rotateAround < 0) rotateAround += 360;
  engine::Input& input = engine::Input::current();
  rotateAround += input.getAxis("Horizontal") * kRotateSpeed * dt;
  DistanceAway = std::clamp(DistanceAway + input.getAxis("Vertical"), minDistance, maxDistance);
}

}  // namespace game
