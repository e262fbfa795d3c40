#pragma once
// The vehicle package's settings: one object per engine, read by every car
// and dashboard. The game writes the mobile controller when the
// player picks a control style and the units from its options.

namespace engine {

// How the player steers on a phone. The pedals are on screen in every style.
enum class MobileController : int {
  OnScreenButtons = 0,  // left and right buttons
  Tilt = 1,             // tilting the device (Input::acceleration().x)
  SteeringWheel = 2,    // an on-screen steering wheel
};

enum class SpeedUnits : int { Kmh = 0, Mph = 1 };

struct VehicleSettings {
  MobileController mobileController = MobileController::OnScreenButtons;
  SpeedUnits units = SpeedUnits::Kmh;
  // Tilt steering: full lock at 1 / tiltSensitivity g sideways; below
  // tiltDeadZone g the wheels stay straight.
  float tiltSensitivity = 2.0f;
  float tiltDeadZone = 0.05f;

  // The settings of the engine that exists now (a new engine starts with the
  // defaults above); throws MissingReference when there is none.
  static VehicleSettings& global();
};

}  // namespace engine
