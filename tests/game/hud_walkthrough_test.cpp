// The lesson hints' first-drive walkthrough (belt, engine, left indicator,
// gas) and its warnings, on a HUD built in code. The player's car reads the
// on-screen gas pedal; the HUD buttons are the hints' bound methods and the
// dashboard's indicator button. The store is a file, so a second launch sees
// what the first one wrote.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <set>
#include <string>

#include "tests/TempDir.h"
#include "engine/Platform.h"
#include "engine/animation/Animator.h"
#include "engine/core/Engine.h"
#include "engine/physics/Physics.h"
#include "engine/prefs/Prefs.h"
#include "engine/ui/Widgets.h"
#include "engine/vehicle/VehicleOnScreenControl.h"
#include "game/GameTypes.h"
#include "game/driving/CarController.h"
#include "game/driving/DashboardButton.h"
#include "game/rules/addpoints.h"
#include "game/Statics.h"

using namespace engine;
using namespace game;
namespace fs = std::filesystem;

namespace {

// Plays the hint component through lessons: launch makes an engine on a prefs file, build wires
// the hints, car, pedal and indicator button, and the tests press buttons, step frames and read
// hints, pop-ups and keys. Progress lives in the prefs keys, so a launch on the same file carries
// on from the last one, while statics start afresh. Tests that begin midway write those keys after
// launch. Names of objects switched on are recorded, so a test can tell that something never
// appeared from its merely being hidden now.
constexpr Micros kStep = Time::kFixedStep;


// The layouts: "control_pakistani_style" picks the first object of each
// hint pair, "control_american_style" the second.
struct Layout {
  const char* name;
  const char* key;
  // Also the index into the two-element arrays of the fixture; 1 - side gives the layout that must
  // stay untouched.
  int side;  // 0 or 1: which object of each pair
};
const Layout kLayouts[] = {{"left-hand traffic layout", "control_pakistani_style", 0},
                           {"right-hand traffic layout", "control_american_style", 1}};

class Walkthrough : public ::testing::Test {
 protected:
  void SetUp() override {
    resetStatics();
  }
  void TearDown() override {
    e.reset();
    resetStatics();
  }

  // Starts the game on the store (a fresh engine, as a new launch) and loads
  // a driving scene with the HUD at build index `scene`.
  void launch(const std::string& store, const char* layoutKey, int scene = 2) {
    // The old engine goes before the new store is opened, so two engines do not hold the same file
    // at once. The statics are reset as well, leaving the file as the only thing carried over.
    e.reset();
    resetStatics();
    e = std::make_unique<Engine>();
    registerEngineTypes(e->registry());
    registerGameTypes(e->registry());
    e->setPrefs(std::make_unique<Prefs>(store));
    // The scene has no ground, so with gravity the bodies in it could fall.
    PhysicsWorld::install(*e).setGravity(Vec3(0));
    e->prefs().setInt(layoutKey, 1);
    e->prefs().setInt("TotalScore", 0);  // as the lesson manager does when a level starts
    e->onSetActive = [this](GameObject& o, bool on) {
      if (on) everShown.insert(o.name());
    };
    // The builder captures the fixture, not locals of launch, so it can run again on a restart;
    // the members then point at the new scene's objects.
    e->registerScene({scene, "lesson", [this](Engine& en) { build(en); }});
    e->loadSceneNow(scene);
    // Drops what was switched on while loading, so the record starts with the first frame.
    everShown.clear();
    e->frame(kStep);
  }
  void launch(const char* layoutKey, int scene = 2) { launch(dir.path("prefs.db"), layoutKey, scene); }

