// The car screen, the menu's control screen, the options and the daily
// reward, in process on the shipped menu scene: the edge cases of browsing,
// buying, rewarded offers, tuning, the mode buttons, the toggles, the
// quality gate and the reward's clock.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/Content.h"
#include "engine/Platform.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/input/Input.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/prefs/Prefs.h"
#include "engine/render/RenderState.h"
#include "engine/core/Registry.h"
#include "engine/scene_io/SceneFile.h"
#include "engine/services/Device.h"
#include "engine/services/Gallery.h"
#include "engine/services/Settings.h"
#include "engine/services/WallClock.h"
#include "engine/ui/UiSystem.h"
#include "engine/ui/Widgets.h"
#include "engine/vehicle/VehicleController.h"
#include "engine/vehicle/VehicleSettings.h"
#include "engine/vehicle/VehicleWheel.h"
#include "game/GameTypes.h"
#include "game/driving/gamemanger.h"
#include "game/frontend/DailyRewardCheck.h"
#include "game/frontend/MenuManager.h"
#include "game/frontend/options.h"
#include "game/garage/DetailsLoader.h"
#include "game/garage/carselection.h"
#include "game/parking/gamemangerparking.h"
#include "game/Statics.h"
#include "tests/TempDir.h"

namespace {

using namespace engine;
using game::carselection;
using game::DailyRewardCheck;
using game::MenuManager;

// Drives the shipped menu scene in process and checks it through stored keys, active flags and
// widget values. Tests seed the store first, because the menu reads it as it starts, then load
// scene 1 with open() and act by tapping widget paths or calling the car screen directly. Calling
// open() again on the same engine keeps the store, so it stands for the next launch of the menu.
// The section names are aliases of one fixture, so they share its set-up and helpers.
const std::string kContent = std::string(DS_SOURCE_DIR) + "/content";

// A stand-in for the later garage screens: records what the car screen tells it.
class FakeScreen : public Component {
 public:
  // Keeps the car numbers in the order they arrived, so a test can check how often the screen was
  // told as well as what it heard last.
  std::vector<int> told;
  void SetCarSelected(int car) { told.push_back(car); }
};

// The engine owns the scene and its components; `cs` and `menu` only point into the scene loaded
// last. They go stale when a scene is loaded, and open() finds them again, so a test must not keep
// its own copy of them across a second open().
class MenuScene : public ::testing::Test {
 protected:
  // The statics outlive an engine, so they are cleared before a new one is built; otherwise a mode
  // flag set by one test would steer the next. The game's types are registered before the content,
  // and the clock is fixed so that the daily reward pays the same on every run.
  void SetUp() override {
    game::resetStatics();
    e = std::make_unique<Engine>();
    installPlatform(*e, Settings::fromFile(kContent + "/settings/device.json"));
    WallClock::current().set(*LocalDateTime::parse("2026-03-02 09:00:00"));
    Registry& r = e->registry();
    game::registerGameTypes(r);
    // The name is added only when the registry does not know it yet, so a registry that already
    // holds it is left as it is.
    if (!r.find("FakeScreen")) r.add<FakeScreen>("FakeScreen").method("SetCarSelected", &FakeScreen::SetCarSelected);
    registerContent(*e, kContent);
  }
  // The engine goes first, so whatever components do to the statics while they are destroyed is
  // wiped by the reset that follows.
  void TearDown() override {
    e.reset();
    game::resetStatics();
  }
  // The menu scene after its first frame.
  void open() {
    e->loadSceneNow(1);
    // The checks need this frame: components do their start-up work in it, such as giving the
    // first coins and showing the chosen car.
    e->frame();
    cs = e->findObjectOfType<carselection>();
    menu = e->findObjectOfType<MenuManager>();
    // A fatal assertion in a helper ends only the helper. The calling test would go on with a null
    // pointer, so a missing component can show up as a crash right after this message.
    ASSERT_NE(cs, nullptr);
    ASSERT_NE(menu, nullptr);
  }
  // Throws on an unknown path so that callers can use the reference without a check. GoogleTest
  // turns the exception into a failure of the running test, with the path in its message.
  GameObject& at(const std::string& path) {
    GameObject* o = e->findByPath(path);
    if (!o) throw std::runtime_error("no object " + path);
    return *o;
  }
  // Reads the object's own flag and ignores its parents. That is why the tests can ask about the
  // garage's widgets while the garage panel itself is closed.
  bool shown(const std::string& path) { return at(path).activeSelf(); }
  Prefs& p() { return e->prefs(); }
  // Gives back whether the press landed. Where a test ignores the result, as with the privacy
  // dialog, a button that cannot be pressed does not stop it.
  bool tap(const std::string& path) { return e->subsystem<UiSystem>()->tap(at(path)); }
  // The car shown: the only active object of `Cars`.
  int carShown() {
    // Two results can never equal a car number: -1 when no car is active and -2 when several are.
    // With cars 1 and 3 active, n becomes 1 and the loop returns -2 on reaching 3, so a car left
    // switched on fails the comparison.
    int n = -1;
    for (size_t i = 0; i < cs->Cars.size(); ++i)
      if (cs->Cars[i]->activeSelf()) {
        if (n >= 0) return -2;
        n = static_cast<int>(i);
      }
    return n;
  }
  float fill(const std::string& panel, int k) {
    // Finds the bar by position: child k of the panel, then the first child twice. Reordering the
    // bars or adding a layer in the scene breaks this even when the screen looks the same.
    GameObject& bar = *at(panel).child(static_cast<size_t>(k))->child(0)->child(0);
    return bar.getComponent<Image>()->fillAmount();
  }

