#pragma once
// Registers the front end's components (level selection, loaders, start-up
// checks, advertising and analytics) in the global registry. Safe to call
// more than once.

namespace game {

void registerFrontendTypes();

}  // namespace game
