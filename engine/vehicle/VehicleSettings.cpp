/*
 * Hands out the settings kept in the current engine's state.
 */
#include "engine/vehicle/VehicleSettings.h"

#include "engine/core/Engine.h"

namespace engine {

VehicleSettings& VehicleSettings::global() { return Engine::currentState<VehicleSettings>(); }

}  // namespace engine
