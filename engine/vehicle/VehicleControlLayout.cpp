/*
 * Reads the chosen mobile controller afresh on each update, so a change of the setting shows on
 * screen without any notification.
 */
#include "engine/vehicle/VehicleControlLayout.h"

#include "engine/vehicle/VehicleDashboard.h"
#include "engine/vehicle/VehicleSettings.h"

namespace engine {

void VehicleControlLayout::update() {
  const MobileController mc = VehicleSettings::global().mobileController;
  VehicleDashboard::show(steerButtons, mc == MobileController::OnScreenButtons);
  VehicleDashboard::show(steeringWheel, mc == MobileController::SteeringWheel);
}

}  // namespace engine
