#pragma once
// Registers the parking modes' components with their scene fields and
// bindable methods. Once per registry.

namespace engine {
class Registry;
}

namespace game {

void registerParkingTypes(engine::Registry& registry);

}  // namespace game
