#pragma once
// Registers the garage's components (the car selection, its cameras and the
// car details loader) with their scene fields and bindable methods. Once per
// registry.

namespace engine {
class Registry;
}

namespace game {

void registerGarageTypes(engine::Registry& registry);

}  // namespace game
