#pragma once
// Registers the road-rule components (the lesson hints and turn zones; the
// stop, give-way and signal zones with their check lines, re-arm zones,
// free-left lanes and lamp switches) with their scene fields and bindable
// methods. Once per registry.

namespace engine {
class Registry;
}

namespace game {

void registerRulesTypes(engine::Registry& registry);

}  // namespace game
