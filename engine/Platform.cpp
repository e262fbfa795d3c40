/*
 * Sets up a fresh engine in one pass: the component types go into its registry first, then the
 * services and subsystems are installed one by one. The order of the statements is the order of
 * installation, so moving a line changes it. registerEngineTypes gathers the registration
 * functions of the engine's areas and needs only a registry, not an engine.
 */
#include "engine/Platform.h"

#include "engine/animation/AnimationTypes.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/AudioTypes.h"
#include "engine/core/Engine.h"
#include "engine/input/Input.h"
#include "engine/physics/Physics.h"
#include "engine/render/RenderState.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/RenderTypes.h"
#include "engine/core/Registry.h"
#include "engine/services/Device.h"
#include "engine/services/Gallery.h"
#include "engine/services/Localization.h"
#include "engine/services/Settings.h"
#include "engine/services/WallClock.h"
#include "engine/traffic/Traffic.h"
#include "engine/render/ColliderPointer.h"
#include "engine/ui/UiSystem.h"
#include "engine/ui/Widgets.h"
#include "engine/vehicle/Vehicle.h"

namespace engine {

void registerEngineTypes(Registry& r) {
  registerUiTypes(r);
  registerRenderTypes(r);
  registerAudioTypes(r);
  registerAnimationTypes(r);
  registerLocalizationTypes(r);
  registerPhysicsTypes(r);
  registerVehicleTypes(r);
  registerTrafficTypes(r);
}

void installPlatform(Engine& engine, const Settings& settings) {
  registerEngineTypes(engine.registry());
  // The reference is kept because the screen's starting size is read from the device below, so the
  // device has to be installed before that.
  Device& device = Device::install(engine, settings);
  WallClock::install(engine, settings);
  Gallery::install(engine, settings);
  // The screen starts at the device's own resolution; code may change it later.
  Screen::setResolution(device.screenWidth(), device.screenHeight(), true);
  engine.addSubsystem(std::make_unique<Input>());
  engine.addSubsystem(std::make_unique<UiSystem>());
  engine.addSubsystem(std::make_unique<AudioSystem>());
  PhysicsWorld::install(engine);
  ColliderPointer::install(engine);  // after the widgets' routing: a widget hides what is behind it
  RenderSystem::install(engine);
}

}  // namespace engine
