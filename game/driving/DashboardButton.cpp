/*
 * Turns HUD presses into changes on the player's vehicle, which is looked up anew on each press,
 * so no car is held between presses. The indicator path also keeps the mirror views and the car
 * controller's flag in step with it; the two gear paths differ in where the gear number comes
 * from, a field or an argument.
 */
#include "game/driving/DashboardButton.h"

#include "engine/core/Engine.h"
#include "engine/services/Device.h"
#include "engine/vehicle/VehicleController.h"
#include "engine/vehicle/VehicleDashboard.h"
#include "engine/vehicle/VehicleSceneManager.h"
#include "game/driving/CarController.h"

namespace game {

using engine::IndicatorState;
using engine::VehicleController;
using engine::VehicleSceneManager;

bool DashboardButton::mirrorsShown() const {
  const engine::Device* device = engine().subsystem<engine::Device>();
  // Strictly more: a device reporting exactly 1024 MB gets no mirrors, and neither does one
  // without a Device subsystem.
  return device && device->totalMemoryMB() > RammmSize;
}

void DashboardButton::indicator(IndicatorState side) {
  VehicleController* car = VehicleSceneManager::playerVehicle();
  if (!car) return;
  const bool left = side == IndicatorState::Left;
  const engine::Handle<engine::GameObject>& own = left ? left_mirror : right_mirror;
  const engine::Handle<engine::GameObject>& other = left ? right_mirror : left_mirror;
  const bool mirrors = mirrorsShown();
  // The car's own state decides, not a flag in the button, so Left goes Off, Left, Off on repeated
  // presses. Right pressed while Left is on switches straight to Right and swaps the mirrors.
  if (car->indicatorState == side) {
    car->indicatorState = IndicatorState::Off;
    if (left) CarController::Instance().leftblink = false;
    if (mirrors) engine::VehicleDashboard::show(own, false);
  } else {
    car->indicatorState = side;
    if (left) CarController::Instance().leftblink = true;
    if (mirrors) {
      engine::VehicleDashboard::show(own, true);
      engine::VehicleDashboard::show(other, false);
    }
  }
}

void DashboardButton::click() {
  if (!isInteractable()) return;
  switch (buttonType) {
    case ButtonType::LeftIndicator: indicator(IndicatorState::Left); break;
    case ButtonType::RightIndicator: indicator(IndicatorState::Right); break;
    default: VehicleDashboardButton::click(); break;
  }
}

void DashboardButton::onbuttondown() {
  engine().log().info("buttondown");
  VehicleController* car = VehicleSceneManager::playerVehicle();
  if (!car) return;
  switch (gearDirection) {
    case 0:
    case -1:
      car->changeGear(0);
      car->neutral = false;
      break;
    case 2:
      car->changeGear(-1);
      car->neutral = false;
      break;
    case 1:
      car->changeGear(-1);
      car->neutral = true;
      break;
    default: break;
  }
}

void DashboardButton::ChangeGear(int direction) {
  VehicleController* car = VehicleSceneManager::playerVehicle();
  if (!car) return;
  // Done before the direction is looked at, so a number with no case below still makes the gearing
  // semi-automatic.
  car->setSemiAutomatic(true);
  switch (direction) {
    case 0:
      car->changeGear(0);
      car->neutral = false;
      if (engine::Scrollbar* s = slide.get()) s->setValue(0);
      break;
    case 2:
      car->changeGear(-1);
      car->neutral = false;
      if (engine::Scrollbar* s = slide.get()) s->setValue(2);
      break;
    // Leaves the selected gear and the slide as they are.
    case 1: car->neutral = true; break;
    default: break;
  }
}

}  // namespace game
