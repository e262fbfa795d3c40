// The level selection: which buttons open by progress, the scene each mode's
// button loads, the loading panel and the banner, on a menu scene built in
// code (three full-size lists whose buttons carry a lock image).
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/Platform.h"
#include "engine/core/Engine.h"
#include "engine/input/Input.h"
#include "engine/prefs/Prefs.h"
#include "engine/core/Registry.h"
#include "engine/services/Ads.h"
#include "engine/services/Settings.h"
#include "engine/ui/Widgets.h"
#include "game/driving/gamemanger.h"
#include "game/frontend/AdsCallerManager.h"
#include "game/frontend/FrontendTypes.h"
#include "game/frontend/Levelselection.h"
#include "game/parking/gamemangerparking.h"
#include "game/Statics.h"
#include "tests/game/LessonTable.h"

namespace {

using namespace engine;
using game::AdsCallerManager;
using game::gamemanger;
using game::gamemangerparking;
using game::Levelselection;

const std::string kAdsSettings = std::string(DS_SOURCE_DIR) + "/content/settings/ads.json";

// An element's index is its level number, so the last levels are 29, 40 and 20. Counters above
// these must not index past the lists.
constexpr int kLessons = 30, kClassic = 41, kOneTap = 21;  // list sizes: element k is level k
constexpr int kMenu = 1;

// Says which list's buttons count as pressed. None stands for a state in which no mode flag is
// set.
enum class Mode { None, Lessons, Classic, OneTap };

// Writes all three flags on each call, so a mode chosen earlier cannot stay on beside the new one.
// Call it after start(), which resets the statics.
void setMode(Mode m) {
  gamemanger::lernova = m == Mode::Lessons;
  gamemangerparking::parkingmode = m == Mode::Classic;
  gamemangerparking::parkingmodenew = m == Mode::OneTap;
}

// Choices for one menu build. Tests name just the fields they change, and the defaults give a menu
// with adverts and the first levels open.
struct MenuSetup {
  bool withAds = true;          // scene 0 holds the advertising manager
  bool sceneLeavesOpen = true;  // lesson 0 and parking elements 0 and 1 start open
  bool unlockAll = false;
};

// Builds a fresh engine and menu for a test or for one case of its loop. Tests press buttons or
// set the counters, run frames, then read the button states, the statics and the recorded loads.
class LevelSelection : public ::testing::Test {
 protected:
  void SetUp() override {
    game::resetStatics();
    game::resetStatics("Levelselection");
  }
  void TearDown() override {
    // The engine goes first, so whatever its objects do to the statics while they are destroyed is
    // wiped by the resets that follow.
    e.reset();
    game::resetStatics();
    game::resetStatics("Levelselection");
  }

  // A fresh engine in the menu scene, after its first frame.
  void start(const MenuSetup& setup = {}) {
    // Tests call start() once per case, so the previous engine and its statics have to go before
    // the new engine is made. Pointers a test took from the earlier menu are dead after this.
    e.reset();
    game::resetStatics();
    game::resetStatics("Levelselection");
    e = std::make_unique<Engine>();
    // Must come before the menu is built, because buildMenu looks up Levelselection and its click
    // method in this registry.
    game::registerFrontendTypes(e->registry());
    installPlatform(*e, Settings());
    Settings ads = Settings::fromFile(kAdsSettings);
    // Adverts answer after one frame instead of a real delay, which lets the two frames run after
    // scene 0 be enough for the first loads.
    ads.applyOverrides({"standIn.latency=1", "standIn.latencyUnit=frames"});
    ads_ = &AdServiceStandIn::install(*e, ads);
    e->registerScene({0, "boot", [](Engine& en) {
                        en.createObject("AdCallerScriptComboObj")->addComponent<AdsCallerManager>()->EnableTestAds = true;
                      }});
    // The setup is captured by value because the registered builder outlives this call, while the
    // argument may be a temporary.
    e->registerScene({kMenu, "menu", [this, setup](Engine& en) { buildMenu(en, setup); }});
    // Near-empty scenes under the build indices of the levels. A test can then see which index was
    // loaded without needing the real content.
    for (int s = 2; s <= 8; ++s)
      e->registerScene({s, "level" + std::to_string(s), [](Engine& en) { en.createObject("level"); }});
    // Records the build index of each finished load. A load whose builder throws leaves no entry
    // here.
    e->onSceneLoaded = [this](int index, const std::string&) { loads.push_back(index); };
    if (setup.withAds) {
      // The manager is created in scene 0 and still found from the menu, so this scene has to be
      // loaded before it.
      e->loadSceneNow(0);
      e->runFrames(2);  // the manager starts and its first adverts load
    }
    e->loadSceneNow(kMenu);
    // Drops the boot and menu loads, so that loads holds just what the buttons caused.
    loads.clear();
    // The screen's first-frame work happens here, including unlocking all levels if that was asked
    // for. Tests that change counters afterwards need another frame to see the effect.
    e->frame();
  }

