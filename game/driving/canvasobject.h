#pragma once
// The sign-camera switches bound to scene events: `display` shows the one-way
// street object; `displayoff` gives the view back to the car camera and
// switches the sign camera off. The car camera falls back to the camera tagged
// "MainCamera" while it is unset.

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"
#include "engine/render/Camera.h"

namespace game {

class canvasobject : public engine::Component {
 public:
  engine::Handle<engine::GameObject> onewaystreet;
  engine::Handle<engine::Camera> carcam;
  engine::Handle<engine::GameObject> camera;  // the sign camera's object

  void update() override;
  void display();
  void displayoff();
};

}  // namespace game