  std::unique_ptr<Engine> e;
  carselection* cs = nullptr;
  MenuManager* menu = nullptr;
};

// ---------------------------------------------------------------------------
// The car screen

using GarageScreen = MenuScene;

TEST_F(GarageScreen, BrowsingWrapsAroundAndTheStatBarsDescribeTheCarShown) {
  open();
  struct Case {
    int from;
    bool forward;
    int to;
  };
  // There are 21 cars, 0 to 20. The first two rows cross the ends, where 20 + 1 becomes 0 and 0 -
  // 1 becomes 20; the others are plain steps, including the one that lands on the last car.
  const Case cases[] = {{20, true, 0}, {0, false, 20}, {5, true, 6}, {6, false, 5}, {19, true, 20}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.from) + (c.forward ? " next" : " prev"));
    // Setting the number alone shows nothing; it only gives next() or prev() its starting place.
    // The step that follows is what switches the car, the bars and the stored key.
    cs->carnum = c.from;
    c.forward ? cs->next() : cs->prev();
    EXPECT_EQ(cs->carnum, c.to);
    EXPECT_EQ(carShown(), c.to);
    EXPECT_EQ(p().getInt("currentcar"), c.to);
    EXPECT_EQ(cs->CarSelected, c.to);
    for (int k = 0; k < 3; ++k) {
      EXPECT_FLOAT_EQ(fill("Canvas/Garage/Stats", k), cs->vehicleSetting[static_cast<size_t>(c.to)].statsvalue[k]);
      EXPECT_FLOAT_EQ(fill("Canvas/Garage/StatsCars", k), cs->vehicleSetting[static_cast<size_t>(c.to)].statsvalue[k]);
    }
  }
}

TEST_F(GarageScreen, TheWidgetsFollowTheCarShown) {
  p().setInt("3CarUnlocked", 1);
  open();  // 600 coins
  struct Case {
    int car;
    bool pricePanel, buy, video, select;
    const char* price;
  };
  // The 600 coins pay for none of the cars not owned here, and the buy button is still expected.
  // Its presence follows ownership alone; the balance decides only the lock and the label, which
  // have their own test.
  const Case cases[] = {
      {2, true, true, true, false, "1000"},     // 0..3 not owned: coins or a video
      {5, true, true, false, false, "2500"},    // 4..20 not owned: coins only
      {20, true, true, false, false, "15000"},
      {3, false, false, false, true, ""},       // owned
      {0, false, false, false, true, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.car);
    // Starts one car before the wanted one so that next() lands on it. Car 0 has no car before it,
    // so it is reached from 20 through the wrap.
    cs->carnum = c.car == 0 ? 20 : c.car - 1;
    cs->next();
    EXPECT_EQ(shown("Canvas/Garage/PricePanel"), c.pricePanel);
    EXPECT_EQ(shown("Canvas/Garage/Buy"), c.buy);
    EXPECT_EQ(shown("Canvas/Garage/UnlockByVideo"), c.video);
    EXPECT_EQ(shown("Canvas/Garage/Select"), c.select);
    EXPECT_EQ(at("Canvas/Garage/PricePanel/Price").getComponent<Text>()->text(), c.price);
  }
}

// Whatever way the garage is opened, it shows the car on show with its own
// stat bars and the widgets of its ownership, also after it was left on a car
// not owned.
TEST_F(GarageScreen, EveryWayInShowsTheCarOnShowWithItsOwnBarsAndWidgets) {
  // Both keys are needed before the menu starts: the chosen car also has to be owned, or the
  // select button expected below would stay hidden.
  p().setInt("whichcar", 2);
  p().setInt("2CarUnlocked", 1);
  struct Way {
    const char* what;
    std::vector<std::string> taps;
  };
  const std::vector<Way> ways = {
      {"the Garage button", {"Canvas/Menu/Buttons/Garage"}},
      {"the lessons mode", {"Canvas/Menu/Buttons/Play", "Canvas/Modes/Lessons"}},
      {"back from the paint screen", {"Canvas/Menu/Buttons/Garage", "Canvas/Garage/PaintButton", "Canvas/Garage/Paint/Back"}},
      {"back from tuning", {"Canvas/Menu/Buttons/Garage", "Canvas/Garage/TuningButton", "Canvas/Garage/Tuning/Back"}},
  };
  for (const Way& w : ways) {
    SCOPED_TRACE(w.what);
    open();
    tap("Canvas/PrivacyPolicy/Accept");
    // The garage left on car 7, not owned: the back button shows the chosen car again.
    ASSERT_TRUE(tap("Canvas/Menu/Buttons/Garage"));
    // Five steps from the chosen car 2 lead to car 7. Its lock and its buy button are the
    // leftovers that must be gone when the garage is opened again.
    for (int i = 0; i < 5; ++i) tap("Canvas/Garage/Next");
    ASSERT_EQ(cs->carnum, 7);
    ASSERT_TRUE(tap("Canvas/Garage/Back"));
    for (const std::string& t : w.taps) ASSERT_TRUE(tap(t)) << t;
    EXPECT_EQ(carShown(), 2);
    EXPECT_TRUE(shown("Canvas/Garage/Select"));
    EXPECT_FALSE(shown("Canvas/Garage/Locked"));
    EXPECT_FALSE(shown("Canvas/Garage/Buy"));
    for (int k = 0; k < 3; ++k) EXPECT_FLOAT_EQ(fill("Canvas/Garage/Stats", k), cs->vehicleSetting[2].statsvalue[k]);
  }
}

TEST_F(GarageScreen, TheLockAndTheBuyLabelFollowWhatTheBalancePays) {
  // A stored balance does not count as an earlier run: the starting coins still come on top, as
  // does day 1's reward.
  p().setInt("Money", 900);
  open();  // 900 + 500 + 100 = 1500 coins
  struct Case {
    int car;  // prices 500 * car
    bool locked, label;
  };
  // The lock and the label are opposites, and an exact balance is enough: car 3 costs 1500 of the
  // 1500 coins and can be bought, while car 4 costs 2000 and is locked. The rows alternate, so
  // each one has to undo what the row before it left.
  for (const Case c : {Case{3, false, true}, Case{4, true, false}, Case{1, false, true}, Case{20, true, false}}) {
    SCOPED_TRACE(c.car);
    cs->carnum = c.car - 1;
    cs->next();
    EXPECT_EQ(shown("Canvas/Garage/Locked"), c.locked);
    EXPECT_EQ(at("Canvas/Garage/Buy/Label").getComponent<Text>()->enabled(), c.label);
  }
}

