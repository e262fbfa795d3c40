#pragma once
// A scroll view that zooms: two fingers pinch the content's zoom between
// _minZoom and _maxZoom about the point between them, the mouse wheel zooms
// about the pointer, and the content's scale eases toward the zoom. While a
// pinch runs, and until every finger has lifted, the view refuses to pan.
//
// Zoom is the ratio of the fingers' distance now to their distance when the
// pinch began, times the zoom at that moment. Fingers closer than one pixel
// do not begin a pinch (there would be nothing to divide by).

#include "engine/core/Math.h"
#include "engine/ui/Widgets.h"

namespace game {

class PinchableScrollRect : public engine::ScrollView {
 public:
  float _minZoom = 0.1f;
  float _maxZoom = 10;
  float _zoomLerpSpeed = 10;
  float _currentZoom = 1;
  float _mouseWheelSensitivity = 1;
  float _startPinchDist = 0;
  float _startPinchZoom = 0;
  engine::Vec2 _startPinchCenterPosition{0.0f};  // in the content's local space
  engine::Vec2 _startPinchScreenPosition{0.0f};
  bool _isPinching = false;
  bool blockPan = false;

  void awake() override;
  void update() override;
  // Panning: refused while a pinch runs or blockPan is set.
  void setContentAnchoredPosition(const engine::Vec2& position) override;

 private:
  void beginPinch(engine::Vec2 a, engine::Vec2 b);
  void pinch(engine::Vec2 a, engine::Vec2 b);
  // The fingers' distance in the content's local space times its x scale.
  float fingerDistance(engine::Vec2 a, engine::Vec2 b) const;
  // Moves the pivot to a point of the content's local space, keeping the
  // content where it is on screen.
  void movePivot(engine::Vec2 local);
  float clampZoom(float z) const;
};

}  // namespace game
