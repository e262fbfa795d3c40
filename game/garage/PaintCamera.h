#pragma once
// The paint screen's camera and cursor companions.
//
// CameraController1 eases its camera towards one of seven preset views every
// frame (after every component's update): the position by linear
// interpolation, each Euler angle along the shorter arc, both by frame time x
// `transitionSpeed` (clamped to 0..1). It switches itself off once it stands
// at view 1. It also sends the painter's cursor to a body side of the car in
// "whichcar": each car model's sides lie at their own canvas places.
//
// CursorScript sets the mouse cursor's picture: `Over` while the pointer is on
// its object's collider, `OverUI` while it is on a widget whose pointer events
// call OnUIEnter, `Default` otherwise. MoveCameraPivot eases a pivot's local
// position towards one of its preset positions.

#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"
#include "engine/core/Math.h"
#include "engine/render/ColliderPointer.h"

namespace game {

class TexturePainter;

class CameraController1 : public engine::Component {
 public:
  static constexpr int kViews = 7;
  static constexpr int kCars = 21;

  std::vector<engine::Handle<engine::GameObject>> views;  // views 0..6
  float transitionSpeed = 2;
  engine::Handle<engine::GameObject> currentView;
  bool platebool = false;
  engine::Handle<TexturePainter> pointer;
  float xpos = 0, ypos = 0;
  bool initbool = false;

  // The cursor preset of a car's side ("top", "right", "left", "front",
  // "back"); false for a car outside 0..20 or another name.
  static bool preset(int car, const std::string& side, float& x, float& y);

  void delay1(int i);
  void camposition(const std::string& side);
  void camposition_Y(float y);
  void boolset(bool on) { initbool = on; }
  void delay2() { platebool = true; }
  void enableboolcam() { platebool = false; }
  void delay();
  void delaynew();

  void update() override;
  void lateUpdate() override;
};

class CursorScript : public engine::ColliderPointerListener {
 public:
  std::string Default, Over, OverUI;  // cursor pictures (texture names)

  void start() override;
  void onMouseOver() override;
  void onMouseExit() override;
  void OnUIEnter();
  void OnUIExit();
};

class MoveCameraPivot : public engine::Component {
 public:
  engine::Handle<engine::GameObject> CameraPivot;
  std::vector<engine::Vec3> Positions;
  float Smooth = 0.5f;

  void MoveCamPivot(int i);
  void MoveCamPivotInizial() { target_ = initial_; }

  void start() override;
  void update() override;

 private:
  engine::Vec3 initial_{0.0f}, target_{0.0f};
};

}  // namespace game
