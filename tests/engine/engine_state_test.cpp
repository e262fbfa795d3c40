// The engine owns the platform's state: two sessions one after the other in
// one process, the second starting where a fresh process would.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>

#include "engine/audio/AudioClip.h"
#include "engine/core/Engine.h"
#include "engine/physics/Physics.h"
#include "engine/render/Material.h"
#include "engine/render/RenderState.h"
#include "engine/render/Texture.h"
#include "engine/core/Registry.h"
#include "engine/services/Localization.h"
#include "engine/vehicle/Vehicle.h"
#include "engine/vehicle/VehicleSettings.h"

using namespace engine;

namespace {

// A session that changes every kind of state a game session can change.
void playFirstSession() {
  // This Engine is a local, so what is set below lasts only until the function returns. The
  // calling test relies on that: it makes its own Engine afterwards.
  Engine e;
  registerVehicleTypes(e.registry());
  PhysicsWorld::install(e);

  QualitySettings::setLevel(0);
  QualitySettings::setMaximumLodLevel(3);
  RenderSettings::setSkybox("Sunset");
  RenderSettings::setAmbientLight({1, 0, 0, 1});
  Screen::setResolution(800, 600, false);
  Cursor::setCursor("hand", {2, 2});
  Cursor::setVisible(false);
  MaterialLibrary::get("CarBody")->color = {1, 0, 0, 1};
  TextureLibrary::add("livery", std::make_shared<Texture>(4, 4));
  AudioLibrary::declare("horn_0", 0.8f);
  Localization::setTable("French", {{"menu.play", "Jouer"}});
  Localization::setLanguage("French");
  VehicleSettings::global().mobileController = MobileController::Tilt;
  VehicleSettings::global().units = SpeedUnits::Mph;
  VehicleSettings::global().tiltSensitivity = 5;
  Engine::setLayerName(8, "Car");

  GameObject* car = e.createObject("Car");
  car->addComponent<Rigidbody>();
  car->addComponent<VehicleController>()->playerControlled = true;
  // The frame has to run before the next check, which needs the new car to be known as the
  // player's vehicle.
  e.frame();
  // A failed ASSERT leaves only this helper, and the calling test would still go on.
  ASSERT_NE(VehicleSceneManager::playerVehicle(), nullptr);

  // Proves that the changes took hold. Without this, finding defaults later would say nothing.
  ASSERT_EQ(QualitySettings::level(), 0);
  ASSERT_EQ(Localization::translate("menu.play"), "Jouer");
}

}  // namespace

TEST(EngineState, ASecondSessionStartsWithTheDefaults) {
  playFirstSession();

  Engine e;
  EXPECT_EQ(QualitySettings::level(), 2);
  EXPECT_EQ(QualitySettings::maximumLodLevel(), 0);
  // The first session set its detail limit of 3 while level 0 was active, so a surviving limit
  // would show only after going back to that level. The check at level 2 would miss it.
  QualitySettings::setLevel(0);
  EXPECT_EQ(QualitySettings::maximumLodLevel(), 0) << "each level's detail limit is fresh too";
  EXPECT_EQ(RenderSettings::skybox(), "");
  EXPECT_EQ(RenderSettings::skyboxMaterial(), nullptr);
  EXPECT_EQ(RenderSettings::ambientLight(), (Color{0.2f, 0.2f, 0.2f, 1}));
  EXPECT_EQ(Screen::width(), 1920);
  EXPECT_EQ(Screen::height(), 1080);
  EXPECT_TRUE(Screen::fullScreen());
  EXPECT_EQ(Cursor::image(), "");
  EXPECT_TRUE(Cursor::visible());

  EXPECT_EQ(MaterialLibrary::find("CarBody"), nullptr) << "no material is left from the first session";
  EXPECT_TRUE(MaterialLibrary::names().empty());
  // Must come after the two checks above, because get() hands out a material even where find() has
  // just found none.
  EXPECT_EQ(MaterialLibrary::get("CarBody")->color, (Color{1, 1, 1, 1}));
  EXPECT_EQ(TextureLibrary::find("livery"), nullptr);
  EXPECT_FALSE(AudioLibrary::has("horn_0"));

  EXPECT_EQ(Localization::language(), "English");
  EXPECT_EQ(Localization::contentDir(), DS_SOURCE_DIR "/content/texts");
  EXPECT_EQ(Localization::translate("level0"), "Start Engine, Put Seatbelt , Right Indicator")
      << "the English table is read again";

  // Comparing with a newly built object keeps the test right when a default value changes.
  const VehicleSettings defaults;
  EXPECT_EQ(VehicleSettings::global().mobileController, defaults.mobileController);
  EXPECT_EQ(VehicleSettings::global().units, SpeedUnits::Kmh);
  EXPECT_EQ(VehicleSettings::global().tiltSensitivity, defaults.tiltSensitivity);

  EXPECT_EQ(Engine::nameToLayer("Car"), -1);
  EXPECT_EQ(Engine::layerToName(8), "");
  // Shows that the built-in layer names are present, so the two results above do not come from an
  // empty table.
  EXPECT_EQ(Engine::nameToLayer("UI"), 5);

  EXPECT_EQ(VehicleSceneManager::playerVehicle(), nullptr) << "the first session's car is gone";
}

TEST(EngineState, WithoutAnEngineTheStateCannotBeReached) {
  ASSERT_FALSE(Engine::exists());
  EXPECT_THROW(Screen::width(), MissingReference);
  EXPECT_THROW(QualitySettings::setLevel(1), MissingReference);
  EXPECT_THROW(MaterialLibrary::get("CarBody"), MissingReference);
  EXPECT_THROW(AudioLibrary::declare("horn_0", 1), MissingReference);
  EXPECT_THROW(Localization::setLanguage("French"), MissingReference);
  EXPECT_THROW(VehicleSettings::global(), MissingReference);
  EXPECT_THROW(Engine::nameToLayer("Default"), MissingReference);
  EXPECT_EQ(QualitySettings::names().size(), 5u) << "constants need no engine";
}

namespace {
// Two modules' state, the second reaching the first when it goes.
struct Gauge {
  // Holds the address of each Gauge that is constructed and not yet destroyed, so a reference to a
  // dead one can be told from a live one.
  static inline std::set<const Gauge*> live;
  Gauge() { live.insert(this); }
  ~Gauge() { live.erase(this); }
};
struct Needle {
  static inline bool sawLiveGauge = false;
  // Runs while the Engine is being torn down. The Gauge made by the test has already erased
  // itself, so the count is 1 only if currentState() constructed another.
  ~Needle() { sawLiveGauge = Gauge::live.count(&Engine::currentState<Gauge>()) == 1; }
};
}  // namespace

TEST(EngineState, StateThatReachesStateGoneBeforeItGetsAFreshOne) {
  // The flag is static and outlives a run, so a repeated run would otherwise start with the old
  // true.
  Needle::sawLiveGauge = false;
  {
    Engine e;
    e.state<Needle>();
    e.state<Gauge>();  // made last, so it goes first
  }
  EXPECT_TRUE(Needle::sawLiveGauge);
  // Making state during the teardown must not leave an engine registered.
  EXPECT_FALSE(Engine::exists());
}
