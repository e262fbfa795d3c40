#pragma once
// A scripted fly-by: the camera eases toward a view target, the object tagged
// "target", and after 5 s toward the one tagged "target2"; 10 s in its
// animation starts and 12 s in the hand-over camera `cam` takes over and the
// fly-by switches itself off. Delays count in game time.

#include "engine/animation/Animator.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"
#include "engine/render/Camera.h"

namespace game {

class CameraController : public engine::Component {
 public:
  float transitionSpeed = 1;
  engine::Handle<engine::Camera> cam;       // takes over at the end
  engine::Handle<engine::Animator> anim;
  engine::Handle<engine::GameObject> target;
  engine::Handle<engine::GameObject> currentView;  // the view the camera eases toward
  int i = 0;

  void start() override;
  void update() override;
  void lateUpdate() override;

  // The timed steps.
  void secondtarget();
  void playanimation();
  void handover();
};

}  // namespace game
