#pragma once
// Registers the road-rule components (the lesson hints and turn zones; the
// stop, give-way and signal zones with their check lines, re-arm zones,
// free-left lanes and lamp switches) and the lesson HUD, scene props and
// timed self-hiding panels with their scene fields and bindable methods.
// Safe to call more than once.

namespace game {

void registerRulesTypes();

}  // namespace game