  // Creates the screen with its three lists and fills the fields a scene file would otherwise set.
  // The raw pointers it stores are valid while the menu scene is loaded.
  void buildMenu(Engine& en, const MenuSetup& setup) {
    GameObject* canvas = en.createObject("Canvas");
    canvas->addComponent<Canvas>();
    GameObject* panel = en.createObject("LevelSelection", canvas);
    screen = panel->addComponent<Levelselection>();
    screen->unlockalllevels = setup.unlockAll;
    // The buttons of all three lists call this one method with their index. The mode flags, not
    // the button, decide which kind of level is meant.
    const MethodInfo* selected = en.registry().find("Levelselection")->method(&Levelselection::levelselected);
    auto list = [&](const char* name, int size, int sceneOpenUpTo) {
      GameObject* parent = en.createObject(name, panel);
      std::vector<Handle<Button>> buttons;
      for (int k = 0; k < size; ++k) {
        GameObject* b = en.createObject(std::string(name) + std::to_string(k), parent);
        b->addComponent<UiRect>()->setRect({10.0f * k, 100, 10, 10});
        auto* button = b->addComponent<Button>();
        // With sceneOpenUpTo 1, elements 0 and 1 start open and element 2 onwards starts locked.
        // Without sceneLeavesOpen all start locked.
        const bool open = setup.sceneLeavesOpen && k <= sceneOpenUpTo;
        button->setInteractable(open);
        MethodBinding click;
        click.target = screen;
        click.method = selected;
        click.arg = MethodArg::of(static_cast<double>(k));
        button->onClick().push_back(click);
        // The lock has to be the button's first child, since isOpen and isLocked read child 0.
        GameObject* lock = en.createObject("Lock", b);
        lock->addComponent<Image>();
        lock->setActive(!open);
        buttons.push_back(button);
      }
      return buttons;
    };
    // The last argument matches what the screen never opens by itself: lesson 0 here, and elements
    // 0 and 1 of both parking lists below.
    screen->array = list("Lesson", kLessons, 0);
    screen->parkinglevels = list("Classic", kClassic, 1);
    screen->parkinglevels_steering = list("OneTap", kOneTap, 1);
    loadingPanel = en.createObject("LoadingScreen", canvas);
    loadingPanel->addComponent<UiRect>()->setRect({0, 0, 1920, 1080});
    loadingPanel->setActive(false);
    screen->loadingscreen = loadingPanel;
    screen->lessonscenes = shippedLessonScenes();
    upgradePanel = en.createObject("UpgradeCarPanel", canvas);
    screen->upgradecarpaenl = upgradePanel;
  }

  // Open needs both signs to agree: the button takes presses and its lock image is hidden. A
  // button with just one of them is neither open nor locked.
  static bool isOpen(const Handle<Button>& b) {
    return b->interactable() && !b->gameObject().child(0)->activeSelf();
  }
  static bool isLocked(const Handle<Button>& b) {
    return !b->interactable() && b->gameObject().child(0)->activeSelf();
  }
  // Open (1), locked (0) or neither (-1) per element.
  static std::vector<int> states(const std::vector<Handle<Button>>& list) {
    // The -1 makes a half-changed button fail a comparison with openUpTo, which holds just 1 and
    // 0.
    std::vector<int> out;
    for (const auto& b : list) out.push_back(isOpen(b) ? 1 : isLocked(b) ? 0 : -1);
    return out;
  }
  // Elements [0, openUpTo] open, the rest locked.
  static std::vector<int> openUpTo(int size, int last) {
    // For size 5 and last 2 this gives 1, 1, 1, 0, 0. A last past the end gives all ones.
    std::vector<int> out;
    for (int k = 0; k < size; ++k) out.push_back(k <= last ? 1 : 0);
    return out;
  }

