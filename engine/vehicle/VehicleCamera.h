#pragma once
// The orbit camera that follows the player's car, and the touch drag that
// turns it.
//
// Three views: third-person (0) behind and above the car, turned about it by
// the orbit angles; hood (1) and wheel (2) at camera points on the car, each
// available when its option is on and its point is set (or the car has one). The change-view key
// (C) of the player's camera and the dashboard's change-view button call
// changeView(), which goes to the next available view.
//
// Orbit: orbitX turns the view about the car's up axis, orbitY raises it
// (degrees). The orbit reset timer counts game time since the orbit was last
// moved; past orbitResetDelay the orbit swings back to behind the car.
//
// Subclasses that override onEnable or onDisable call these too (the scene
// manager finds the player's camera through them).

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"
#include "engine/core/Math.h"

namespace engine {

class Registry;

class VehicleCamera : public Component {
 public:
  enum View : int { ThirdPerson = 0, Hood = 1, Wheel = 2 };

  Handle<GameObject> target;  // the car followed; unset: the player's car
  float distance = 6;         // m behind the car
  float height = 1.6f;        // m above the car's origin
  float pitch = 10;           // degrees the third-person view looks down
  float followSharpness = 10; // how fast the camera catches up (1/s); 0 snaps
  float orbitX = 0, orbitY = 0;
  float orbitResetTimer = 0;
  float orbitResetDelay = 2;  // s
  float orbitReturnSpeed = 3; // share of the orbit taken back per second
  float minOrbitY = -20, maxOrbitY = 60;
  bool useHoodView = true;
  Handle<GameObject> hoodCameraPoint;
  bool useWheelView = true;
  Handle<GameObject> wheelCameraPoint;
  int cameraMode = ThirdPerson;

  // A view's camera point: the one set on the camera, else the followed car's
  // child named "HoodCameraPoint" or "WheelCameraPoint" (each car of a scene
  // carries its own); null when neither exists.
  GameObject* viewPoint(int view) const;
  bool hoodViewAvailable() const { return useHoodView && viewPoint(Hood); }
  bool wheelViewAvailable() const { return useWheelView && viewPoint(Wheel); }
  // The view switch: the next available view after this one.
  virtual void changeView();
  // The player's drag: turns the orbit and restarts the reset timer.
  void orbit(float dx, float dy);
  // The car followed now, or null.
  GameObject* followed() const;

  void update() override;
  void lateUpdate() override;
  void onEnable() override;
  void onDisable() override;

 protected:
  // The next placement jumps to the view instead of catching up with it.
  void snap() { placed_ = false; }

 private:
  friend void registerVehicleTypes(Registry&);
  bool placed_ = false;
};

// Drags on the screen outside the interface turn the orbit of the camera on
// the same object (or the player's camera): a finger that begins off every
// control, or mouse button 0 pressed off them.
class VehicleCameraDrag : public Component {
 public:
  float sensitivity = 0.2f;  // degrees per pixel

  void update() override;
  void onDisable() override { finger_ = kNone; }

 private:
  friend void registerVehicleTypes(Registry&);
  static constexpr int kNone = -2000000;
  static constexpr int kMouse = -1000000;
  int finger_ = kNone;
};

}  // namespace engine
