/*
 * Each update makes one sphere cast and compares two distances from the follow point, the hit's
 * and the camera's own, to choose a move; no state is kept between frames.
 */
#include "game/driving/CameraCollision.h"

#include "engine/core/Engine.h"
#include "engine/physics/Physics.h"
#include "game/shared/MathUtil.h"

namespace game {

namespace {
constexpr float kSpeed = 5;        // units per second
constexpr float kFarDistance = 10;  // beyond it the camera goes in front of the obstacle
}  // namespace

void CameraCollision::update() {
  const engine::Vec3 follow = camFollow->transform().position();
  const engine::Vec3 forward = camFollow->transform().forward();
  const engine::Vec3 spot = camSpot->transform().position();
  const engine::Vec3 here = transform().position();
  const float span = glm::distance(follow, spot);
  const float d = glm::distance(follow, here);
  const float step = engine().time().deltaTime() * kSpeed;

  auto hit = engine::PhysicsWorld::current().sphereCast(follow, detectionRadius, forward, span);
  if (!hit) {
    transform().setPosition(moveTowards(here, spot, step));
    return;
  }
  const engine::Vec3 before = hit->point - forward * 1.0f;
  // With the hit nearer than the camera, a camera 8 units out stays put, while one 12 units out is
  // placed at once 1 unit before the hit, not moved by step.
  if (glm::distance(follow, hit->point) < d) {
    if (d > kFarDistance) transform().setPosition(before);
  } else {
    transform().setPosition(moveTowards(here, d > kFarDistance ? before : follow, step));
  }
}

}  // namespace game
