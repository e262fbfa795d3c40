// The stand-alone showroom selector on a small scene of its own
// (tests/fixtures/scenes/showroom_selector.json): browsing by the arrow keys,
// buying, choosing and the balance it starts from.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/Platform.h"
#include "engine/core/Engine.h"
#include "engine/input/Input.h"
#include "engine/prefs/Prefs.h"
#include "engine/scene_io/SceneFile.h"
#include "engine/services/Settings.h"
#include "engine/ui/Widgets.h"
#include "game/GameTypes.h"
#include "game/Statics.h"
#include "game/garage/CarSelector.h"

namespace {

using namespace engine;
using game::CarSelector;

// Each test gets a fresh engine and its own parsed scene file, but the scene is built in open().
// Preferences that the selector reads at its start must therefore be stored between SetUp and
// open().
class Showroom : public ::testing::Test {
 protected:
  void SetUp() override {
    game::resetStatics();
    e = std::make_unique<Engine>();
    installPlatform(*e, Settings());
    game::registerGameTypes(e->registry());
    scene = std::make_unique<SceneFile>(
        SceneFile::parse(std::string(DS_SOURCE_DIR) + "/tests/fixtures/scenes/showroom_selector.json"));
    // The builder reads the parsed file through the fixture whenever the scene loads, so the scene
    // member has to stay alive as long as the engine may load it.
    e->registerScene({1, scene->name(), [this](Engine& en) { scene->build(en); }});
  }
  void TearDown() override {
    e.reset();
    game::resetStatics();
  }
  void open() {
    e->loadSceneNow(1);
    // One frame lets the selector start and fill the widgets before a test reads them.
    e->frame();
    sel = e->findObjectOfType<CarSelector>();
    ASSERT_NE(sel, nullptr);
  }
  GameObject& at(const std::string& path) { return *e->findByPath(path); }
  std::string text(const std::string& path) { return at(path).getComponent<Text>()->text(); }
  // The key is down for one frame and up for the next. Without the frame after the release, a
  // second press of the same key could not be told from holding it, and the browsing test presses
  // RightArrow three times running.
  void key(const char* name) {
    e->subsystem<Input>()->pressKey(name);
    e->frame();
    e->subsystem<Input>()->releaseKey(name);
    e->frame();
  }
  // Returns the place of the first active car in the order Hatch 0, Coupe 1, Van 2, or -1 when
  // none is shown.
  int shownCar() {
    int n = -1;
    for (const char* c : {"Cars/Hatch", "Cars/Coupe", "Cars/Van"}) {
      ++n;
      if (at(c).activeSelf()) return n;
    }
    return -1;
  }

  std::unique_ptr<Engine> e;
  std::unique_ptr<SceneFile> scene;
  CarSelector* sel = nullptr;
};

TEST_F(Showroom, TheArrowKeysBrowseWithWrapAroundAndTheWidgetsFollowOwnership) {
  open();
  EXPECT_EQ(shownCar(), 0);
  EXPECT_EQ(text("Canvas/Lock"), "Unloked");
  EXPECT_EQ(text("Canvas/Price"), "");
  EXPECT_EQ(text("Canvas/Money"), "50000 $") << "a balance never stored starts at StartMoney";
  struct Step {
    const char* key;
    int car;
    const char* lock;
    const char* price;
    const char* name;
  };
  // With three cars, the third step right wraps from 2 to 0 and the step left wraps from 0 to 2.
  // The lock text is compared exactly as the selector writes it, spelling included.
  const Step steps[] = {{"RightArrow", 1, "Locked", "30000 $", "Coupe"},
                        {"RightArrow", 2, "Locked", "60000 $", "Van"},
                        {"RightArrow", 0, "Unloked", "", "Hatch"},
                        {"LeftArrow", 2, "Locked", "60000 $", "Van"}};
  for (const Step& s : steps) {
    SCOPED_TRACE(s.name);
    key(s.key);
    EXPECT_EQ(sel->CarSelected, s.car);
    EXPECT_EQ(shownCar(), s.car);
    EXPECT_EQ(text("Canvas/Lock"), s.lock);
    EXPECT_EQ(text("Canvas/Price"), s.price);
    EXPECT_EQ(text("Canvas/Name"), s.name);
    // Buy and Select are never shown together here: a locked car offers the first, an owned car
    // the second.
    EXPECT_EQ(at("Canvas/Buy").activeSelf(), std::string(s.lock) == "Locked");
    EXPECT_EQ(at("Canvas/Select").activeSelf(), std::string(s.lock) != "Locked");
  }
}

TEST_F(Showroom, TheStatBarsEaseTowardsTheCarShown) {
  open();
  key("RightArrow");  // the coupe
  // The bars move a little per frame, so the test gives them three seconds and then compares with
  // a tolerance of 0.01 instead of exactly.
  e->runSeconds(3);
  EXPECT_NEAR(at("Canvas/Torque").getComponent<Image>()->fillAmount(), 0.7f, 0.01f);
  EXPECT_NEAR(at("Canvas/Power").getComponent<Image>()->fillAmount(), 0.8f, 0.01f);
  EXPECT_NEAR(at("Canvas/Brakes").getComponent<Image>()->fillAmount(), 0.6f, 0.01f);
}

TEST_F(Showroom, BuyingChargesOnceAndTooFewCoinsShowTheBlurredNotEnoughPanel) {
  open();
  // BuyFunc and SelectFunc act on the index held in CarSelected, so setting it directly stands in
  // for browsing there with the keys.
  sel->CarSelected = 2;  // the van: 60000, more than the 50000 a first run has
  sel->BuyFunc();
  EXPECT_TRUE(at("Canvas/NotMoney").activeSelf());
  EXPECT_TRUE(at("Canvas/Blur").getComponent<Image>()->enabled());
  // The starting 50000 is not in the preferences yet, and a refused purchase does not store it
  // either.
  EXPECT_FALSE(e->prefs().hasKey("Money"));
  sel->NotMoneyBack();
  EXPECT_FALSE(at("Canvas/NotMoney").activeSelf());
  EXPECT_FALSE(at("Canvas/Blur").getComponent<Image>()->enabled());

  sel->CarSelected = 1;  // the coupe: 30000
  sel->BuyFunc();
  sel->BuyFunc();  // already owned: nothing more to pay
  // 50000 less 30000 leaves 20000, and this is where the balance is first stored.
  EXPECT_EQ(e->prefs().getInt("Money"), 20000);
  // Ownership is kept under a key that begins with the car's index, so car 1 is found under
  // "1CarUnlocked".
  EXPECT_EQ(e->prefs().getInt("1CarUnlocked"), 1);
  sel->SelectFunc();
  EXPECT_EQ(e->prefs().getInt("CarSelected"), 1);
  sel->CarSelected = 2;
  sel->SelectFunc();  // not owned: not chosen
  EXPECT_EQ(e->prefs().getInt("CarSelected"), 1);
  // Going back drops the car being looked at and returns to the stored choice, here from 2 to 1.
  sel->BackFunc();
  EXPECT_EQ(sel->CarSelected, 1);
}

TEST_F(Showroom, AStoredChoiceOutsideTheCarsShowsTheFirst) {
  // The scene has cars 0 to 2, so 7 would index past the end. It is stored before open() because
  // the selector picks its first car when it starts.
  e->prefs().setInt("CarSelected", 7);
  open();
  EXPECT_EQ(sel->CarSelected, 0);
  EXPECT_EQ(shownCar(), 0);
}

}  // namespace