  void build(Engine& en) {
    GameObject* h = en.createObject("Hints");
    hints = h->addComponent<addpoints>();
    auto hidden = [&en](const std::string& name) {
      GameObject* o = en.createObject(name);
      o->setActive(false);
      return o;
    };
    // Returns the object for the hints to show and hands back its text component through the
    // reference, so tests can read the caption. The object is already hidden when the text is
    // added.
    auto popUp = [&](const std::string& name, Text*& text) {
      GameObject* o = hidden(name);
      text = o->addComponent<Text>();
      return o;
    };
    hints->negative = popUp("RedPopUp", red);
    hints->pointtextred = red;
    hints->positive = popUp("GreenPopUp", green);
    hints->pointtext = green;
    hints->seatbeltpoint = popUp("BeltPopUp", beltText);
    hints->seatbeltpointtext = beltText;
    hints->blinker = popUp("BlinkerPopUp", blinkerText);
    hints->blinkertext = blinkerText;
    engineButtons[0] = en.createObject("EngineButton")->addComponent<Image>();
    engineButtons[1] = en.createObject("EngineButtonHands")->addComponent<Image>();
    hints->starttbutton = engineButtons[0];
    hints->starttbuttonhands = engineButtons[1];
    hints->texture = "engine_on";
    hints->offengine = "engine_off";
    beltButtons[0] = en.createObject("BeltButton");
    beltButtons[1] = en.createObject("BeltButtonRight");
    hints->seatbeltbtn = beltButtons[0];
    hints->seatbeltbtnright = beltButtons[1];
    beltImages[0] = en.createObject("BeltImage")->addComponent<Image>();
    beltImages[1] = en.createObject("BeltImageUS")->addComponent<Image>();
    hints->sealtbeltimage = beltImages[0];
    hints->sealtbelt_america = beltImages[1];
    hints->belton = "belt_on";
    // Index 0 holds the objects of the "control_pakistani_style" layout and index 1 those of the
    // other. The wiring below must keep that order, or the side checks would look at the wrong
    // hint.
    for (int s = 0; s < 2; ++s) {
      const std::string side = std::to_string(s);
      beltHint[s] = en.createObject("BeltHint" + side);  // shown at the start
      engineHint[s] = hidden("EngineHint" + side);
      indicatorHint[s] = hidden("IndicatorHint" + side);
      gasHint[s] = hidden("GasHint" + side);
      engineAnims[s] = en.createObject("EngineAnim" + side)->addComponent<Animator>();
    }
    hints->beltanimobject = beltHint[0];
    hints->beltanimobjectleft = beltHint[1];
    hints->engineanimobej = engineHint[0];
    hints->engineanimobejleft = engineHint[1];
    hints->rightindicatorobjec = indicatorHint[0];
    hints->rightindicatorobjecleft = indicatorHint[1];
    hints->gasobject = gasHint[0];
    hints->gasamerican = gasHint[1];
    hints->enginebtnpak = engineAnims[0];
    hints->enginebtnUS = engineAnims[1];

    GameObject* c = en.createObject("Car");
    c->setTag("Player");
    c->addComponent<Rigidbody>()->setUseGravity(false);
    car = c->addComponent<CarController>();
    gasPedal = en.createObject("GasPedal")->addComponent<VehicleOnScreenControl>();
    leftIndicator = en.createObject("LeftIndicator")->addComponent<DashboardButton>();
    leftIndicator->buttonType = VehicleDashboardButton::ButtonType::LeftIndicator;
  }

  void frames(int n) { e->runFrames(n, kStep); }
  // A key that was never written reads as 0, the same as one that was cleared.
  int key(const char* k) const { return e->prefs().getInt(k, 0); }
  bool ever(const std::string& name) const { return everShown.count(name) > 0; }
  // A timed hider on the red pop-up would do this; here the test does it.
  void hideRed() { red->gameObject().setActive(false); }
  // The warnings share one red pop-up, so its being visible is not enough; the caption tells which
  // warning it is.
  bool redShows(const std::string& text) const { return red->gameObject().activeSelf() && red->text() == text; }

