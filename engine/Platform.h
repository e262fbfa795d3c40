#pragma once
// Puts the platform layer together: registers every engine component type and
// adds the subsystems to an engine in the order the frame loop needs them
// (input before the tap routing that reads it).

#include <string>

namespace engine {

class Engine;
class Registry;
class Settings;

// Registers every engine component type (once per registry).
void registerEngineTypes(Registry& registry);

// Registers the engine's component types in the engine's registry, adds the
// device and its wall clock (configured by `settings`), input, tap routing,
// audio and physics subsystems to a fresh engine, and sets the screen's
// resolution to the device's (full screen).
void installPlatform(Engine& engine, const Settings& settings);

}  // namespace engine
