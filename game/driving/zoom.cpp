/*
 * Turns touch, wheel and key input into changes of the main camera's zoom and projection, all
 * within one update.
 */
#include "game/driving/zoom.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"

namespace game {

namespace {
constexpr float kMinOrthoSize = 0.1f;
constexpr float kMinFieldOfView = 24, kMaxFieldOfView = 80;
constexpr float kWheelFieldOfViewStep = 2;
constexpr float kWheelOrthoStep = 0.5f;
constexpr float kWheelMaxOrthoSize = 20, kWheelMinOrthoSize = 1;
}  // namespace

void zoom::update() {
  engine::Camera* cam = engine::Camera::main();
  if (!cam) throw engine::MissingReference("no camera tagged MainCamera");
  engine::Input& input = engine::Input::current();

  if (input.touchCount() == 2) {
    const engine::Touch& a = input.touch(0);
    const engine::Touch& b = input.touch(1);
    // Subtracting each finger's movement gives its position last frame, so no state has to be kept
    // between frames.
    const float before = glm::distance(a.position - a.deltaPosition, b.position - b.deltaPosition);
    const float now = glm::distance(a.position, b.position);
    // Positive when the fingers close, which zooms out: from 301 to 300 apart gives 1, and a speed
    // of 10 adds 10 degrees.
    const float pinch = before - now;
    if (cam->orthographic) {
      cam->orthographicSize = std::max(cam->orthographicSize + pinch * orthoZoomSpeed, kMinOrthoSize);
    } else {
      cam->fieldOfView = std::clamp(cam->fieldOfView + pinch * perspectiveZoomSpeed, kMinFieldOfView, kMaxFieldOfView);
    }
  }

  const float wheel = input.getAxis("Mouse ScrollWheel");
  if (wheel < 0) {
    // Limits are tested before the step, so a value can end just past one: an orthographic size of
    // 20 becomes 20.5.
    if (cam->fieldOfView <= ZoomInMax) cam->fieldOfView += kWheelFieldOfViewStep;
    if (cam->orthographicSize <= kWheelMaxOrthoSize) cam->orthographicSize += kWheelOrthoStep;
  } else if (wheel > 0) {
    if (cam->fieldOfView > ZoomInMin) cam->fieldOfView -= kWheelFieldOfViewStep;
    if (cam->orthographicSize >= kWheelMinOrthoSize) cam->orthographicSize -= kWheelOrthoStep;
  }

  if (input.getKeyUp("B")) cam->orthographic = !cam->orthographic;
}

}  // namespace game
