#include "engine/vehicle/VehicleSettings.h"

namespace engine {

VehicleSettings& VehicleSettings::global() {
  static VehicleSettings settings;
  return settings;
}

}  // namespace engine
