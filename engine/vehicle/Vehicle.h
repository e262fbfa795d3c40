#pragma once
// The vehicle package: a car on the physics facade, its camera, HUD and
// on-screen controls.
//
//   VehicleController     engine, gears, pedals, steering; drives the wheels
//   VehicleWheel          suspension ray, spring, damper and tyre of one wheel
//   VehicleSettings       mobile controller and units, one per engine
//   VehicleSceneManager   the player's car and camera
//   VehicleCamera         orbit camera with third-person, hood and wheel views
//   VehicleCameraDrag     touch drag that turns the orbit
//   VehicleDashboard      HUD groups by display mode, speed and gear labels
//   VehicleDashboardButton  HUD buttons (indicators, lights, view, engine, gear)
//   VehicleOnScreenControl  pedals, steer buttons, handbrake, steering wheel
//   VehicleControlLayout    shows the steer buttons or the wheel by the mobile controller

#include <array>
#include <string>

#include "engine/core/Registry.h"
#include "engine/vehicle/VehicleCamera.h"
#include "engine/vehicle/VehicleController.h"
#include "engine/vehicle/VehicleDashboard.h"
#include "engine/vehicle/VehicleControlLayout.h"
#include "engine/vehicle/VehicleOnScreenControl.h"
#include "engine/vehicle/VehicleSceneManager.h"
#include "engine/vehicle/VehicleSettings.h"
#include "engine/vehicle/VehicleWheel.h"

namespace engine {

// Registers the package's components with their fields and methods (and the
// physics and widget types they build on). Calling it again does nothing.
void registerVehicleTypes(Registry& registry);

// An enumeration numbered 0..N-1 that scene files write by name or number.
template <class E, std::size_t N>
void assignNamedEnum(E& d, const Value& v, const std::array<const char*, N>& names) {
  if (v.isString()) {
    for (std::size_t i = 0; i < N; ++i)
      if (v.asString() == names[i]) {
        d = static_cast<E>(i);
        return;
      }
    std::string known;
    for (const char* n : names) known += std::string(known.empty() ? "" : ", ") + n;
    throw FieldError("unknown value '" + v.asString() + "' (expected one of " + known + ")");
  }
  d = static_cast<E>(wholeNumber(v, 0, static_cast<double>(N - 1)));
}

inline constexpr std::array<const char*, 4> kIndicatorStateNames{"Off", "Right", "Left", "All"};
inline constexpr std::array<const char*, 4> kDisplayModeNames{"Full", "Customization", "TopButtonsOnly", "Off"};
inline constexpr std::array<const char*, 9> kButtonTypeNames{"Gas",        "Brake",           "LeftIndicator",
                                                             "RightIndicator", "LowBeam",   "ChangeView",
                                                             "StartStopEngine", "Gear",     "HazardLights"};
inline constexpr std::array<const char*, 6> kControlKindNames{"GasPedal",   "BrakePedal", "SteerLeft",
                                                              "SteerRight", "Handbrake",  "SteeringWheel"};
inline constexpr std::array<const char*, 2> kInputModeNames{"Pedals", "HoldWheelToCreep"};
inline constexpr std::array<const char*, 3> kDriveTypeNames{"FrontWheels", "RearWheels", "AllWheels"};

template <>
struct FieldTraits<IndicatorState> {
  static void assign(IndicatorState& d, const Value& v, const RefResolver&) { assignNamedEnum(d, v, kIndicatorStateNames); }
};
template <>
struct FieldTraits<VehicleDashboard::DisplayMode> {
  static void assign(VehicleDashboard::DisplayMode& d, const Value& v, const RefResolver&) {
    assignNamedEnum(d, v, kDisplayModeNames);
  }
};
template <>
struct FieldTraits<VehicleDashboardButton::ButtonType> {
  static void assign(VehicleDashboardButton::ButtonType& d, const Value& v, const RefResolver&) {
    assignNamedEnum(d, v, kButtonTypeNames);
  }
};
template <>
struct FieldTraits<VehicleOnScreenControl::Kind> {
  static void assign(VehicleOnScreenControl::Kind& d, const Value& v, const RefResolver&) {
    assignNamedEnum(d, v, kControlKindNames);
  }
};
template <>
struct FieldTraits<VehicleController::InputMode> {
  static void assign(VehicleController::InputMode& d, const Value& v, const RefResolver&) {
    assignNamedEnum(d, v, kInputModeNames);
  }
};
template <>
struct FieldTraits<VehicleController::DriveType> {
  static void assign(VehicleController::DriveType& d, const Value& v, const RefResolver&) {
    assignNamedEnum(d, v, kDriveTypeNames);
  }
};

}  // namespace engine
