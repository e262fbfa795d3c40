#pragma once
// Registers every component type of the game, one registration file per
// subsystem (<subsystem>/<Subsystem>Types.cpp). Once per registry.

namespace engine {
class Registry;
}

namespace game {

void registerGameTypes(engine::Registry& registry);

}  // namespace game
