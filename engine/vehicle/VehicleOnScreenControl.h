#pragma once
// On-screen driving controls: the pedals, the steer buttons, the handbrake and
// the steering wheel. Each sits on an object with a UiRect.
//
// `pressed` is set by a pointer going down on the control (a finger that
// begins on it, or mouse button 0 pressed over it) and cleared when that
// pointer goes up or is cancelled. Game code may write it too, to press or
// release a pedal for the player; the value stays until the next pointer edge.
// What is "on the control" is what the UiSystem's raycast finds (the control's
// object or one of its children), or, without a UiSystem, the UiRect itself.
//
// The steering wheel gives steerValue() from the holding finger's horizontal
// offset from the wheel's centre (full lock at the rect's edge); let go, it
// turns back to the middle at returnSpeed per second. The object turns with
// it, up to wheelTurn degrees.
//
// Per frame, once: first the hook beforeInput(), then the pointer handling.
// It runs at the control's update, or earlier when a car reads the control
// first, so a press reaches the car in the frame it happens whatever the
// scene order. The car controller reads the controls that are enabled on
// active objects; subclasses that override onEnable or onDisable call these
// too, as they keep that list.

#include <cstdint>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Math.h"

namespace engine {

class Registry;

class VehicleOnScreenControl : public Component {
 public:
  enum class Kind : int { GasPedal = 0, BrakePedal = 1, SteerLeft = 2, SteerRight = 3, Handbrake = 4, SteeringWheel = 5 };

  Kind kind = Kind::GasPedal;
  bool pressed = false;
  float returnSpeed = 3;  // steering wheel: per second back to the middle
  float wheelTurn = 135;  // steering wheel: degrees the object turns at full lock

  // -1..1 for the steering wheel; 0 for the other kinds.
  float steerValue() const { return steer_; }

  // The controls enabled on active objects, in the order they were enabled.
  static std::vector<VehicleOnScreenControl*> live();

  // This frame's pointer handling, if it has not run yet.
  void refresh();

  void update() override { refresh(); }
  void onEnable() override;
  void onDisable() override;

 protected:
  // Runs each frame before the control's own pointer handling.
  virtual void beforeInput() {}

 private:
  friend void registerVehicleTypes(Registry&);
  bool hits(Vec2 screenPoint) const;
  void handlePointers();
  void follow(Vec2 screenPoint);

  static constexpr int kNone = -2000000;
  static constexpr int kMouse = -1000000;
  int pointer_ = kNone;  // the finger id (or kMouse) holding the control
  float steer_ = 0;
  std::int64_t refreshedFrame_ = -1;
};

}  // namespace engine