TEST_F(GarageScreen, TheGalleryPermissionIsAskedFromTheLiveryEntryAndARefusalIsAskedAgain) {
  TempDir dir("gallery");
  open();
  Gallery& mine = Gallery::current();
  // Pictures go to a temporary folder, and the answer set next stands in for the player's reply to
  // the permission question.
  mine.setFolder(dir.path("pictures"));
  mine.setAnswer(false);
  tap("Canvas/PrivacyPolicy/Accept");
  tap("Canvas/Menu/Buttons/Garage");
  ASSERT_TRUE(tap("Canvas/Garage/LiveryButton"));
  EXPECT_TRUE(shown("Canvas/GalleryPermission"));
  ASSERT_TRUE(tap("Canvas/GalleryPermission/Ok"));
  EXPECT_FALSE(shown("Canvas/GalleryPermission"));
  EXPECT_EQ(mine.permission(), GalleryPermission::Refused) << "the refusal is remembered as it was";
  // The question is raised by pressing the livery button, so the painter has to be left before it
  // can be asked again.
  tap("Canvas/Garage/Livery/Back");
  ASSERT_TRUE(tap("Canvas/Garage/LiveryButton"));
  EXPECT_TRUE(shown("Canvas/GalleryPermission")) << "a refusal is offered again";
  mine.setAnswer(true);
  ASSERT_TRUE(tap("Canvas/GalleryPermission/Ok"));
  EXPECT_EQ(mine.permission(), GalleryPermission::Granted);
  tap("Canvas/Garage/Livery/Back");
  tap("Canvas/Garage/LiveryButton");
  EXPECT_FALSE(shown("Canvas/GalleryPermission")) << "granted: not asked again";
}

TEST_F(GarageScreen, TheFirstRunGivesTheStartingCoinsOnceAndOwnsCarZeroOnly) {
  open();
  EXPECT_EQ(p().getInt("Money"), 600) << "500 and day 1's 100";
  EXPECT_EQ(p().getInt("0CarUnlocked"), 1);
  // Looks for the key instead of reading its value, because an absent key also reads as 0. A first
  // run that wrote zeros for the other cars would fail here.
  for (int n = 1; n < 21; ++n) EXPECT_FALSE(p().hasKey(std::to_string(n) + "CarUnlocked")) << n;
  EXPECT_TRUE(cs->vehicleSetting[0].Unlocked);
  // Zero coins must not look like a first run. If the balance were the test for it, a player who
  // had spent everything would get the starting coins at each launch.
  p().setInt("Money", 0);  // all spent
  open();
  EXPECT_EQ(p().getInt("Money"), 0) << "the starting coins are not given again";
}

TEST_F(GarageScreen, BuyingAtExactlyThePriceLeavesNothingAndOneCoinLessChangesNothing) {
  open();
  struct Case {
    int money;
    bool bought;
    int after;
    bool labelEnabled;  // the buy label lights exactly when the balance pays the price
  };
  // The price is 500: 501 leaves 1, 500 leaves 0, and 499 is one short and stays 499. The
  // comparison therefore has to include equality.
  const Case cases[] = {{501, true, 1, true}, {500, true, 0, true}, {499, false, 499, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.money);
    p().deleteKey("1CarUnlocked");
    // Deleting the key does not change the ownership the screen holds in memory. Load() reads it
    // again; without it the car bought in the first round would still count as owned in the
    // second.
    cs->Load();
    // The panel and the label are switched off by hand, so what is checked below was set in this
    // round and not left by the one before.
    at("Canvas/Garage/NotMoney").setActive(false);
    at("Canvas/Garage/Buy").child(0)->getComponent<Text>()->setEnabled(false);
    p().setInt("Money", c.money);
    cs->carnum = 0;
    cs->next();  // car 1, 500 coins
    EXPECT_EQ(at("Canvas/Garage/Buy").child(0)->getComponent<Text>()->enabled(), c.labelEnabled);
    cs->BuyFunc();
    EXPECT_EQ(p().getInt("Money"), c.after);
    EXPECT_EQ(p().getInt("1CarUnlocked"), c.bought ? 1 : 0);
    EXPECT_EQ(cs->vehicleSetting[1].Unlocked, c.bought);
    EXPECT_EQ(shown("Canvas/Garage/NotMoney"), !c.bought);
    EXPECT_EQ(shown("Canvas/Garage/Select"), c.bought);
  }
  // The buy button of a car no longer on show charges nothing for an owned one.
  p().setInt("Money", 5000);
  // Only the number changes here, so the screen still offers car 1 while BuyFunc() works on car 0.
  // The purchase has to look at ownership itself and cannot rely on the button being hidden.
  cs->carnum = 0;
  cs->BuyFunc();
  EXPECT_EQ(p().getInt("Money"), 5000);
}

TEST_F(GarageScreen, ARewardGrantsTheOneOfferAskedForOnce) {
  open();
  const int start = p().getInt("Money");
  // Plays the part of the video service: it sets the flag, and the car screen picks it up in the
  // next frame.
  auto report = [&] {
    p().setInt("RewardWacthed", 1);
    e->frame();
  };
  // A report standing from before any offer grants nothing and is not claimed.
  report();
  EXPECT_EQ(p().getInt("Money"), start);
  EXPECT_EQ(p().getInt("RewardWacthed"), 1);

  // Asking clears it: only a video watched for the offer pays.
  cs->givecoins();
  EXPECT_EQ(p().getInt("RewardAdCallDB"), 1);
  EXPECT_EQ(p().getInt("RewardWacthed"), 0);
  // A frame with an open request and no report. It shows that asking alone pays nothing.
  e->frame();
  EXPECT_EQ(p().getInt("Money"), start);
  report();
  EXPECT_EQ(p().getInt("Money"), start + 200);
  EXPECT_EQ(p().getInt("RewardWacthed"), 0);
  report();
  EXPECT_EQ(p().getInt("Money"), start + 200) << "once";
  cs->givecoins();
  report();
  EXPECT_EQ(p().getInt("Money"), start + 400) << "each coin video pays 200";

  // The last offer asked for is the one: coins, then car 2.
  cs->givecoins();
  cs->carnum = 1;
  cs->next();
  // This request takes the place of the coin request made just before and remembers car 2 by
  // number. The grant goes to that number, not to the car on show when the report comes in.
  cs->unlockcars();
  EXPECT_EQ(cs->offeredCar(), 2);
  cs->next();  // car 3 on show when the video ends
  report();
  EXPECT_EQ(p().getInt("2CarUnlocked"), 1);
  EXPECT_FALSE(p().hasKey("3CarUnlocked"));
  // Still two coin videos' worth: the third coin request was replaced by the car offer, so its 200
  // are never paid.
  EXPECT_EQ(p().getInt("Money"), start + 400);
  EXPECT_TRUE(shown("Canvas/Garage/Buy")) << "car 3, still on show, is still for sale";
  // Car 5 offers no video; an owned car neither.
  cs->carnum = 4;
  cs->next();
  // Earlier requests left this at 1. It is cleared so that a new request would be noticed.
  p().setInt("RewardAdCallDB", 0);
  cs->unlockcars();
  EXPECT_EQ(p().getInt("RewardAdCallDB"), 0);
}

