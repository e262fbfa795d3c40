#pragma once
// A gaze timer: while the last child of `targetPoint` stays strictly inside
// the view of `playerhead` for holdGazeTimeInSeconds (game time), the mesh
// renderers of all of `targetPoint`'s children are switched on; as soon as it
// leaves the view they are switched off and the timer starts again. Its
// per-frame trace goes to the log's debug lines.

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"
#include "engine/render/Camera.h"

namespace game {

class cameraview : public engine::Component {
 public:
  engine::Handle<engine::GameObject> targetPoint;  // its children are the gaze targets
  engine::Handle<engine::Camera> playerhead;
  float holdGazeTimeInSeconds = 2;
  int j = 0;          // the gaze target's index: the last child
  float gazeTime = 0;  // how long the target has been in view

  void update() override;

 private:
  void showTargets(bool on);
};

}  // namespace game
