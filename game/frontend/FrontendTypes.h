#pragma once
// Registers the front end's components (level selection, loaders, start-up
// checks, advertising and analytics) with their scene fields and bindable
// methods. Once per registry.

namespace engine {
class Registry;
}

namespace game {

void registerFrontendTypes(engine::Registry& registry);

}  // namespace game