TEST_F(GarageScreen, AskingOfflineShowsTheNoVideoPanelAndAsksNothing) {
  open();
  Device::current().setReachability(Reachability::None);
  p().setInt("RewardAdCallDB", 0);
  // Car 1 is one that offers a video when there is a connection, so only the missing connection
  // can explain the refusal.
  cs->carnum = 1;
  cs->unlockcars();
  cs->givecoins();
  EXPECT_TRUE(shown("Canvas/NoVideo"));
  EXPECT_EQ(p().getInt("RewardAdCallDB"), 0);
  // Both marks have to stay off, not just the request key: an offer left marked as open could be
  // paid by a later report.
  EXPECT_FALSE(cs->caritem);
  EXPECT_FALSE(cs->coinitem);
}

TEST_F(GarageScreen, SuspensionAtOrBelowTwoTenthsIsNeitherStoredNorApplied) {
  open();
  cs->carnum = 4;
  cs->next();  // car 5
  auto wheels = cs->vehicleSetting[5].vehicle->getComponentsInChildren<VehicleWheel>(true);
  ASSERT_EQ(wheels.size(), 4u);
  struct Case {
    float value;
    bool applied;
  };
  // The limit itself is refused: 0.2 changes nothing, while 0.21 is stored and applied.
  const Case cases[] = {{0.1f, false}, {0.2f, false}, {0.21f, true}, {0.9f, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    p().deleteKey("Car05_FrontHeight");
    // 0.3 is none of the tested values, so a wheel that was left alone can be told from one that
    // was set. The key is removed for the same reason.
    for (auto* w : wheels) w->suspensionDistance = 0.3f;
    cs->suspension(c.value);
    EXPECT_EQ(p().hasKey("Car05_FrontHeight"), c.applied);
    // The key speaks of the front, but one value sets the height of all four wheels.
    for (auto* w : wheels) EXPECT_FLOAT_EQ(w->suspensionDistance, c.applied ? c.value : 0.3f);
  }
}

TEST_F(GarageScreen, CamberGoesToItsPairOfWheelsAndTheBackButtonKeepsUntouchedValues) {
  // Stored before the menu starts, as if from an earlier visit, and never touched by a slider in
  // this test.
  p().setFloat("Car06_BackCamber", -4);
  open();
  cs->carnum = 5;
  cs->next();  // car 6
  auto* controller = cs->vehicleSetting[6].vehicle->getComponent<VehicleController>();
  ASSERT_NE(controller, nullptr);
  cs->SetFrontCamber(3);
  EXPECT_FLOAT_EQ(p().getFloat("Car06_FrontCamber"), 3);
  const auto* first = cs->vehicleSetting[6].vehicle.get();
  auto wheels = first->getComponentsInChildren<VehicleWheel>(true);
  // A wheel counts as front when its mount point lies ahead of the car's middle, z above 0. The
  // rear wheels stay at 0 although -4 is stored for them: moving the front slider sets the front
  // pair alone.
  for (auto* w : wheels) EXPECT_FLOAT_EQ(w->camber, w->mountPoint().z > 0 ? 3.0f : 0.0f) << w->gameObject().name();
  cs->backupgrade();
  EXPECT_FLOAT_EQ(p().getFloat("Car06_FrontCamber"), 3);
  EXPECT_FLOAT_EQ(p().getFloat("Car06_BackCamber"), -4) << "the rear slider was not moved";
  // Car 6's front slider was moved, and that must not carry over. If it did, leaving the tuning of
  // car 7 would write values the player never chose for it.
  cs->next();  // car 7: nothing moved for it
  cs->backupgrade();
  EXPECT_FALSE(p().hasKey("Car07_FrontCamber"));
  EXPECT_FALSE(p().hasKey("Car07_BackCamber"));
}

TEST_F(GarageScreen, ChoosingACar) {
  open();
  // In the garage: only the car is chosen.
  cs->garagebtn(true);
  // With the lesson mode on, choosing a car would normally lead to the lesson list. This makes
  // sure that it is the garage entry that holds the list back.
  game::gamemanger::lernova = true;
  p().setInt("1CarUnlocked", 1);
  // The key was written after the menu had started, so ownership has to be read again before car 1
  // can be chosen.
  cs->Load();
  cs->carnum = 0;
  cs->next();
  cs->selectcar();
  EXPECT_EQ(p().getInt("whichcar"), 1);
  EXPECT_FALSE(shown("Canvas/LevelSelection/Lessons")) << "the garage never opens a level list";
  EXPECT_TRUE(at("Canvas/Menu/Buttons").activeSelf());
  // On the way to a lesson: the menu gives way to the lesson list.
  cs->menu_home();
  cs->garagebtn(false);
  cs->selectcar();
  EXPECT_TRUE(shown("Canvas/LevelSelection/Lessons"));
  EXPECT_FALSE(at("Canvas/Menu/Buttons").activeSelf());
  // The menu object stays and only its own picture is switched off.
  EXPECT_FALSE(at("Canvas/Menu").getComponent<Image>()->enabled());
  EXPECT_TRUE(cs->careerbool);
  // A car not owned cannot be chosen.
  cs->next();  // car 2
  cs->selectcar();
  cs->updatecar();
  EXPECT_EQ(p().getInt("whichcar"), 1);
  // BackFunc shows the chosen car again.
  cs->BackFunc();
  EXPECT_EQ(cs->carnum, 1);
  EXPECT_EQ(carShown(), 1);
}

TEST_F(GarageScreen, TheModeButtonsWriteAllFiveFlags) {
  open();
  struct Case {
    const char* button;
    bool lernova, classic, oneTap;
  };
  const Case cases[] = {{"driving", true, false, false},
                        {"parking", false, true, false},
                        {"parikingnewmode", false, false, true},
                        {"freemode", false, false, false}};
  const TypeInfo* type = e->registry().find("carselection");
  ASSERT_NE(type, nullptr);
  for (const Case& c : cases) {
    // Each flag starts as the opposite of what the button should leave, so a button that forgets
    // one fails. For "freemode" all five start true and must end false.
    game::gamemanger::lernova = !c.lernova;
    game::gamemanger::parkingmode = true;
    game::gamemangerparking::lernova = true;
    game::gamemangerparking::parkingmode = !c.classic;
    game::gamemangerparking::parkingmodenew = !c.oneTap;
    SCOPED_TRACE(c.button);
    // Looked up by the name the scene's button uses, spelling included. Renaming the method in
    // code alone would leave that button without its target.
    const MethodInfo* m = type->method(c.button);
    ASSERT_NE(m, nullptr) << "bound by the mode button";
    m->call(*cs, MethodArg::none());
    EXPECT_EQ(game::gamemanger::lernova, c.lernova);
    EXPECT_FALSE(game::gamemanger::parkingmode);
    EXPECT_FALSE(game::gamemangerparking::lernova);
    EXPECT_EQ(game::gamemangerparking::parkingmode, c.classic);
    EXPECT_EQ(game::gamemangerparking::parkingmodenew, c.oneTap);
  }
}

TEST_F(GarageScreen, TheTrafficSideButtons) {
  open();
  struct Case {
    const char* arg;
    int pakistani, american;
  };
  // The American row comes first, so the next row also has to clear that key: exactly one side may
  // be set at a time. The side's name is accepted with a small or a capital first letter.
  const Case cases[] = {{"american", 0, 1}, {"pakistan", 1, 0}, {"Pakistan", 1, 0}, {"", 1, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arg);
    cs->driving_select(c.arg);
    EXPECT_EQ(p().getInt("pakistani_style"), c.pakistani);
    EXPECT_EQ(p().getInt("american_style"), c.american);
  }
}

TEST_F(GarageScreen, TheLaterScreensHearOfTheCarWhenTheyAreThereAndNothingBreaksWhenNot) {
  open();
  cs->next();
  EXPECT_FALSE(e->log().contains("error")) << "no paint screen yet: nothing to tell";
  GameObject* o = e->createObject("PaintScreen");
  // Two components of the same type on one object, each with its own list, so a call meant for one
  // cannot be mistaken for a call to the other.
  auto* paint = static_cast<FakeScreen*>(e->addComponent(*o, "FakeScreen"));
  auto* painter = static_cast<FakeScreen*>(e->addComponent(*o, "FakeScreen"));
  cs->carcolormanage = paint;
  cs->painter = painter;
  cs->next();
  EXPECT_EQ(paint->told, std::vector<int>{cs->carnum});
  // With a latency set the hand-over is put off to a later frame. It has arrived after 0.12 s, so
  // the 0.5 is not the length of the wait.
  cs->LatencyTime = 0.5f;
  cs->next();
  EXPECT_EQ(paint->told.size(), 1u) << "the hand-over waits";
  e->runSeconds(0.12);
  EXPECT_EQ(paint->told.back(), cs->carnum) << "0.1 s later";
  cs->garagebtn(true);
  cs->BackFunc();
  cs->selectcar();
  // A single entry shows that browsing never told the painter anything; it hears of a car when one
  // is chosen. The number is 0 because BackFunc() went back to the chosen car first.
  EXPECT_EQ(painter->told, std::vector<int>{0});
}

TEST_F(GarageScreen, TheLiveryPainterPreparationSwitchesTheChosenCarsColliders) {
  open();
  GameObject& car = *cs->vehicleSetting[0].vehicle;
  // The button can be pressed only while its panel is open, and this test skips the menu's own way
  // in.
  at("Canvas/Garage").setActive(true);
  ASSERT_TRUE(tap("Canvas/Garage/LiveryButton"));
  EXPECT_TRUE(shown("Canvas/Garage/Livery"));
  EXPECT_FALSE(car.getComponent<VehicleController>()->enabled());
  EXPECT_FALSE(car.getComponent<BoxCollider>()->enabled());
  // The car's box collider and the sticker mesh trade places: entering the painter turns the box
  // off and the mesh on, and leaving turns both back.
  EXPECT_TRUE(cs->mesh_for_sticker[0]->activeSelf());
  ASSERT_TRUE(tap("Canvas/Garage/Livery/Back"));
  EXPECT_TRUE(car.getComponent<VehicleController>()->enabled());
  EXPECT_TRUE(car.getComponent<BoxCollider>()->enabled());
  EXPECT_FALSE(cs->mesh_for_sticker[0]->activeSelf());
}

TEST_F(GarageScreen, AStoredCarOutsideTheGarageShowsCarZero) {
  p().setInt("whichcar", 57);
  open();
  EXPECT_EQ(cs->carnum, 0);
  EXPECT_TRUE(e->log().contains("stored car 57"));
}

// ---------------------------------------------------------------------------
// The tuning carried into play

class DetailsLoading : public MenuScene {};

TEST_F(DetailsLoading, TheSavedTuningIsAppliedWithTheSuspensionKeptInRange) {
  struct Case {
    const char* name;
    bool stored;
    float height;
    float applied;
  };
  // The height is held between 0.1 and 1.0: 1.5 comes down to 1.0, 0.05 goes up to 0.1 and 0.5 is
  // kept. Without a stored height the car gets the lower end.
  const Case cases[] = {{"untuned", false, 0, 0.1f}, {"too high", true, 1.5f, 1.0f}, {"in range", true, 0.5f, 0.5f},
                        {"too low", true, 0.05f, 0.1f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    p().deleteAll();
    if (c.stored) p().setFloat("CarX_FrontHeight", c.height);
    p().setFloat("CarX_FrontCamber", 2);
    p().setFloat("CarX_BackCamber", -1);
    GameObject* car = e->createObject("Car");
    // A kinematic body is not moved by gravity, so the car stays put with no ground under it.
    static_cast<Rigidbody*>(e->addComponent(*car, "Rigidbody"))->setKinematic(true);
    e->addComponent(*car, "CarController");
    std::vector<VehicleWheel*> wheels;
    // The two front wheels, z = 1.3, are made first. The check below relies on that order when it
    // expects the front camber for i below 2.
    for (auto [x, z] : {std::pair{-0.8f, 1.3f}, {0.8f, 1.3f}, {-0.8f, -1.3f}, {0.8f, -1.3f}}) {
      GameObject* w = e->createObject("Wheel", car);
      w->transform().setLocalPosition(Vec3(x, 0, z));
      wheels.push_back(static_cast<VehicleWheel*>(e->addComponent(*w, "VehicleWheel")));
    }
    auto* loader = static_cast<game::DetailsLoader*>(e->addComponent(*car, "DetailsLoader"));
    // The name has to be set before the next frame, in which the loader builds its keys from it,
    // such as CarX_FrontHeight.
    loader->CarName = "CarX";
    e->frame();
    for (int i = 0; i < 4; ++i) {
      EXPECT_FLOAT_EQ(wheels[i]->suspensionDistance, c.applied);
      EXPECT_FLOAT_EQ(wheels[i]->camber, i < 2 ? 2.0f : -1.0f);
    }
    e->destroy(car);
    // Lets the removal take effect, so the next row's car starts alone.
    e->frame();
  }
}

TEST_F(DetailsLoading, EveryLessonCarCarriesItsGarageTuning) {
  p().setInt("whichcar", 3);
  p().setInt("pakistani_style", 1);
  p().setFloat("Car03_FrontHeight", 0.6f);
  p().setFloat("Car03_FrontCamber", 2.5f);
  // Set before the lesson scene loads, together with the chosen car and the traffic side, since
  // the scene picks its car as it starts.
  game::gamemanger::lernova = true;
  e->loadSceneNow(2);
  e->runFrames(3);
  GameObject& car = at("Cars/Car03");
  ASSERT_TRUE(car.activeInHierarchy());
  auto wheels = car.getComponentsInChildren<VehicleWheel>(true);
  ASSERT_EQ(wheels.size(), 4u);
  for (auto* w : wheels) {
    EXPECT_FLOAT_EQ(w->suspensionDistance, 0.6f) << w->gameObject().name();
    // No rear camber is stored for this car, so the rear wheels stay at 0.
    EXPECT_FLOAT_EQ(w->camber, w->mountPoint().z > 0 ? 2.5f : 0.0f) << w->gameObject().name();
  }
  for (int n = 0; n < 21; ++n) {
    // Numbers below 10 get a leading zero: 3 gives Car03 and 12 gives Car12. A loader with any
    // other spelling would look for keys the garage never writes.
    const std::string name = (n < 10 ? "Car0" : "Car") + std::to_string(n);
    auto* loader = at(std::string("Cars/") + name).getComponent<game::DetailsLoader>();
    ASSERT_NE(loader, nullptr) << name;
    EXPECT_EQ(loader->CarName, name) << "the tuning keys are named after the garage's car";
  }
}

// ---------------------------------------------------------------------------
// The menu and its control screen

using MenuScreen = MenuScene;

engine::Toggle& toggle(GameObject& o) { return *o.getComponent<Toggle>(); }

TEST_F(MenuScreen, AFirstLaunchSelectsLeftHandTrafficWithItsLayoutAndTheButtons) {
  open();
  EXPECT_EQ(p().getInt("controls"), 1);
  // Traffic on the left goes with a steering wheel on the right, hence the right-hand-drive
  // toggle.
  EXPECT_TRUE(toggle(at("Canvas/Controls/RightHandDrive")).isOn());
  EXPECT_FALSE(toggle(at("Canvas/Controls/LeftHandDrive")).isOn());
  EXPECT_TRUE(shown("Canvas/Controls/RightHandDriveStyles"));
  EXPECT_FALSE(shown("Canvas/Controls/LeftHandDriveStyles"));
  // Both layouts carry the same ticks although only one is shown, so changing the layout does not
  // change the style.
  for (const char* panel : {"LeftHandDriveStyles", "RightHandDriveStyles"}) {
    SCOPED_TRACE(panel);
    const std::string base = std::string("Canvas/Controls/") + panel + "/";
    EXPECT_TRUE(toggle(at(base + "Buttons/Tick")).isOn());
    EXPECT_FALSE(toggle(at(base + "Tilt/Tick")).isOn());
    EXPECT_FALSE(toggle(at(base + "Wheel/Tick")).isOn());
  }
  EXPECT_EQ(VehicleSettings::global().mobileController, MobileController::OnScreenButtons);
  EXPECT_EQ(p().getInt("defaultcontrols"), 0);
}

TEST_F(MenuScreen, TheProgressTextsAndBars) {
  struct Case {
    const char* key;
    int done;
    const char* textPath;
    const char* text;
    const char* barPath;
    float fill;
  };
  // The bars do not follow done / total. 10 of 30 fills 0.35 and not 0.333, 25 of 40 is already
  // full, and a finished 20 of 20 fills only 0.4. Text and bar therefore have to be checked
  // separately.
  const Case cases[] = {
      {"level", 30, "LessonsText", "30/30", "LessonsBar", 1.0f},
      {"level", 10, "LessonsText", "10/30", "LessonsBar", 0.35f},
      {"parkinglevel", 25, "ClassicText", "25/40", "ClassicBar", 1.0f},
      {"parkinglevel", 20, "ClassicText", "20/40", "ClassicBar", 0.8f},
      {"parkinglevelonetap", 20, "OneTapText", "20/20", "OneTapBar", 0.4f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.key) + " " + std::to_string(c.done));
    p().setInt(c.key, c.done);
    open();
    EXPECT_EQ(at(std::string("Canvas/Menu/Progress/") + c.textPath).getComponent<Text>()->text(), c.text);
    EXPECT_NEAR(at(std::string("Canvas/Menu/Progress/") + c.barPath).getComponent<Image>()->fillAmount(), c.fill,
                1e-5);
  }
}

TEST_F(MenuScreen, PressingAStyleTwiceTurnsEveryStyleOff) {
  open();
  // The order matters: the checks use index 0 for tilt, 1 for the wheel and 2 for the buttons.
  const char* ticks[] = {"Tilt/Tick", "Wheel/Tick", "Buttons/Tick"};
  auto tick = [&](const char* panel, int k) {
    return toggle(at(std::string("Canvas/Controls/") + panel + "/" + ticks[k])).isOn();
  };
  at("Canvas/Controls").setActive(true);
  ASSERT_TRUE(tap("Canvas/Controls/RightHandDriveStyles/Tilt"));
  EXPECT_EQ(p().getInt("gyro"), 1);
  EXPECT_EQ(p().getInt("touch_screen"), 0);
  EXPECT_EQ(p().getInt("steer_wheel"), 0);
  EXPECT_EQ(p().getInt("defaultcontrols"), 1) << "a style chosen in the menu holds at the next level start";
  EXPECT_EQ(VehicleSettings::global().mobileController, MobileController::Tilt);
  for (const char* panel : {"LeftHandDriveStyles", "RightHandDriveStyles"})
    for (int k = 0; k < 3; ++k) EXPECT_EQ(tick(panel, k), k == 0) << panel << " " << k;

  ASSERT_TRUE(tap("Canvas/Controls/RightHandDriveStyles/Tilt"));
  EXPECT_EQ(p().getInt("gyro"), 0);
  EXPECT_EQ(p().getInt("touch_screen"), 0);
  EXPECT_EQ(p().getInt("steer_wheel"), 0);
  for (const char* panel : {"LeftHandDriveStyles", "RightHandDriveStyles"})
    for (int k = 0; k < 3; ++k) EXPECT_FALSE(tick(panel, k)) << panel << " " << k;

  // With every style off, a single press must still switch one on.
  ASSERT_TRUE(tap("Canvas/Controls/RightHandDriveStyles/Wheel"));
  EXPECT_EQ(p().getInt("steer_wheel"), 1);
  EXPECT_EQ(VehicleSettings::global().mobileController, MobileController::SteeringWheel);
}

TEST_F(MenuScreen, TheLayoutTogglesSwitchEachOtherAndTheTrafficSide) {
  open();
  at("Canvas/Controls").setActive(true);
  // One press writes two pairs of keys, one for the traffic side and one for the control layout.
  // In each pair exactly one key may be 1.
  ASSERT_TRUE(tap("Canvas/Controls/LeftHandDrive"));
  EXPECT_EQ(p().getInt("american_style"), 1);
  EXPECT_EQ(p().getInt("pakistani_style"), 0);
  EXPECT_EQ(p().getInt("control_american_style"), 1);
  EXPECT_EQ(p().getInt("control_pakistani_style"), 0);
  EXPECT_TRUE(toggle(at("Canvas/Controls/LeftHandDrive")).isOn());
  EXPECT_FALSE(toggle(at("Canvas/Controls/RightHandDrive")).isOn());
  EXPECT_TRUE(shown("Canvas/Controls/LeftHandDriveStyles"));
  EXPECT_FALSE(shown("Canvas/Controls/RightHandDriveStyles")) << "switched off by the other's handler";

  // The stored layout comes back at the next menu start.
  open();
  EXPECT_TRUE(toggle(at("Canvas/Controls/LeftHandDrive")).isOn());
  EXPECT_FALSE(toggle(at("Canvas/Controls/RightHandDrive")).isOn());
  EXPECT_TRUE(shown("Canvas/Controls/LeftHandDriveStyles"));
  EXPECT_FALSE(shown("Canvas/Controls/RightHandDriveStyles"));

  at("Canvas/Controls").setActive(true);
  ASSERT_TRUE(tap("Canvas/Controls/RightHandDrive"));
  EXPECT_EQ(p().getInt("pakistani_style"), 1);
  EXPECT_EQ(p().getInt("control_pakistani_style"), 1);
  EXPECT_TRUE(shown("Canvas/Controls/RightHandDriveStyles"));
  EXPECT_FALSE(shown("Canvas/Controls/LeftHandDriveStyles"));
}

TEST_F(MenuScreen, TheMenuDoesNotPayTheLastLevelsPointsAgain) {
  open();
  p().setInt("TotalScore", 75);
  // Read after the first start, when the starting coins and the day's reward are already in. The
  // clock does not move, so a later start has no reason to pay.
  const int money = p().getInt("Money");
  open();
  open();
  EXPECT_EQ(p().getInt("Money"), money);
  EXPECT_EQ(at("Canvas/Menu/Score").getComponent<Text>()->text(), "75");
}

TEST_F(MenuScreen, TheBackKeyAsksToQuitOnlyOverTheMainMenu) {
  open();
  auto* input = e->subsystem<Input>();
  at("Canvas/Menu/Buttons").setActive(false);
  input->pressKey("Escape");
  e->frame();
  EXPECT_FALSE(shown("Canvas/QuitDialog"));
  at("Canvas/Menu/Buttons").setActive(true);
  // The key is still held from before and is not pressed again. The dialog opens as soon as the
  // menu's buttons are back, so the menu looks at the key's state in each frame.
  e->frame();
  EXPECT_TRUE(shown("Canvas/QuitDialog"));
  input->releaseKey("Escape");
  ASSERT_TRUE(tap("Canvas/QuitDialog/Yes"));
  EXPECT_TRUE(Device::current().quitCalled());
  EXPECT_TRUE(e->quitRequested());
}

// ---------------------------------------------------------------------------
// The options

using OptionsScreen = MenuScene;

TEST_F(OptionsScreen, AVolumeNeverSetShowsAndPlaysTheDefault) {
  open();
  at("Canvas/Options").setActive(true);
  e->frame();
  EXPECT_FLOAT_EQ(at("Canvas/Options/Volume").getComponent<Slider>()->value(), 0.17f);
  EXPECT_FLOAT_EQ(at("OptionsScreen").getComponent<AudioSource>()->volume(), 0.17f);
  EXPECT_FALSE(p().hasKey("MusicVolume")) << "showing it writes nothing";
}

TEST_F(OptionsScreen, MediumAndHighQualityNeedMoreThan4096MB) {
  struct Case {
    int memoryMB;
    int chosen;
    int applied;       // the quality level after the choice
    const char* tick;  // the button ticked, or "" when the ticks stay as they were
  };
  // The limit is strict: 4097 MB gets High, while 4096 MB stores 2 but runs at 0 and ticks Low.
  // The value 3 is outside the memory rule: it is applied even with 2048 MB and leaves the ticks
  // alone.
  const Case cases[] = {{8192, 2, 2, "High"}, {8192, 1, 1, "Medium"}, {4097, 2, 2, "High"},
                        {4096, 2, 0, "Low"},  {2048, 1, 0, "Low"},    {2048, 3, 3, "Low"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.memoryMB) + " MB, " + std::to_string(c.chosen));
    // The store lasts through the rounds, so each one goes back to the lowest level first. The
    // assertion on the level below makes sure of it.
    p().setInt("Quality", 0);
    open();
    Device::current().setMemoryMB(c.memoryMB);
    at("Canvas/Options").setActive(true);
    e->frame();
    ASSERT_EQ(QualitySettings::level(), 0);
    if (c.chosen == 3)
      e->findObjectOfType<game::options>()->setquality_game(3);  // a value only an old store can hold
    else
      ASSERT_TRUE(tap(std::string("Canvas/Options/") + (c.chosen == 1 ? "Medium" : "High")));
    e->frame();
    EXPECT_EQ(p().getInt("Quality"), c.chosen) << "the choice is stored";
    EXPECT_EQ(QualitySettings::level(), c.applied);
    for (const char* b : {"Low", "Medium", "High"})
      EXPECT_EQ(at(std::string("Canvas/Options/") + b + "/Frame/Tick").activeSelf(), std::string(b) == c.tick) << b;
  }
}

