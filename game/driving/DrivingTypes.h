#pragma once
// Registers the driving components with their scene fields and bindable
// methods: the car additions to the vehicle package (which it registers too),
// the lesson manager, the goal zone and bay check, the intro hand-over, the
// gameplay cameras, the lesson HUD and scene props and the timed hiders.
// Once per registry.

namespace engine {
class Registry;
}

namespace game {

void registerDrivingTypes(engine::Registry& registry);

}  // namespace game
