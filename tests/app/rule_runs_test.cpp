// The road rules judged in headless lesson runs from a fresh data folder:
// each zone kind driven well (the autopilot) and badly (the keys held down),
// with the points and pop-ups of each verdict, and the first-drive
// walkthrough of the HUD, which runs once per installation.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/app/SessionFixture.h"

namespace {

constexpr const char* kSide =
    "set int pakistani_style 1\n"
    "set int chooseside 1\n"
    "set int control_pakistani_style 1\n";

// Drives on with the gas held and no indicator, brake or stop.
std::string floorIt(int scene, double seconds, const std::string& before = "") {
  return std::string(kSide) + "scene " + std::to_string(scene) + "\n" + before +
         "key tap E\nkey hold UpArrow\nwait " + std::to_string(seconds) + "\nprint TotalScore\n";
}

std::string autopilot(int scene, double seconds, const std::string& before = "") {
  return std::string(kSide) + before + "scene " + std::to_string(scene) + "\nautopilot\nwait " +
         std::to_string(seconds) + "\nprint TotalScore\n";
}

// The autopilot drives, and `tap` is tapped `at` seconds in (after the
// autopilot's own taps, before the zones it meant them for).
std::string autopilotTapping(int scene, double at, const std::string& tap, double seconds,
                             const std::string& before = "") {
  return std::string(kSide) + before + "scene " + std::to_string(scene) + "\nautopilot\nwait " + std::to_string(at) +
         "\ntap " + tap + "\nwait " + std::to_string(seconds - at) + "\nprint TotalScore\n";
}

// With the gas held: out of its lane into the other (on the right in
// left-hand traffic), back and straight again, then on to the goal.
std::string overtake(int scene, const std::string& guide = "wait 1.5\n") {
  return std::string(kSide) + "scene " + std::to_string(scene) +
         "\nwait 0.5\nkey tap E\nkey hold UpArrow\n" + guide +
         "key hold RightArrow\nwait 0.7\nkey release RightArrow\n"
         "key hold LeftArrow\nwait 1.0\nkey release LeftArrow\nwait 5\nprint TotalScore\n";
}

// Lesson 11's two guide panels, the broken line's and the solid line's, each closed as it opens.
constexpr const char* kTwoLinePanels =
    "wait until Canvas/SignPanel active 5\ntap Canvas/SignPanel/Close\n"
    "wait until Canvas/SignPanel active 5\ntap Canvas/SignPanel/Close\nwait 0.5\n";

struct Verdict {
  const char* name;
  int lesson, scene;
  std::string script;
  int score;                           // "TotalScore" at the end
  std::vector<std::string> printed;    // lines that must appear, in this order
  std::vector<std::string> notPrinted;
};

class RuleRun : public SessionTest {};

TEST_F(RuleRun, EachZoneKindJudgesGoodAndBadDriving) {
  const std::string pops = "shown: Canvas/HUD/PopUps/";
  const std::string texts = "text Canvas/HUD/PopUps/";
  const Verdict cases[] = {
      {"stopping at the stop sign", 2, 2, autopilot(2, 18), 30,
       {pops + "StopPlus", "driving_level_clear_2", "Reward=530"}, {pops + "StopMinus"}},
      {"rolling through the stop sign", 2, 2, floorIt(2, 11), -30,
       {pops + "StopMinus", "driving_level_clear_2", "Reward=470"}, {pops + "StopPlus"}},
      {"giving way", 1, 2, autopilot(2, 28), 30,
       {pops + "GaveWay", "driving_level_clear_1", "Reward=530"}, {pops + "TooFast"}},
      {"speeding over the give-way line", 1, 2, floorIt(2, 21), -30,
       {pops + "TooFast", "driving_level_clear_1", "Reward=470"}, {pops + "GaveWay"}},
      // The stop line pays for braking there, the green phase for going on green.
      {"waiting at red", 3, 2, autopilot(2, 20), 100,
       {pops + "SignalPlus", "hidden: Canvas/HUD/PopUps/SignalPlus", pops + "SignalPlus", "Reward=600"},
       {pops + "SignalMinus"}},
      // The red phase and the armed check line behind the stop line: floored from 12.5 s, after the guide's
      // panel and the first green, into the second red.
      {"running the red light", 3, 2, floorIt(2, 7, "wait 12.5\n"), -100, {pops + "SignalMinus", "Reward=400"},
       {pops + "SignalPlus"}},
      // The turn zone stands on the way to the junction; the autopilot turns there and drives on to the goal.
      {"right indicator before a right turn", 10, 3, autopilot(3, 26, "set int level 1\n"), 30,
       {"autopilot: tap Canvas/HUD/DashboardButtons/RightIndicator", texts + "Green: Right Indicator +30XP!",
        "Reward=530"},
       {}},
      {"left indicator before a right turn", 10, 3,
       autopilotTapping(3, 8.8, "Canvas/HUD/DashboardButtons/LeftIndicator", 26, "set int level 1\n"), -30,
       {"autopilot: tap Canvas/HUD/DashboardButtons/RightIndicator", texts + "Red: Wrong blinker -30xp!",
        "Reward=470"},
       {texts + "Green: Right Indicator"}},
      {"no indicator before a right turn", 10, 3,
       autopilotTapping(3, 8.8, "Canvas/HUD/DashboardButtons/RightIndicator", 26, "set int level 1\n"), 0,
       {"autopilot: tap Canvas/HUD/DashboardButtons/RightIndicator", texts + "Red: TURN ON BLINKER on Turning",
        "Reward=500"},
       {}},
      // The solid centre lines of lesson 11 (after its broken line, each with its guide's slow-motion panel,
      // closed first) and of lesson 25, whose buses turn (its guide's panel closed first).
      {"overtaking over the solid line", 11, 3, overtake(3, kTwoLinePanels), -30,
       {pops + "StopMinus", "driving_level_clear_11", "Reward=470"}, {pops + "StopPlus"}},
      {"keeping to its lane by the solid line", 11, 3, autopilot(3, 20), 0,
       {"driving_level_clear_11", "Reward=500"}, {pops + "StopMinus"}},
      {"overtaking by the turning buses", 25, 6,
       overtake(6, "wait until Canvas/SignPanel active 5\ntap Canvas/SignPanel/Close\nwait 0.5\n"), -30,
       {"text Canvas/SignPanel/Sentence: this sign indicate do not ovetake long turning vehicle", pops + "StopMinus"},
       {pops + "StopPlus"}},
  };
  for (const Verdict& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    options.level = c.lesson;
    options.mode = "lesson";
    ASSERT_EQ(run(c.script), 0) << out.str();
    EXPECT_TRUE(printed("scene loaded: " + std::to_string(c.scene))) << out.str();
    EXPECT_TRUE(printed("TotalScore = " + std::to_string(c.score))) << out.str();
    size_t from = 0;
    for (const std::string& line : c.printed) {
      const size_t at = out.str().find(line, from);
      EXPECT_NE(at, std::string::npos) << "missing, or out of order: " << line << "\n" << out.str();
      if (at != std::string::npos) from = at + line.size();
    }
    for (const std::string& line : c.notPrinted) EXPECT_FALSE(printed(line)) << line << "\n" << out.str();
  }
}

TEST_F(RuleRun, TheAutopilotWaitsAtRedForTheGreenPhase) {
  options.level = 3;
  options.mode = "lesson";
  ASSERT_EQ(run(autopilot(2, 20)), 0) << out.str();
  // Red for the first 8 s of the lesson: the car stands at the stop line until then.
  const double stopLine = stampOf("shown: Canvas/HUD/PopUps/SignalPlus");
  const size_t second = out.str().find("shown: Canvas/HUD/PopUps/SignalPlus", out.str().find("hidden: Canvas/HUD/PopUps/SignalPlus"));
  ASSERT_NE(second, std::string::npos) << out.str();
  const double green = std::stod(out.str().substr(out.str().rfind('[', second) + 1, 8));
  EXPECT_LT(stopLine, 8.0);
  EXPECT_GT(green, 8.0) << "through the junction on green only";
}

TEST_F(RuleRun, TheFirstDriveWalkthroughRunsOncePerInstallation) {
  options.level = 0;
  options.mode = "lesson";
  const std::string walk = std::string(kSide) +
                           "scene 2\n"
                           "wait 0.5\n"
                           "tap Canvas/HUD/DashboardButtons/SeatBelt\n"
                           "wait 0.5\n"
                           "tap Canvas/HUD/DashboardButtons/Engine\n"
                           "wait 0.5\n"
                           "tap Canvas/HUD/DashboardButtons/LeftIndicator\n"
                           "wait 0.5\n";
  const std::string layout = "Canvas/HUD/ControlsLeftHandTraffic/";
  ASSERT_EQ(run(walk), 0) << out.str();
  // Belt, then engine, then indicator, then gas, each hint following the last step.
  const std::vector<std::string> steps = {
      "text Canvas/HUD/PopUps/SeatBelt: SEAT BELT +50XP", "hidden: " + layout + "BeltHint",
      "shown: " + layout + "EngineHint",                  "text Canvas/HUD/PopUps/Green: Engine Start",
      "hidden: " + layout + "EngineHint",                 "shown: " + layout + "IndicatorHint",
      "text Canvas/HUD/PopUps/Blinker: Left Indicator",   "shown: " + layout + "GasHint",
  };
  size_t from = 0;
  for (const std::string& step : steps) {
    const size_t at = out.str().find(step, from);
    ASSERT_NE(at, std::string::npos) << "missing, or out of order: " << step << "\n" << out.str();
    from = at;
  }
  auto keys = store();
  EXPECT_EQ(keys["engineon"], "1");
  EXPECT_EQ(keys["blinbker"], "1");
  EXPECT_EQ(keys["gas"], "1");
  EXPECT_EQ(keys["tutorial"], "1");

  // The next launch: the belt is asked for again, the walkthrough's later steps are not.
  ASSERT_EQ(run(walk), 0) << out.str();
  EXPECT_TRUE(printed("text Canvas/HUD/PopUps/SeatBelt: SEAT BELT +50XP")) << out.str();
  EXPECT_FALSE(printed("shown: " + layout + "IndicatorHint")) << out.str();
  EXPECT_FALSE(printed("shown: " + layout + "GasHint")) << out.str();
  EXPECT_FALSE(printed("text Canvas/HUD/PopUps/Blinker: Left Indicator")) << out.str();
}

}  // namespace