// The stored quality is the game's from the menu's first frame, with the
// options never opened; the launch scene first sets the levels up at 0.
TEST_F(OptionsScreen, TheStoredQualityAppliesFromTheFirstFrameOfALaunch) {
  // Enough memory for the stored level; with 4096 MB or less the memory rule could lower it and
  // hide what this test looks for.
  Device::current().setMemoryMB(8192);
  p().setInt("Quality", 2);
  e->loadSceneNow(0);
  e->frame();
  EXPECT_EQ(QualitySettings::level(), 0) << "the launch scene's set-up";
  open();
  EXPECT_FALSE(shown("Canvas/Options"));
  EXPECT_EQ(QualitySettings::level(), 2);
}

TEST_F(OptionsScreen, TheNameTypedIsStored) {
  open();
  tap("Canvas/PrivacyPolicy/Accept");
  at("Canvas/Options").setActive(true);
  e->frame();
  ASSERT_TRUE(e->subsystem<UiSystem>()->type(at("Canvas/Options/NameInput"), "Ann"));
  e->frame();
  // The odd spelling is part of the stored data: a corrected key would no longer find a name saved
  // under this one.
  EXPECT_EQ(p().getString("PLayerName"), "Ann");
  EXPECT_EQ(p().getInt("firsttime"), 1);
}

