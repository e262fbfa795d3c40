#pragma once
// The intro orbit camera of a level scene. It sits on a camera object whose
// parent is the orbit's centre (the car), starts disabled, and runs its
// sequence once, from the first frame on which it is enabled with its object
// active: the intro animation's object on at once, the animation on 3 s
// later, and 2 s after that "showbtn" = 1 (the HUD may show), the animation's
// object and the camera's own object off; in scene 8 the parking manager's
// how-to-drive prompt is shown then while "HTD" reads 0. Delays count in game
// time.
//
// Every frame while it runs the camera keeps clear of walls between it and the
// centre, eases its turn rate toward cameraRotateSpeed x 0.05 degrees per
// frame, eases the main camera's field of view toward 60, and turns about the
// world up axis through the centre.

#include "engine/animation/Animator.h"
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/physics/Collision.h"
#include "game/shared/IntroCamera.h"

namespace game {

class Camerarotation : public shared::IntroCamera {
 public:
  float cameraRotateSpeed = 5;
  float x = 0;  // the turn this frame, degrees
  bool useOcclusion = true;
  int occlusionLayerMask = engine::kAllLayers;
  engine::Handle<engine::Animator> anim;  // the intro animation

  void start() override;
  void update() override;

  // The timed steps of the sequence.
  void playintro();
  void endintro();
};

}  // namespace game
