#pragma once

namespace game {

// Registers the parking modes' components with the scene registry.
void registerParkingTypes();

}  // namespace game