// ---------------------------------------------------------------------------
// The daily reward

using DailyReward = MenuScene;

TEST_F(DailyReward, ADayIsTwentyFourHoursToTheSecond) {
  open();  // day 1 paid at 09:00:00
  const int paid = p().getInt("Money");
  struct Case {
    long long after;  // seconds after day 1's payment
    int pays;
  };
  // Nothing is paid a minute or a second early; at exactly 86400 seconds day 2 pays 200.
  const Case cases[] = {{86400 - 60, 0}, {86400 - 1, 0}, {86400, 200}};
  int money = paid;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.after);
    // Counted from day 1's payment, not from the row before. The last visit comes one second after
    // an unpaid one and still pays, so a visit without a payment must not start the day anew.
    WallClock::current().set(LocalDateTime::parse("2026-03-02 09:00:00")->plusSeconds(c.after));
    open();
    money += c.pays;
    EXPECT_EQ(p().getInt("Money"), money);
  }
  EXPECT_EQ(p().getString("PlayDate"), "2026-03-03 09:00:00");
}

TEST_F(DailyReward, TheClaimButtonPaysOnlyAPaymentDueAndNotYetPaid) {
  open();
  const int paid = p().getInt("Money");
  auto* reward = e->findObjectOfType<DailyRewardCheck>();
  EXPECT_FALSE(reward->due()) << "the menu's start paid it";
  tap("Canvas/PrivacyPolicy/Accept");
  tap("Canvas/Menu/Buttons/DailyReward");
  EXPECT_TRUE(shown("Canvas/DailyReward/Panel"));
  EXPECT_TRUE(at("Canvas/DailyReward/Panel/Day1/Blink").activeSelf());
  ASSERT_TRUE(tap("Canvas/DailyReward/Panel/Claim"));
  EXPECT_EQ(p().getInt("Money"), paid);
  // Stays at 1, the day already paid at the start: the button must neither pay again nor move the
  // cycle on.
  EXPECT_EQ(p().getInt("ClaimRewardDB"), 1);
  EXPECT_FALSE(shown("Canvas/DailyReward/Panel"));
}

