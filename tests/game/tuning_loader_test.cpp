// The body-kit loader and the stray suspension step, on small objects made
// here: the variants shown by the stored and the scene's choices, a stored
// variant outside its list, and the wheel the suspension step reaches.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/Platform.h"
#include "engine/core/Engine.h"
#include "engine/prefs/Prefs.h"
#include "engine/services/Settings.h"
#include "engine/ui/Widgets.h"
#include "engine/vehicle/VehicleWheel.h"
#include "game/GameTypes.h"
#include "game/Statics.h"
#include "game/garage/TuningLoader.h"

namespace {

using namespace engine;
using game::TuningLoader;

// Each test gets a fresh engine and one bare object, car, under which it hangs the parts it needs.
// The game's statics are reset before and after, so no test inherits values from another.
class BodyKits : public ::testing::Test {
 protected:
  void SetUp() override {
    game::resetStatics();
    e = std::make_unique<Engine>();
    installPlatform(*e, Settings());
    game::registerGameTypes(e->registry());
    car = e->createObject("Model");
  }
  void TearDown() override {
    // The engine goes first, so anything its objects do while being destroyed happens before the
    // statics are reset.
    e.reset();
    game::resetStatics();
  }
  // An object's place in the list is its variant number: variants("Hood", 3) gives Hood0 to Hood2,
  // all children of car.
  TuningLoader::Objects variants(const std::string& part, int n) {
    TuningLoader::Objects list;
    for (int i = 0; i < n; ++i) list.push_back(e->createObject(part + std::to_string(i), car));
    return list;
  }
  static std::vector<bool> shown(const TuningLoader::Objects& list) {
    std::vector<bool> out;
    for (const auto& o : list) out.push_back(o->activeSelf());
    return out;
  }

  std::unique_ptr<Engine> e;
  GameObject* car = nullptr;
};

TEST_F(BodyKits, TheStoredAndTheSceneChoicesShowOneVariantOfEachPart) {
  // The leading 4 in these keys has to match the CarNumber set below.
  e->prefs().setInt("4HoodSelected", 2);
  e->prefs().setInt("4WheelSelected", 1);
  e->prefs().setInt("4RoofSelected", 9);  // not a roof of this model
  auto* t = car->addComponent<TuningLoader>();
  t->CarNumber = 4;
  t->Hoods = variants("Hood", 3);
  t->Roofs = variants("Roof", 2);
  t->Spoilers = variants("Spoiler", 2);
  // No spoiler key is stored, so this field alone decides the spoiler.
  t->SpoilerSelected = 1;
  t->FrontLeftWheels = variants("FL", 2);
  t->FrontRightWheels = variants("FR", 2);
  t->RearLeftWheels = variants("RL", 2);
  t->RearRightWheels = variants("RR", 2);
  auto* plate = e->createObject("Plate", car)->addComponent<TextMesh>();
  t->RearPlateText = plate;
  // The fields are filled after addComponent, so the expectations hold only if the loader reads
  // them during this frame.
  e->frame();
  EXPECT_EQ(shown(t->Hoods), (std::vector<bool>{false, false, true}));
  EXPECT_EQ(shown(t->Spoilers), (std::vector<bool>{false, true}));
  // Both roofs stay active, as they were created: 9 selects neither and hides neither.
  EXPECT_EQ(shown(t->Roofs), (std::vector<bool>{true, true})) << "a stored roof outside the list changes nothing";
  EXPECT_TRUE(e->log().contains("roof 9"));
  for (const auto* wheels : {&t->FrontLeftWheels, &t->FrontRightWheels, &t->RearLeftWheels, &t->RearRightWheels})
    EXPECT_EQ(shown(*wheels), (std::vector<bool>{false, true}));
  EXPECT_EQ(plate->text, "null");
}

TEST_F(BodyKits, AModelWithoutSavedKeysShowsVariantZero) {
  auto* t = car->addComponent<TuningLoader>();
  t->Hoods = variants("Hood", 2);
  t->Roofs = variants("Roof", 2);
  e->frame();
  EXPECT_EQ(shown(t->Hoods), (std::vector<bool>{true, false}));
  EXPECT_EQ(shown(t->Roofs), (std::vector<bool>{true, false}));
}

TEST_F(BodyKits, TheSuspensionStepAddsTheFillToTheWheelItReaches) {
  GameObject* o = car;
  // Each index is a child position, so a level gets index + 1 siblings and the last one becomes
  // the next parent. The path runs car, C0, C0, C1, C2, C3, and the wheel sits on that last C3.
  for (int index : {0, 0, 1, 2, 3}) {
    GameObject* at = nullptr;
    for (int i = 0; i <= index; ++i) at = e->createObject("C" + std::to_string(i), o);
    o = at;
  }
  auto* wheel = o->addComponent<VehicleWheel>();
  const float before = wheel->suspensionDistance;
  auto* fill = e->createObject("Fill")->addComponent<Image>();
  fill->setFillAmount(0.25f);
  auto* step = e->createObject("Step")->addComponent<game::upgradevehicle>();
  step->vehicleSetting = {car};
  step->slidersusp = fill;
  e->prefs().setInt("currentcar", 0);
  e->frame();
  EXPECT_FLOAT_EQ(wheel->suspensionDistance, before + 0.25f);
  // The list holds one car, so only index 0 is valid. A second addition would show as before +
  // 0.5.
  e->prefs().setInt("currentcar", 5);  // no such car: nothing
  e->frame();
  EXPECT_FLOAT_EQ(wheel->suspensionDistance, before + 0.25f);
}

}  // namespace
