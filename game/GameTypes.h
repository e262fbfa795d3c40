#pragma once
// Registers every component type of the game in the global registry, once per process.

namespace game {

void registerGameTypes();

}  // namespace game
