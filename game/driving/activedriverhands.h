#pragma once
// The cockpit props and mirror highlights. Every frame: in the hood view
// (OrbitCamera::camerachangebool) `objects` 0 is shown and 1 hidden,
// otherwise the reverse. By the indicator of CarController::Instance(): Left
// shows child 1 of `mirrors` (the left highlight), Right shows child 2 (the
// right one), Off hides both; the hazard lights change nothing. Missing
// objects or children are skipped.

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"

namespace game {

class activedriverhands : public engine::Component {
 public:
  std::vector<engine::Handle<engine::GameObject>> objects;  // 0 hood view, 1 otherwise
  engine::Handle<engine::GameObject> mirrors;               // children 1 and 2: left and right highlight

  void update() override;
};

}  // namespace game
