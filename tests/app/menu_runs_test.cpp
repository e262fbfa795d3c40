// The menu and the garage played through the headless app from a fresh data
// folder, as a player taps them: the first launch, the daily reward over a
// week and more, buying and unlocking cars, the mode buttons into each kind
// of level, the quit dialog and the options across a restart.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/services/WallClock.h"
#include "game/driving/gamemanger.h"
#include "game/frontend/Levelselection.h"
#include "game/parking/gamemangerparking.h"
#include "tests/app/SessionFixture.h"

namespace {

// Scene 0 hands over to the menu after 2 s; this is well past the menu's start.
constexpr const char* kToMenu = "wait 2.5\n";
// The clock moves on with the session: the menu starts 2 s in, which is why the dates expected
// below read 09:00:02.
constexpr const char* kDay1 = "2026-03-02 09:00:00";

// Fixture for sessions that begin at scene 0 with a fixed wall clock, so that the daily reward
// does not depend on the day the tests run. Runs within a test share their saved keys until the
// test removes the data folder.
class MenuRun : public SessionTest {
 protected:
  void SetUp() override {
    SessionTest::SetUp();
    options.clock = kDay1;
  }
  // A run whose clock starts `days` days and `seconds` seconds after day 1.
  int runOn(long long days, long long seconds, const std::string& text) {
    // Negative days work too: -3 gives 2026-02-27. The parse result is used unchecked because
    // kDay1 is a constant in the right form.
    options.clock = engine::LocalDateTime::parse(kDay1)->plusSeconds(days * 86400 + seconds).text();
    return run(text);
  }
  // Reads the balance as saved by the last run. stoi throws if the key is missing, so a run must
  // come first.
  int money() { return std::stoi(store()["Money"]); }
};

TEST_F(MenuRun, AFirstLaunchEndsInTheMenuWithTheFirstRunKeysAndSixHundredCoins) {
  ASSERT_EQ(run(kToMenu), 0) << out.str();
  EXPECT_TRUE(printed("scene loaded: 1 menu")) << out.str();
  EXPECT_TRUE(printed("session ended in scene 1"));
  EXPECT_TRUE(printed("shown: Canvas/PrivacyPolicy")) << "the first-run privacy step";
  EXPECT_TRUE(printed("shown: Canvas/Controls/RightHandDriveStyles")) << "the left-hand-traffic layout's styles";
  EXPECT_TRUE(printed("text Canvas/Coins: 600"));
  auto keys = store();
  const std::pair<const char*, const char*> expected[] = {
      {"Money", "600"},  // the 500 starting coins and day 1's 100, whichever starts first
      {"controls", "1"},          {"pakistani_style", "1"}, {"control_pakistani_style", "1"},
      {"touch_screen", "1"},      {"0CarUnlocked", "1"},    {"defaultprice", "1"},
      {"FTime", "1"},             {"ClaimRewardDB", "1"},   {"PlayDate", "\"2026-03-02 09:00:02\""},
      {"american_style", "0"},    {"control_american_style", "0"}};
  // An absent key reads as an empty string, so it fails its comparison and is named in the
  // message.
  for (const auto& [key, value] : expected) EXPECT_EQ(keys[key], value) << key;
  // Checked with count and not by indexing, because indexing a map inserts the missing key.
  EXPECT_EQ(keys.count("defaultcontrols"), 0u) << "no style was chosen yet";
  EXPECT_EQ(keys.count("TotalScore"), 0u);
}

TEST_F(MenuRun, TheDailyRewardPaysTheSevenDayCycleOncePerDay) {
  // Day d's menu start pays 100 x the day of the cycle; a second start on the
  // same day pays nothing.
  const int pays[] = {100, 200, 300, 400, 500, 600, 700, 100};
  int before = 500;  // the starting coins
  for (int d = 0; d < 8; ++d) {
    SCOPED_TRACE("day " + std::to_string(d + 1));
    ASSERT_EQ(runOn(d, 0, kToMenu), 0) << out.str();
    EXPECT_EQ(money(), before + pays[d]);
    before += pays[d];
    // The stored value is the number of days paid in the cycle: after day 7 it is 7 % 7 = 0, so
    // day 8 pays 100 again and leaves 1.
    EXPECT_EQ(store()["ClaimRewardDB"], std::to_string((d + 1) % 7));
    // The next day's start comes 23 h after this one but 24 h after the paid one. It is paid only
    // if this unpaid start leaves the saved date alone.
    ASSERT_EQ(runOn(d, 3600, kToMenu), 0) << out.str();
    EXPECT_EQ(money(), before) << "an hour later on the same day";
  }
}

// The cases run in order on the same saved keys, so each starts from the date its predecessor
// left. Moving or adding a case changes what the later ones test.
TEST_F(MenuRun, AClockMovedBackOrAnUnreadableDatePaysNothing) {
  ASSERT_EQ(runOn(0, 0, kToMenu), 0) << out.str();  // day 1 paid
  ASSERT_EQ(runOn(1, 0, kToMenu), 0) << out.str();  // day 2 paid
  // 500 + 100 + 200 = 800, the balance that has to survive all four cases.
  const int paid = money();
  struct Case {
    const char* name;
    long long days, seconds;
    const char* script;
    const char* playDate;  // what the menu leaves in "PlayDate"
  };
  // The first case starts on 2026-03-04 at 08:59, already a new calendar date, and still pays
  // nothing: a full 24 h must pass, and the saved date stays. The other three replace it with the
  // current time. The bad dates are written before the wait, so that they are in place when the
  // menu starts.
  const Case cases[] = {
      {"a day short by a minute", 1, 86400 - 60, kToMenu, "\"2026-03-03 09:00:02\""},
      {"the clock moved back", -3, 0, kToMenu, "\"2026-02-27 09:00:02\""},
      {"an unreadable date", 5, 0, "set string PlayDate 03/08/2026 9:00 AM\nwait 2.5\n", "\"2026-03-07 09:00:02\""},
      {"an impossible date", 6, 0, "set string PlayDate 2026-02-30 09:00:00\nwait 2.5\n", "\"2026-03-08 09:00:02\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(runOn(c.days, c.seconds, c.script), 0) << out.str();
    EXPECT_EQ(money(), paid);
    EXPECT_EQ(store()["ClaimRewardDB"], "2") << "the cycle did not move";
    EXPECT_EQ(store()["PlayDate"], c.playDate);
  }
  // From the rewritten date a whole day on, the next day of the cycle is paid.
  ASSERT_EQ(runOn(7, 0, kToMenu), 0) << out.str();
  // The cycle still stands at 2, so its third day pays 300. That 24 h have passed since 2026-03-08
  // shows that the rewritten date is the one counted from.
  EXPECT_EQ(money(), paid + 300);
}

// From the menu to car 3 in the garage.
constexpr const char* kToCarThree =
    "tap Canvas/Menu/Buttons/Garage\n"
    "tap Canvas/Garage/Next\n"
    "tap Canvas/Garage/Next\n"
    "tap Canvas/Garage/Next\n";

// Tries the price from both sides: 2000 leaves 500, exactly 1500 is enough and leaves 0, and 1499
// is refused with the balance untouched.
TEST_F(MenuRun, BuyingCarThreeTakesItsPriceOrShowsTheNotEnoughPanel) {
  struct Case {
    int money;
    bool bought;
    int after;
  };
  // Car 3 costs 1500.
  const Case cases[] = {{2000, true, 500}, {1500, true, 0}, {1499, false, 1499}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.money);
    // A car bought in one case must not be owned in the next. Money is set after the menu has
    // started, so it replaces the 600 coins of a first launch.
    std::filesystem::remove_all(dir / "data");
    ASSERT_EQ(run(std::string(kToMenu) + "set int Money " + std::to_string(c.money) + "\n" + kToCarThree +
                  "tap Canvas/Garage/Buy\nwait 0.1\n"),
              0)
        << out.str();
    auto keys = store();
    EXPECT_EQ(keys["Money"], std::to_string(c.after));
    // Counted before the key is indexed below, since indexing would insert it and spoil the count.
    EXPECT_EQ(keys.count("3CarUnlocked"), c.bought ? 1u : 0u);
    EXPECT_EQ(printed("shown: Canvas/Garage/NotMoney"), !c.bought) << out.str();
    EXPECT_EQ(printed("hidden: Canvas/Garage/Buy"), c.bought);
    if (c.bought) {
      EXPECT_EQ(keys["3CarUnlocked"], "1");
    }
  }
}

// The unlock must go to the car shown when the video was asked for, not to the one shown when the
// report arrives. Setting RewardWacthed by hand plays the second report.
TEST_F(MenuRun, ARewardedVideoUnlocksTheCarThatAskedOnce) {
  // Ask on car 2, browse on to car 3 while the video plays; then a second
  // report with no offer standing.
  ASSERT_EQ(run(std::string(kToMenu) +
                "tap Canvas/Menu/Buttons/Garage\n"
                "tap Canvas/Garage/Next\n"
                "tap Canvas/Garage/Next\n"
                "tap Canvas/Garage/UnlockByVideo\n"
                "tap Canvas/Garage/Next\n"
                "wait 0.5\n"
                "print 2CarUnlocked\n"
                "print 3CarUnlocked\n"
                "print Money\n"
                "set int RewardWacthed 1\n"
                "wait 0.5\n"),
            0)
      << out.str();
  // These three values were printed between the two reports; the keys read from the store below
  // show the state after the second.
  EXPECT_TRUE(printed("2CarUnlocked = 1")) << out.str();
  EXPECT_TRUE(printed("3CarUnlocked is not set")) << out.str();
  EXPECT_TRUE(printed("Money = 600"));
  auto keys = store();
  EXPECT_EQ(keys.count("3CarUnlocked"), 0u) << "the second report granted nothing";
  EXPECT_EQ(keys["Money"], "600");
  EXPECT_EQ(keys["RewardAdCallDB"], "0") << "the advertising manager served the request";
}

// Taps both video buttons, so that neither the car nor the coins can be had without a connection.
TEST_F(MenuRun, WithoutNetworkTheVideoButtonShowsTheNoVideoPanel) {
  options.overrides = {"reachability=none"};
  ASSERT_EQ(run(std::string(kToMenu) +
                "tap Canvas/Menu/Buttons/Garage\n"
                "tap Canvas/Garage/Next\n"
                "tap Canvas/Garage/UnlockByVideo\n"
                "tap Canvas/Garage/CoinsByVideo\n"
                "wait 0.5\n"
                "tap Canvas/NoVideo/Ok\n"),
            0)
      << out.str();
  EXPECT_TRUE(printed("shown: Canvas/NoVideo")) << out.str();
  EXPECT_TRUE(printed("hidden: Canvas/NoVideo")) << out.str();
  auto keys = store();
  // The key is absent here, while a served request leaves it at 0.
  EXPECT_EQ(keys.count("RewardAdCallDB"), 0u) << "nothing was asked for";
  EXPECT_EQ(keys.count("1CarUnlocked"), 0u);
  EXPECT_EQ(keys["Money"], "600");
}

// Walks Play, mode, car and, where there is one, level button, then checks the scene as well as
// the flags that tell the level scenes which kind of game to run.
TEST_F(MenuRun, EachModeButtonThenALevelButtonLoadsItsScene) {
  struct Case {
    const char* name;
    // Written ahead of the menu's start. In these rows a lesson needs a level equal to its number,
    // while a parking level needs one less: 11 for classic 12 and 4 for one-tap 5.
    const char* progress;  // what opens the mode and the level
    const char* mode;
    const char* select;
    const char* level;  // the level button, or "" when choosing the car starts the level
    int scene;
    int levelnum;
    bool lessons, classic, oneTap;
    const char* event;
  };
  const Case cases[] = {
      {"lesson 7", "set int level 7\n", "Lessons", "ForLessons", "Lessons/Lesson7", 3, 7, true, false, false,
       "Analytics: driving_level_start_7"},
      {"free driving", "set int parkinglevelonetap 19\n", "FreeDriving", "ForFree", "", 2, 0, false, false, false,
       "Analytics: free_mode_start"},
      {"classic 12", "set int level 4\nset int parkinglevel 11\n", "ClassicParking", "ForClassic", "Classic/Level12",
       7, 12, false, true, false, "scene loaded: 7 scene7"},
      {"one-tap 5", "set int level 4\nset int parkinglevelonetap 4\n", "OneTapParking", "ForOneTap",
       "OneTap/Level5", 8, 5, false, false, true, "scene loaded: 8 scene8"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(dir / "data");
    std::string script = std::string(c.progress) + kToMenu + "tap Canvas/Menu/Buttons/Play\nwait 0.1\ntap Canvas/Modes/" +
                         c.mode + "\ntap Canvas/Garage/Select/" + c.select + "\n";
    // Tests the first character, so "" adds no tap.
    if (*c.level) script += std::string("tap Canvas/LevelSelection/") + c.level + "\n";
    script += "wait 1\n";
    ASSERT_EQ(run(script), 0) << out.str();
    // A blocked tap prints such a line, so its absence shows that the progress keys did open the
    // mode and the level.
    EXPECT_FALSE(printed("not clickable")) << out.str();
    EXPECT_TRUE(printed("session ended in scene " + std::to_string(c.scene))) << out.str();
    // These statics live in the test's own process and can keep values from the case before. The
    // zero and false expectations matter as much as the others: free driving runs after lesson 7
    // and must find levelnum 0 and lernova cleared.
    EXPECT_EQ(game::Levelselection::levelnum, c.levelnum);
    EXPECT_EQ(game::gamemanger::lernova, c.lessons);
    EXPECT_FALSE(game::gamemanger::parkingmode);
    EXPECT_EQ(game::gamemangerparking::parkingmode, c.classic);
    EXPECT_EQ(game::gamemangerparking::parkingmodenew, c.oneTap);
    EXPECT_TRUE(printed(c.event)) << out.str();
    // Choosing the car saves it, even when it is the first one.
    EXPECT_EQ(store()["whichcar"], "0");
  }
}

TEST_F(MenuRun, TheQuitDialogsYesQuits) {
  ASSERT_EQ(run(std::string(kToMenu) +
                "key hold Escape\n"
                "wait 0.1\n"
                "key release Escape\n"
                "tap Canvas/QuitDialog/Yes\n"
                "wait 5\n"),
            0)
      << out.str();
  EXPECT_TRUE(printed("shown: Canvas/QuitDialog")) << out.str();
  EXPECT_TRUE(printed("] quit\n")) << out.str();
  const double ended = stampOf("session ended in scene 1");
  EXPECT_GT(ended, 0) << out.str();
  // The tap falls at about 2.5 + 0.1 = 2.6 s. Had the script run to its end, the stamp would be
  // about 7.6 s.
  EXPECT_LT(ended, 3) << "the session ended at the tap, not after the script's last wait";
}

// Escape is pressed while the mode panel is up. Going back afterwards must not bring up the dialog
// late either.
TEST_F(MenuRun, TheBackKeyDoesNothingAwayFromTheMainMenu) {
  ASSERT_EQ(run(std::string(kToMenu) +
                "tap Canvas/Menu/Buttons/Play\n"
                "key hold Escape\n"
                "wait 0.1\n"
                "key release Escape\n"
                "tap Canvas/Modes/Back\n"
                "wait 0.1\n"),
            0)
      << out.str();
  EXPECT_FALSE(printed("shown: Canvas/QuitDialog")) << "the mode panel replaced the main menu\n" << out.str();
}

// The first run changes the options and the second starts from the saved keys, so the test covers
// both the writing and the reading back.
TEST_F(MenuRun, TheOptionsKeepTheirValuesAcrossARestart) {
  ASSERT_EQ(run(std::string(kToMenu) +
                "set string PLayerName Ann\n"
                "tap Canvas/PrivacyPolicy/Accept\n"
                "tap Canvas/Menu/Buttons/Options\n"
                "tap Canvas/Options/High\n"
                "tap Canvas/Options/Choose2\n"
                "press Canvas/Options/Volume\n"
                "wait 0.1\n"
                "release Canvas/Options/Volume\n"
                "tap Canvas/Options/TutorialOff\n"
                "wait 0.1\n"),
            0)
      << out.str();
  auto keys = store();
  EXPECT_EQ(keys["Quality"], "2");
  EXPECT_EQ(keys["avator"], "2");
  // The press lands on the middle of the slider, which gives half volume.
  EXPECT_EQ(keys["MusicVolume"], "0.5");
  EXPECT_EQ(keys["instructor"], "2");
  EXPECT_EQ(keys["firsttime"], "1");

  // The restart opens the options again: they show what was chosen.
  ASSERT_EQ(run(std::string(kToMenu) + "tap Canvas/Menu/Buttons/Options\nwait 0.1\n"), 0) << out.str();
  EXPECT_TRUE(printed("text Canvas/Options/DriverName: Ann")) << out.str();
  EXPECT_TRUE(printed("shown: Canvas/Options/Avatar2")) << out.str();
  EXPECT_FALSE(printed("shown: Canvas/PrivacyPolicy")) << "the privacy step is done";
  keys = store();
  EXPECT_EQ(keys["Quality"], "2");
  EXPECT_EQ(keys["MusicVolume"], "0.5");
  // The store gives string values with their quotes, unlike numbers.
  EXPECT_EQ(keys["PLayerName"], "\"Ann\"");
}

// The journey the README names: a new player from scene 0 through the menu
// and the garage to lesson 0 won, and home to the menu.
TEST_F(MenuRun, TheJourneyScriptGoesFromSceneZeroToALessonWonAndBack) {
  options.script = std::string(DS_SOURCE_DIR) + "/content/scripts/journey.txt";
  // The script comes from a file, so the session is started directly and the output is emptied
  // here first.
  out.str("");
  ASSERT_EQ(app::runSession(options, out), 0) << out.str();
  // The steps must appear in this order. The final balance equals the reward, so the 800 coins are
  // gone by then. A change to the script, a price or a reward has to be matched here.
  const char* steps[] = {"scene loaded: 1 menu",
                         "Money = 600",
                         "Money = 800",  // the coin video
                         "1CarUnlocked = 1",
                         "suspenionunlocked = 1",
                         "whichcar = 1",
                         "Car01_FrontHeight = 0.55",  // the suspension slider's middle
                         "scene loaded: 2 scene2",
                         "object Cars/Car01: active",
                         "Analytics: driving_level_clear_0",
                         "level1 = 1",
                         "Reward = 530",
                         "scene loaded: 1 menu",
                         "text Canvas/Menu/Progress/LessonsText: 1/30",
                         "Money = 530",
                         "session ended in scene 1"};
  size_t at = 0;
  for (const char* step : steps) {
    // The search goes on from the last match, so the second "scene loaded: 1 menu" cannot be met
    // by the first: the scene 2 load found in between has already moved the start past it.
    const size_t found = out.str().find(step, at);
    ASSERT_NE(found, std::string::npos) << "missing, or out of order: " << step << "\n" << out.str();
    at = found;
  }
  EXPECT_FALSE(printed("not clickable")) << out.str();
  EXPECT_FALSE(printed("error: content")) << out.str();
}

}  // namespace