TEST_F(DailyReward, AStoredDayOutsideTheCycleDoesNothing) {
  // One value below the cycle, the first one past its seven days and one well beyond.
  for (const int stored : {-1, 7, 9}) {
    SCOPED_TRACE(stored);
    p().deleteAll();
    WallClock::current().set(*LocalDateTime::parse("2026-03-02 09:00:00"));
    open();
    const int paid = p().getInt("Money");
    p().setInt("ClaimRewardDB", stored);
    // A full day later a payment would be due, so only the stored day can be the reason that
    // nothing is paid.
    WallClock::current().set(*LocalDateTime::parse("2026-03-03 09:00:00"));
    open();
    EXPECT_EQ(p().getInt("Money"), paid) << "nothing is paid";
    EXPECT_EQ(p().getInt("ClaimRewardDB"), stored) << "nothing is written";
    for (int d = 1; d <= 7; ++d)
      EXPECT_FALSE(at("Canvas/DailyReward/Panel/Day" + std::to_string(d) + "/Blink").activeSelf()) << d;
    tap("Canvas/PrivacyPolicy/Accept");
    tap("Canvas/Menu/Buttons/DailyReward");
    tap("Canvas/DailyReward/Panel/Claim");
    EXPECT_EQ(p().getInt("Money"), paid) << "the claim button pays nothing either";
  }
}

