#pragma once
// Registers the front end's advertising and analytics components in the
// global registry. Safe to call more than once.

namespace game {

void registerFrontendTypes();

}  // namespace game
