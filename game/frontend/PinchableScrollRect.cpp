/*
 * Finger and wheel input only sets a target, _currentZoom; the content's real scale eases toward
 * it at the end of update(). A pinch starts by recording its finger distance, zoom and centre, and
 * the frames after it compute the target from that record. Both kinds of input also move the pivot
 * to the point being zoomed about, since scaling leaves the pivot in place.
 */
#include "game/frontend/PinchableScrollRect.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/input/Input.h"

namespace game {

namespace {
constexpr float kMinPinchDistance = 1.0f;  // pixels
constexpr float kScaleTolerance = 0.001f;
}  // namespace

void PinchableScrollRect::awake() {
  if (auto* input = engine().subsystem<engine::Input>()) input->setMultiTouchEnabled(true);
}

void PinchableScrollRect::update() {
  const auto* input = engine().subsystem<engine::Input>();
  if (!input) return;

  if (input->touchCount() == 2) {
    const engine::Vec2 a = input->touch(0).position, b = input->touch(1).position;
    if (!_isPinching) beginPinch(a, b);
    // Tested again because beginPinch may refuse; an accepted pinch is measured in the same frame.
    if (_isPinching) pinch(a, b);
  } else {
    // Lifting one of two fingers ends the pinch but leaves blockPan set, so the remaining finger
    // cannot drag the content.
    _isPinching = false;
    if (input->touchCount() == 0) blockPan = false;
  }

  const float wheel = input->getAxis("Mouse ScrollWheel");
  if (std::fabs(wheel) > std::numeric_limits<float>::denorm_min()) {
    _currentZoom = clampZoom(_currentZoom * (1 + wheel * _mouseWheelSensitivity));
    _startPinchScreenPosition = input->mousePosition();
    _startPinchCenterPosition = screenToContentLocal(_startPinchScreenPosition);
    movePivot(_startPinchCenterPosition);
  }

  const engine::Vec3 scale = contentScale();
  if (std::fabs(scale.x - _currentZoom) > kScaleTolerance) {
    // With speed 10 and a 0.02 s frame, t is 0.2, a fifth of the remaining gap; the cap at 1 keeps
    // a long frame from overshooting.
    const float t = std::clamp(_zoomLerpSpeed * engine().time().deltaTime(), 0.0f, 1.0f);
    setContentScale(scale + (engine::Vec3(_currentZoom) - scale) * t);
  }
}

void PinchableScrollRect::setContentAnchoredPosition(const engine::Vec2& position) {
  if (_isPinching || blockPan) return;
  ScrollView::setContentAnchoredPosition(position);
}

float PinchableScrollRect::fingerDistance(engine::Vec2 a, engine::Vec2 b) const {
  const engine::Vec2 d = screenToContentLocal(a) - screenToContentLocal(b);
  // Multiplying by the scale cancels it out of the local distance, so the easing does not feed
  // back into the pinch ratio.
  return std::sqrt(d.x * d.x + d.y * d.y) * contentScale().x;
}

void PinchableScrollRect::beginPinch(engine::Vec2 a, engine::Vec2 b) {
  const float distance = fingerDistance(a, b);
  if (!(distance >= kMinPinchDistance)) return;  // also catches a zero or broken scale
  _isPinching = true;
  _startPinchDist = distance;
  _startPinchZoom = _currentZoom;
  _startPinchScreenPosition = (a + b) * 0.5f;
  _startPinchCenterPosition = screenToContentLocal(_startPinchScreenPosition);
  movePivot(_startPinchCenterPosition);
  blockPan = true;
}

void PinchableScrollRect::pinch(engine::Vec2 a, engine::Vec2 b) {
  // Fingers 200 apart at the start and 300 now, from zoom 1, give 1.5.
  const float zoom = fingerDistance(a, b) / _startPinchDist * _startPinchZoom;
  if (std::isfinite(zoom)) _currentZoom = clampZoom(zoom);
}

void PinchableScrollRect::movePivot(engine::Vec2 local) {
  engine::GameObject* c = content();
  const engine::Vec2 size = contentSize();
  if (!c || !(size.x > 0) || !(size.y > 0)) return;
  const engine::Vec2 old = contentPivot();
  // For width 100, pivot 0.5 and local x 25 the pivot becomes 0.75; at scale 1 the shift is -25,
  // so the position moves by +25.
  const engine::Vec2 pivot((old.x * size.x + local.x) / size.x, (old.y * size.y + local.y) / size.y);
  setContentPivot(pivot);
  // The pivot is where the content's position sits: move the position with it.
  const engine::Vec2 shift = (old - pivot) * size * contentScale().x;
  engine::Vec3 p = c->transform().localPosition();
  p.x -= shift.x;
  p.y -= shift.y;
  c->transform().setLocalPosition(p);
}

float PinchableScrollRect::clampZoom(float z) const {
  if (!std::isfinite(z)) return _currentZoom;
  // std::clamp needs ordered bounds, hence the max for a _maxZoom below _minZoom.
  return std::clamp(z, _minZoom, std::max(_minZoom, _maxZoom));
}

}  // namespace game