// A purchase writes the balance and the ownership in the same frame, so the
// store holds both or neither: a kill between two frames keeps the old state.
TEST_F(GarageScreen, APurchaseReachesTheStoreWholeAtTheEndOfItsFrame) {
  TempDir dir("garage");
  const std::string file = dir.path("prefs.db");
  // The store is replaced before anything is written or loaded; a balance seeded earlier would
  // stay behind in the old one.
  e->setPrefs(std::make_unique<Prefs>(file));
  p().setInt("Money", 2000);
  open();
  // Read back because the start adds coins to the 2000: with the 600 of a first run it is 2600,
  // which leaves 1100 after the purchase.
  const int before = p().getInt("Money");
  cs->carnum = 2;
  cs->next();  // car 3, 1500 coins
  cs->BuyFunc();
  {
    // A second reader of the same file sees only what has been written out, while the running game
    // already holds the purchase in memory. The braces close it before the frame that writes.
    Prefs onDisk(file);
    EXPECT_EQ(onDisk.getInt("Money"), before) << "nothing of the purchase before the frame ends";
    EXPECT_FALSE(onDisk.hasKey("3CarUnlocked"));
  }
  e->frame();
  Prefs onDisk(file);
  EXPECT_EQ(onDisk.getInt("Money"), before - 1500);
  EXPECT_EQ(onDisk.getInt("3CarUnlocked"), 1);
}

}  // namespace