  // Declared before the engine, so it is destroyed after it and outlives the store kept inside.
  TempDir dir{"hud_walkthrough"};
  std::unique_ptr<Engine> e;
  std::set<std::string> everShown;
  addpoints* hints = nullptr;
  Text *red = nullptr, *green = nullptr, *beltText = nullptr, *blinkerText = nullptr;
  Image* engineButtons[2] = {};
  GameObject* beltButtons[2] = {};
  Image* beltImages[2] = {};
  GameObject *beltHint[2] = {}, *engineHint[2] = {}, *indicatorHint[2] = {}, *gasHint[2] = {};
  Animator* engineAnims[2] = {};
  CarController* car = nullptr;
  VehicleOnScreenControl* gasPedal = nullptr;
  DashboardButton* leftIndicator = nullptr;
};

TEST_F(Walkthrough, RunsOncePerInstallationAndTheBeltStepInEveryLesson) {
  for (const Layout& l : kLayouts) {
    SCOPED_TRACE(l.name);
    // Each layout gets its own file; on a shared one the second layout would find the walkthrough
    // already done.
    const std::string store = dir.path(std::string("walk_") + l.key + ".db");
    const int s = l.side, other = 1 - l.side;

    // First drive ever.
    launch(store, l.key);
    EXPECT_EQ(key("seatbelt"), 0);
    hints->seatbeltbool();
    EXPECT_EQ(beltText->text(), "SEAT BELT +50XP");
    EXPECT_TRUE(beltText->gameObject().activeSelf());
    EXPECT_EQ(key("TotalScore"), 50);
    EXPECT_FALSE(beltButtons[0]->activeSelf());
    EXPECT_FALSE(beltButtons[1]->activeSelf());
    EXPECT_EQ(beltImages[0]->sprite(), "belt_on");
    EXPECT_EQ(beltImages[1]->sprite(), "belt_on");
    EXPECT_FALSE(beltHint[s]->activeSelf());
    EXPECT_TRUE(beltHint[other]->activeSelf()) << "the other layout's hints are left alone";
    EXPECT_TRUE(engineHint[s]->activeSelf()) << "next: the engine";

    hints->startengine();
    EXPECT_TRUE(car->engineRunning());
    EXPECT_EQ(green->text(), "Engine Start");
    // The engine starts within the call, but the sprites, animators and hints catch up on the next
    // frame.
    frames(1);
    EXPECT_EQ(engineButtons[0]->sprite(), "engine_on");
    EXPECT_FALSE(engineAnims[0]->enabled());
    EXPECT_FALSE(engineAnims[1]->enabled());
    EXPECT_FALSE(engineHint[s]->activeSelf());
    EXPECT_TRUE(indicatorHint[s]->activeSelf()) << "next: the left indicator";

    leftIndicator->click();
    frames(1);
    EXPECT_EQ(blinkerText->text(), "Left Indicator");
    EXPECT_TRUE(blinkerText->gameObject().activeSelf());
    EXPECT_EQ(key("blinbker"), 1);
    // The flag is used up by the frame that shows the pop-up, so one click counts once.
    EXPECT_FALSE(car->leftblink);
    // The indicator step and the gas step take a frame each: the first writes "blinbker", which
    // lets the second open.
    frames(1);
    EXPECT_TRUE(gasHint[s]->activeSelf()) << "next: the gas";
    // Both keys are written when the gas hint appears, before the pedal has been touched.
    EXPECT_EQ(key("gas"), 1);
    EXPECT_EQ(key("tutorial"), 1);

    gasPedal->pressed = true;
    frames(3);
    EXPECT_FALSE(gasHint[s]->activeSelf());
    EXPECT_FALSE(ever("RedPopUp")) << "nothing was skipped";
    EXPECT_EQ(key("TotalScore"), 50);
    for (GameObject* o : {engineHint[other], indicatorHint[other], gasHint[other]}) EXPECT_FALSE(ever(o->name()));

    // The next launch: only the belt step again.
    launch(store, l.key);
    EXPECT_EQ(key("seatbelt"), 0);
    hints->seatbeltbool();
    // launch set the score back to 0, so 50 means the belt has paid again in this lesson.
    EXPECT_EQ(key("TotalScore"), 50);
    hints->startengine();
    frames(1);
    leftIndicator->click();
    frames(2);
    gasPedal->pressed = true;
    frames(3);
    for (const char* name : {"EngineHint0", "EngineHint1", "IndicatorHint0", "IndicatorHint1", "GasHint0", "GasHint1",
                             "BlinkerPopUp", "RedPopUp"})
      EXPECT_FALSE(ever(name)) << name;
    EXPECT_TRUE(ever("BeltPopUp"));
  }
}

TEST_F(Walkthrough, DrivingOffWithoutTheBeltWarnsOnceAndTheBeltStillPays) {
  launch("control_pakistani_style");
  // Starts the car directly, past the hints' button, and leaves the belt step open.
  car->startEngine();
  gasPedal->pressed = true;
  // Two frames: the car takes the pedal in first, and the hints then react to it.
  frames(2);
  EXPECT_TRUE(redShows("NO SEATBELT"));
  // The warning itself sets the key though the belt is still off. That closes the step, which is
  // why it does not come back in the ten frames below.
  EXPECT_EQ(key("seatbelt"), 1);
  EXPECT_FALSE(beltHint[0]->activeSelf());
  EXPECT_EQ(key("TotalScore"), 0) << "no points taken";
  hideRed();
  frames(10);
  EXPECT_FALSE(red->gameObject().activeSelf()) << "once";

  // The button pays even with the key already at 1, so the warning costs the player nothing.
  hints->seatbeltbool();
  EXPECT_EQ(key("TotalScore"), 50);
}

TEST_F(Walkthrough, TurnOnBlinkerAtMostOnceUntilClearedAndNeverAfterTheGasStep) {
  struct Case {
    const char* name;
    int tutorial;
    bool warns;
  };
  for (const Case& c : {Case{"walkthrough open", 0, true}, Case{"gas step done", 1, false},
                        Case{"after a parking level", 2, false}}) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    launch(dir.path(std::string("blinker") + std::to_string(c.tutorial) + ".db"), "control_pakistani_style");
    e->prefs().setInt("tutorial", c.tutorial);
    e->prefs().setInt("blinbker", 1);  // no indicator step in between
    // With "gas" left at 0 the gas step would open and write "tutorial" as 1, which would spoil
    // the row that needs 0.
    e->prefs().setInt("gas", 1);
    // Fastening the belt also keeps "NO SEATBELT" from taking the red pop-up that is checked
    // below.
    hints->seatbeltbool();  // clears `once`
    car->startEngine();
    gasPedal->pressed = true;  // off without the left indicator
    frames(2);
    EXPECT_EQ(redShows("TURN ON BLINKER"), c.warns);
    hideRed();
    frames(10);
    EXPECT_FALSE(red->gameObject().activeSelf()) << "at most once";
  }
}

