#pragma once
// Zooms the main camera: a two-finger pinch changes the orthographic size
// (never below 0.1) or the field of view (24..80); the mouse wheel steps the
// field of view by 2 within ZoomInMin..ZoomInMax and the orthographic size by
// 0.5; releasing B switches between orthographic and perspective.

#include "engine/core/Component.h"

namespace game {

class zoom : public engine::Component {
 public:
  float orthoZoomSpeed = 10;
  float perspectiveZoomSpeed = 10;
  float ZoomInMin = 10;
  float ZoomInMax = 10;

  void update() override;
};

}  // namespace game
