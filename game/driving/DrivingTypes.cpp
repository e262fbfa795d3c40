#include "engine/vehicle/Vehicle.h"
#include "game/driving/Driving.h"

namespace game {

void registerDrivingTypes(engine::Registry& r) {
  static const bool done = [&r] {
    engine::registerVehicleTypes(r);
    r.add<CarController>("CarController").inherits<engine::VehicleController>().field("leftblink", &CarController::leftblink);
    r.add<OrbitCamera>("OrbitCamera").inherits<engine::VehicleCamera>();
    r.add<DashboardDisplay>("DashboardDisplay")
        .inherits<engine::VehicleDashboard>()
        .field("controllerButtonslefthand", &DashboardDisplay::controllerButtonslefthand)
        .field("KMHLabel_america", &DashboardDisplay::KMHLabel_america);
    r.add<DashboardButton>("DashboardButton")
        .inherits<engine::VehicleDashboardButton>()
        .field("gearDirection", &DashboardButton::gearDirection)
        .field("left_mirror", &DashboardButton::left_mirror)
        .field("right_mirror", &DashboardButton::right_mirror)
        .field("slide", &DashboardButton::slide)
        .method("onbuttondown", &DashboardButton::onbuttondown)
        .method("ChangeGear", &DashboardButton::ChangeGear);
    return true;
  }();
  (void)done;
}

}  // namespace game