TEST_F(Walkthrough, GasWithTheEngineOffWarnsEveryFrameAndTheEngineHintGoesWithTheEngine) {
  launch("control_american_style");
  for (const char* k : {"engineon", "blinbker", "gas"}) e->prefs().setInt(k, 1);  // walkthrough done long ago
  e->prefs().setInt("tutorial", 1);
  gasPedal->pressed = true;
  frames(1);  // the car reads the pedal
  for (int i = 0; i < 5; ++i) {
    // Hidden before each frame, so the warning has to be raised anew every time; one left standing
    // would not pass.
    hideRed();
    frames(1);
    EXPECT_TRUE(redShows("Start Engine")) << "frame " << i;
  }
  // The engine hint comes back although "engineon" says that step was done.
  EXPECT_TRUE(engineHint[1]->activeSelf());
  gasPedal->pressed = false;
  frames(1);
  hints->startengine();
  frames(1);
  EXPECT_FALSE(engineHint[1]->activeSelf()) << "the engine runs: the hint to start it goes";
}

TEST_F(Walkthrough, AfterAParkingLevelTheOpenGasStepWritesTutorialOneAgain) {
  launch("control_pakistani_style");
  e->prefs().setInt("tutorial", 2);
  // The indicator step counts as done while "gas" is still 0 in this new file, so the gas step
  // opens and takes "tutorial" from 2 back to 1.
  e->prefs().setInt("blinbker", 1);
  car->startEngine();
  frames(1);
  EXPECT_EQ(key("gas"), 1);
  EXPECT_EQ(key("tutorial"), 1);
  EXPECT_TRUE(gasHint[0]->activeSelf());
}

TEST_F(Walkthrough, TheIndicatorHintShowsOnlyInTheLessonScenes) {
  struct Case {
    int scene;
    bool shown;
  };
  for (const Layout& l : kLayouts)
    for (const Case& c : {Case{2, true}, Case{6, true}, Case{7, false}, Case{8, false}}) {
      SCOPED_TRACE(std::string(l.name) + ", scene " + std::to_string(c.scene));
      TearDown();
      SetUp();
      launch(dir.path(std::string(l.key) + std::to_string(c.scene) + ".db"), l.key, c.scene);
      // Shown by hand because the belt step that normally shows it is not played. It must go in
      // all four scenes once the engine runs, even where no indicator hint follows.
      engineHint[l.side]->setActive(true);
      car->startEngine();
      frames(1);
      EXPECT_EQ(indicatorHint[l.side]->activeSelf(), c.shown);
      EXPECT_FALSE(indicatorHint[1 - l.side]->activeSelf());
      EXPECT_FALSE(engineHint[l.side]->activeSelf());
    }
}

TEST_F(Walkthrough, EngineButtonTogglesAndTheButtonsFollowTheEngine) {
  launch("control_pakistani_style");
  hints->startengine();
  EXPECT_TRUE(car->engineRunning());
  hints->startengine();
  EXPECT_FALSE(car->engineRunning());
  // The second press stops the engine but leaves the "on" picture until the frame update looks at
  // the engine's real state.
  EXPECT_EQ(engineButtons[0]->sprite(), "engine_on");  // corrected on the next frame
  frames(1);
  EXPECT_EQ(engineButtons[0]->sprite(), "engine_off");
  EXPECT_EQ(engineButtons[1]->sprite(), "engine_off");
  // The key records that the step was done, not that the engine is running, so stopping the engine
  // leaves it at 1.
  EXPECT_EQ(key("engineon"), 1);
}

TEST_F(Walkthrough, RestartReloadsTheSceneAndTheBeltStepComesBack) {
  launch("control_pakistani_style");
  int loads = 0;
  // Set after launch, so the first load is not counted; the comparison adds 1 for scene 2 and 0
  // for any other.
  e->onSceneLoaded = [&loads](int index, const std::string&) { loads += index == 2; };
  hints->seatbeltbool();
  EXPECT_EQ(key("seatbelt"), 1);
  hints->restart();
  frames(2);
  EXPECT_EQ(loads, 1);
  EXPECT_EQ(key("seatbelt"), 0);
  // The builder has run again, so this is the new scene's button and not the one hidden by
  // fastening the belt.
  EXPECT_TRUE(beltButtons[0]->activeSelf());
}

}  // namespace