  // Stores the progress without touching the buttons. The screen reads the counters during a
  // frame, so run one before checking the states.
  void setCounters(int lessons, int classic, int oneTap) {
    e->prefs().setInt("level", lessons);
    e->prefs().setInt("parkinglevel", classic);
    e->prefs().setInt("parkinglevelonetap", oneTap);
  }

  // False also when there is no manager or it has made no banner yet, so it can be asked in a menu
  // started without adverts.
  bool bannerOnScreen() {
    AdsCallerManager* m = AdsCallerManager::Instance();
    return m && m->bannerView && ads_->onScreen(*m->bannerView);
  }

  // Owns the scenes that the raw pointers below point into. They go stale when it is reset, and
  // the menu ones already when another scene replaces the menu.
  std::unique_ptr<Engine> e;
  AdServiceStandIn* ads_ = nullptr;
  Levelselection* screen = nullptr;
  GameObject* loadingPanel = nullptr;
  GameObject* upgradePanel = nullptr;
  std::vector<int> loads;  // build indices loaded since the menu
};

// ---------------------------------------------------------------------------
// Opening by progress

TEST_F(LevelSelection, ButtonsOpenByTheirModesCounter) {
  // A lesson counter n opens lessons up to n, while a parking counter n opens up to n + 1. The row
  // 7, 12, 5 therefore ends at 7, 13 and 6.
  struct Case {
    int lessons, classic, oneTap;  // the stored counters
    int lessonOpen, classicOpen, oneTapOpen;  // the last open element of each list
  };
  const Case cases[] = {
      {0, 0, 0, 0, 1, 1},        // only what the scene leaves open
      {1, 1, 1, 1, 2, 2},        // lesson 1 and parking level 2 after one level each
      {3, 0, 0, 3, 1, 1},        // lessons 0..3 open, 4.. locked
      {7, 12, 5, 7, 13, 6},
      {29, 39, 19, 29, 40, 20},  // the last levels open one level before the end
      {30, 40, 20, 29, 40, 20},  // everything done
      {99, 99, 99, 29, 40, 20},  // counters past the end touch nothing beyond the lists
      {-4, -1, -9, 0, 1, 1},     // broken stored values open nothing
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("counters " + std::to_string(c.lessons) + "/" + std::to_string(c.classic) + "/" +
                 std::to_string(c.oneTap));
    // A new menu for each case, because opened buttons do not close again and would hide a later
    // case with smaller counters.
    start();
    setCounters(c.lessons, c.classic, c.oneTap);
    e->frame();
    EXPECT_EQ(states(screen->array), openUpTo(kLessons, c.lessonOpen));
    EXPECT_EQ(states(screen->parkinglevels), openUpTo(kClassic, c.classicOpen));
    EXPECT_EQ(states(screen->parkinglevels_steering), openUpTo(kOneTap, c.oneTapOpen));
    EXPECT_EQ(e->log().errorCount(), 0u);
  }
}

TEST_F(LevelSelection, TheFirstButtonsKeepTheirSceneStateAndNothingCloses) {
  start({.sceneLeavesOpen = false});
  // Full progress, so anything still locked after the frame is locked because the screen leaves it
  // alone, not because a counter is too low.
  setCounters(30, 40, 20);
  e->frame();
  // The code never opens lesson 0 or parking elements 0 and 1.
  EXPECT_TRUE(isLocked(screen->array[0]));
  EXPECT_TRUE(isOpen(screen->array[1]));
  for (const auto* list : {&screen->parkinglevels, &screen->parkinglevels_steering}) {
    EXPECT_TRUE(isLocked((*list)[0]));
    EXPECT_TRUE(isLocked((*list)[1]));
    EXPECT_TRUE(isOpen((*list)[2]));
  }
  // Progress going back does not lock what is open.
  setCounters(0, 0, 0);
  // Gives the screen two passes with the lowered counters, in which a button could have been
  // closed again.
  e->runFrames(2);
  EXPECT_TRUE(isOpen(screen->array.back()));
  EXPECT_TRUE(isOpen(screen->parkinglevels.back()));
  EXPECT_TRUE(isOpen(screen->parkinglevels_steering.back()));
}

TEST_F(LevelSelection, FirstFrameUnlocksAllOnRequestHidesTheUpgradePanelAndClearsFromMenu) {
  Levelselection::frommenu = true;
  start({.unlockAll = true});
  EXPECT_FALSE(Levelselection::frommenu);
  EXPECT_FALSE(upgradePanel->activeSelf());
  // These are the counters of finished progress. They are written and acted on within the single
  // frame that start() runs, as the button states below show.
  EXPECT_EQ(e->prefs().getInt("level"), 30);
  EXPECT_EQ(e->prefs().getInt("parkinglevel"), 40);
  EXPECT_EQ(e->prefs().getInt("parkinglevelonetap"), 20);
  EXPECT_EQ(states(screen->array), openUpTo(kLessons, kLessons - 1));
  EXPECT_EQ(states(screen->parkinglevels), openUpTo(kClassic, kClassic - 1));
  EXPECT_EQ(states(screen->parkinglevels_steering), openUpTo(kOneTap, kOneTap - 1));
}

TEST_F(LevelSelection, WritesItsStateAsDebugLinesOnlyWhenAsked) {
  start();
  // Counter 2 opens classic elements 2 and 3, and counter 1 opens one-tap element 2.
  setCounters(0, 2, 1);
  const auto debugLines = [&] {
    std::vector<std::string> out;
    for (const Log::Line& l : e->log().lines())
      if (l.level == Log::Level::Debug) out.push_back(l.text);
    return out;
  };
  // This frame already opens the buttons. The lines expected later therefore show that an opening
  // is logged on each frame, not just when a button changes.
  e->frame();
  EXPECT_TRUE(debugLines().empty()) << "debug lines are off by default";

  e->log().setDebugEnabled(true);
  e->log().clear();
  e->frame();
  // Every pass over the classic list logs its counter, and "inder a yara"
  // before each opening; the one-tap list logs its counter, and the key with
  // the value before each opening.
  std::vector<std::string> want;
  // k runs from 1 to 39 and stands for opening element k + 1, which keeps the last index at 40.
  // With counter 2 the text follows the number at k = 1 and k = 2.
  for (int k = 1; k + 1 < kClassic; ++k) {
    want.push_back("2");
    if (k <= 2) want.push_back("inder a yara");
  }
  for (int k = 1; k + 1 < kOneTap; ++k) {
    want.push_back("1");
    if (k <= 1) want.push_back("parkinglevelonetap1");
  }
  // Compares the order too: 41 lines for the classic list, then 20 for the one-tap list. The
  // lesson list adds none.
  EXPECT_EQ(debugLines(), want);
}

TEST_F(LevelSelection, TheFirstFrameLogsTheClassicCounterUnderTheOneTapName) {
  e = nullptr;
  // The debug switch has to be on before the screen's first frame.
  game::resetStatics();
  e = std::make_unique<Engine>();
  game::registerFrontendTypes(e->registry());
  installPlatform(*e, Settings());
  e->log().setDebugEnabled(true);
  e->prefs().setInt("parkinglevel", 12);
  e->prefs().setInt("parkinglevelonetap", 3);
  // The screen has no lists here, so its passes over them log nothing and the single first-frame
  // line is left to compare.
  e->registerScene({kMenu, "menu", [](Engine& en) { en.createObject("menu")->addComponent<Levelselection>(); }});
  e->loadSceneNow(kMenu);
  e->frame();
  ASSERT_FALSE(e->log().lines().empty());
  std::vector<std::string> debug;
  for (const Log::Line& l : e->log().lines())
    if (l.level == Log::Level::Debug) debug.push_back(l.text);
  // The number is the stored 12 of the classic counter, not the 3 of the one-tap counter.
  EXPECT_EQ(debug, std::vector<std::string>{"parkinglevelonetap12"});
}

// ---------------------------------------------------------------------------
// Level buttons

TEST_F(LevelSelection, AButtonLoadsTheSceneOfTheCurrentMode) {
  // Lessons come in blocks of six per scene: 17 / 6 is 2, which gives scene 4. The classic levels
  // share scene 7 and the one-tap levels scene 8.
  struct Case {
    Mode mode;
    int level;
    int scene;
  };
  const Case cases[] = {
      {Mode::Lessons, 0, 2},  {Mode::Lessons, 5, 2},   {Mode::Lessons, 6, 3},   {Mode::Lessons, 7, 3},
      {Mode::Lessons, 11, 3}, {Mode::Lessons, 12, 4},  {Mode::Lessons, 17, 4},  {Mode::Lessons, 18, 5},
      {Mode::Lessons, 23, 5}, {Mode::Lessons, 24, 6},  {Mode::Lessons, 29, 6},  {Mode::Classic, 1, 7},
      {Mode::Classic, 12, 7}, {Mode::Classic, 40, 7},  {Mode::OneTap, 0, 8},    {Mode::OneTap, 5, 8},
      {Mode::OneTap, 20, 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("mode " + std::to_string(static_cast<int>(c.mode)) + " level " + std::to_string(c.level));
    // Opens the high levels as well, so that buttons such as classic 40 can be pressed.
    start({.unlockAll = true});
    setMode(c.mode);
    const auto& list = c.mode == Mode::Lessons  ? screen->array
                       : c.mode == Mode::Classic ? screen->parkinglevels
                                                 : screen->parkinglevels_steering;
    ASSERT_TRUE(list[c.level]->click());
    EXPECT_EQ(Levelselection::levelnum, c.level);
    EXPECT_TRUE(Levelselection::frommenu);
    EXPECT_EQ(e->activeSceneBuildIndex(), kMenu) << "the load is started, not awaited";
    // Enough frames for the panel to show and for the load to finish. The list of loads then
    // proves there was exactly one.
    e->runFrames(3);
    EXPECT_EQ(loads, std::vector<int>{c.scene});
    EXPECT_EQ(e->activeSceneBuildIndex(), c.scene);
    EXPECT_EQ(Levelselection::levelnum, c.level) << "the level survives the load";
  }
}

TEST_F(LevelSelection, LessonNumbersMapToTheirBlocksScene) {
  // Covers both ends of each block and numbers outside the list: -3 goes to the first scene and 40
  // to the last.
  const std::pair<int, int> table[] = {{-3, 2}, {0, 2}, {5, 2},  {6, 3},  {11, 3}, {12, 4},
                                       {17, 4}, {18, 5}, {23, 5}, {24, 6}, {29, 6}, {40, 6}};
  start();
  for (const auto& [lesson, scene] : table) EXPECT_EQ(screen->lessonScene(lesson), scene) << lesson;
}

TEST_F(LevelSelection, WithoutItsSceneMapALessonButtonReportsAndLoadsNothing) {
  start({.unlockAll = true});
  screen->lessonscenes.clear();
  setMode(Mode::Lessons);
  ASSERT_TRUE(screen->array[3]->click());
  // Far more frames than a normal load takes in these tests, so an empty list means no load was
  // started.
  e->runFrames(10);
  EXPECT_TRUE(loads.empty());
  EXPECT_EQ(e->activeSceneBuildIndex(), kMenu);
  EXPECT_TRUE(e->log().contains("Levelselection on Canvas/LevelSelection: lessonscenes is empty, lesson 3 has no scene"));
}

TEST_F(LevelSelection, WithNoModeFlagAButtonStoresTheLevelAndLoadsNothing) {
  start({.unlockAll = true});
  setMode(Mode::None);
  ASSERT_TRUE(screen->array[3]->click());
  e->runFrames(10);
  EXPECT_TRUE(loads.empty());
  EXPECT_EQ(e->activeSceneBuildIndex(), kMenu);
  EXPECT_EQ(Levelselection::levelnum, 3);
  // The banner and the loading panel do not depend on the mode, so they appear even though no
  // scene follows.
  EXPECT_TRUE(bannerOnScreen());
  EXPECT_TRUE(loadingPanel->activeSelf());
}

TEST_F(LevelSelection, TheLoadingPanelShowsOneFrameAfterTheButton) {
  start({.unlockAll = true});
  setMode(Mode::Lessons);
  std::int64_t shownIn = -1;
  // Notes the frame number in which the panel is switched on. The -1 means it has not been shown
  // yet.
  e->onSetActive = [&](GameObject& o, bool on) {
    if (&o == loadingPanel && on) shownIn = e->time().frameCount();
  };
  Input& input = *e->subsystem<Input>();
  // Element 4 lies at x 40, y 100 and is 10 wide and high, so the touch lands at 45, 105. The
  // other two lists have their element 4 in the same place, and it would pass the same level.
  const Vec4 r = screen->array[4]->getComponent<UiRect>()->rect();
  const Vec2 centre(r.x + r.z / 2, r.y + r.w / 2);
  // Both events are handed in before a frame runs, yet the press and the release take effect in
  // two successive frames.
  input.touchBegin(1, centre);
  input.touchEnd(1, centre);
  e->frame();  // the finger comes down
  EXPECT_EQ(Levelselection::levelnum, 0);
  e->frame();  // it lifts: the button is pressed before this frame's updates
  const std::int64_t pressedIn = e->time().frameCount();
  ASSERT_EQ(Levelselection::levelnum, 4);
  EXPECT_EQ(shownIn, -1) << "not in the frame of the press";
  e->frame();  // the panel shows, and the level's scene replaces the menu at the end of this frame
  EXPECT_EQ(shownIn, pressedIn + 1);
  EXPECT_EQ(loads, std::vector<int>{2});
}

TEST_F(LevelSelection, TheTopBannerShowsWhenThereIsAManagerAndTheLevelLoadsEitherWay) {
  for (bool withAds : {true, false}) {
    SCOPED_TRACE(withAds ? "with the advertising manager" : "without one");
    start({.withAds = withAds, .unlockAll = true});
    setMode(Mode::Classic);
    EXPECT_FALSE(bannerOnScreen());
    ASSERT_TRUE(screen->parkinglevels[12]->click());
    // Checked before another frame runs, so the banner has to be shown by the press itself.
    EXPECT_EQ(bannerOnScreen(), withAds);
    EXPECT_EQ(screen->AdCallerScriptComboObj.get() != nullptr, withAds);
    e->runFrames(3);
    EXPECT_EQ(loads, std::vector<int>{7});
  }
}

TEST_F(LevelSelection, ASecondPressWhileTheChosenLevelLoadsDoesNothing) {
  start({.unlockAll = true});
  setMode(Mode::Lessons);
  ASSERT_TRUE(screen->array[7]->click());
  e->frame();  // the load is under way
  // The button still accepts the click, but the screen ignores it. Otherwise levelnum would become
  // 20 and the load would go to scene 5.
  ASSERT_TRUE(screen->array[20]->click());
  e->runFrames(5);
  EXPECT_EQ(loads, std::vector<int>{3}) << "one scene change, to the first choice";
  EXPECT_EQ(Levelselection::levelnum, 7);
}

TEST_F(LevelSelection, APressAfterAFailedLoadIsServed) {
  start({.unlockAll = true});
  setMode(Mode::Classic);
  // Replaces the placeholder for scene 7 with a builder that throws, so the classic level's load
  // fails and the menu stays.
  e->registerScene({7, "broken", [](Engine&) { throw std::runtime_error("bad scene"); }});
  ASSERT_TRUE(screen->parkinglevels[3]->click());
  e->runFrames(3);
  EXPECT_TRUE(loads.empty());
  // A different mode leads to scene 8, so the load recorded below can come just from the second
  // press.
  setMode(Mode::OneTap);
  ASSERT_TRUE(screen->parkinglevels_steering[5]->click());
  e->runFrames(3);
  EXPECT_EQ(loads, std::vector<int>{8});
  EXPECT_EQ(Levelselection::levelnum, 5);
}

TEST_F(LevelSelection, InstanceIsFoundByTypeAndMissingOnceItsSceneIsGone) {
  start();
  EXPECT_EQ(Levelselection::Instance(), screen);
  EXPECT_EQ(Levelselection::instance.get(), screen) << "cached";
  e->loadSceneNow(2);
  // The cached handle still refers to the destroyed screen. It has to report that, and Instance()
  // must return null and not the stale pointer.
  EXPECT_TRUE(Levelselection::instance.missing());
  EXPECT_EQ(Levelselection::Instance(), nullptr);
}

TEST_F(LevelSelection, BadListEntriesAreReportedOnceAndSkipped) {
  e = std::make_unique<Engine>();
  game::registerFrontendTypes(e->registry());
  installPlatform(*e, Settings());
  e->registerScene({kMenu, "menu", [](Engine& en) {
                      auto* s = en.createObject("Screen")->addComponent<Levelselection>();
                      GameObject* bare = en.createObject("NoLock");
                      // Element 1 is unset and element 2 has no child to act as its lock. Element
                      // 0 is one the screen does not open.
                      s->array = {nullptr, nullptr, bare->addComponent<Button>()};
                    }});
  e->loadSceneNow(kMenu);
  // High enough for the pass to reach both bad elements on the first frame.
  e->prefs().setInt("level", 30);
  e->runFrames(3);
  EXPECT_EQ(e->log().errorCount(), 3u) << "once each, not every frame";
  EXPECT_TRUE(e->log().contains("array element 1 is not set"));
  EXPECT_TRUE(e->log().contains("array element 2 has no lock image"));
  // A missing lock image does not stop the button from opening. The screen is looked up by
  // Instance() because this test does not fill the fixture's own pointer.
  EXPECT_TRUE(Levelselection::Instance()->array[2]->interactable());
}

}  // namespace
