// Parking levels played through the app from a fresh data folder: every level
// won by the autopilot, a level chosen from the menu, obstacle hits, the
// rewind, the one-tap walkthrough and the result panels' buttons.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "tests/app/SessionFixture.h"

namespace {

// Plays parking levels by script and judges them by the printed log and the saved store. The
// fixture's play() puts the traffic-side settings and the scene choice ahead of a test's own
// commands, and run() hands back a result that the tests require to be 0. What happened is then
// read back from the log text, as substrings, counts, printed values or time stamps, or from the
// stored keys. Tests that run several scripts call TearDown and SetUp between them, since the
// checks search the whole log and must not meet lines of an earlier run.
constexpr const char* kLeft =
    "set int pakistani_style 1\nset int american_style 0\nset int control_pakistani_style 1\n"
    "set int control_american_style 0\n";
// Sets the same four keys as kLeft to the opposite values, so whichever one opens a script leaves
// no side key unset.
constexpr const char* kRight =
    "set int pakistani_style 0\nset int american_style 1\nset int control_pakistani_style 0\n"
    "set int control_american_style 1\n";
// The inner quotes are part of the script text: the object's name has a space in it, and the path
// must reach the press and release commands in one piece.
constexpr const char* kWheel = "\"Canvas/HUD/ControlsLeftHandTraffic/Steering Wheel\"";

class ParkingRun : public SessionTest {
 protected:
  // The side settings come before the scene command, so that the scene loads with the side already
  // chosen. Any mode other than "classic" goes to scene 8: play("onetap", 3, body) sends the kLeft
  // lines, "scene 8", "wait 0.5" and then the body, which therefore starts half a second into the
  // scene.
  int play(const std::string& mode, int level, const std::string& body, bool right = false) {
    options.mode = mode;
    options.level = level;
    return run(std::string(right ? kRight : kLeft) + "scene " + (mode == "classic" ? "7" : "8") + "\nwait 0.5\n" + body);
  }
  // Counts plain substring matches, moving on one character after each, so a short text also
  // matches inside longer ones: "fail_4" would count "fail_40".
  int count(const std::string& text) const {
    int n = 0;
    for (size_t at = out.str().find(text); at != std::string::npos; at = out.str().find(text, at + 1)) ++n;
    return n;
  }
  // The values a script printed for a key with `print`, in order.
  std::vector<std::string> printedValues(const std::string& key) const {
    std::vector<std::string> v;
    std::istringstream lines(out.str());
    // The bracket that closes the time stamp anchors the key, so "Money" cannot match the tail of
    // a longer key. The 5 is the length of "] " plus " = ". A key printed as "is not set" has no "
    // = " and adds no entry, so the result can be shorter than the number of prints.
    for (std::string line; std::getline(lines, line);)
      if (auto at = line.find("] " + key + " = "); at != std::string::npos) v.push_back(line.substr(at + key.size() + 5));
    return v;
  }
};

// Every level's route, for each start it has, ends in a win without touching
// an obstacle, and the win sounds: the proof that every level can be parked.
TEST_F(ParkingRun, TheAutopilotWinsEveryLevel) {
  struct Run {
    std::string mode;
    int level;
    bool right;
  };
  // 62 runs in all: 40 classic and 20 one-tap levels from the left-hand start, plus classic 22 and
  // one-tap 20 again from the right-hand one.
  std::vector<Run> runs;
  for (int n = 1; n <= 40; ++n) runs.push_back({"classic", n, false});
  runs.push_back({"classic", 22, true});
  for (int n = 1; n <= 20; ++n) runs.push_back({"onetap", n, false});
  runs.push_back({"onetap", 20, true});
  for (const Run& r : runs) {
    SCOPED_TRACE(r.mode + " " + std::to_string(r.level) + (r.right ? " right-hand" : " left-hand"));
    // The framework has already called SetUp before the test body, so the first pass has to tear
    // down too.
    TearDown();
    SetUp();
    // A nonzero result ends the whole test here and the remaining levels are not played; the
    // EXPECT checks below let the loop go on.
    ASSERT_EQ(play(r.mode, r.level, "autopilot\nwait until Canvas/LessonComplete active 120\n", r.right), 0) << out.str();
    // One-tap levels report their events under "challenging", not under the mode's own name.
    const std::string prefix = r.mode == "classic" ? "classic_parking_level_" : "challenging_parking_level_";
    EXPECT_TRUE(printed("Analytics: " + prefix + "clear_" + std::to_string(r.level))) << out.str();
    // Leaves out the prefix and the level number, so a failure event of either mode is caught.
    EXPECT_FALSE(printed("_fail_")) << out.str();
    EXPECT_FALSE(printed("HitAlarm")) << "touched an obstacle";
    EXPECT_TRUE(printed("sound: fanfare_level_complete")) << "the win plays its fanfare";
  }
}

TEST_F(ParkingRun, AClassicLevelChosenFromTheMenuIsWonAndPaidAfterTheDelay) {
  // With no mode given, the script has to reach the level through the menu's own buttons.
  options.mode = "";
  ASSERT_EQ(run("set int level 4\nwait 2.5\ntap Canvas/Menu/Buttons/Play\nwait 0.1\ntap Canvas/Modes/ClassicParking\n"
                "tap Canvas/Garage/Select/ForClassic\ntap Canvas/LevelSelection/Classic/Level1\nwait 2\n"
                "print Money\nautopilot\nwait until Canvas/LessonComplete active 120\nprint Money\nprint Reward\n"
                "print levelp2\nprint parkinglevel\nprint level_tutorial\n"),
            0)
      << out.str();
  EXPECT_FALSE(printed("not clickable")) << out.str();
  const std::vector<std::string> money = printedValues("Money");
  // Guards the two indexes below: a Money key that was not set would have printed no value.
  ASSERT_EQ(money.size(), 2u) << out.str();
  // Compares the balance before and after the win, so the amount the player starts with does not
  // matter.
  EXPECT_EQ(std::stoi(money[1]) - std::stoi(money[0]), 500) << "a win pays the bonus and the level's score (0)";
  EXPECT_EQ(printedValues("Reward"), std::vector<std::string>{"500"});
  EXPECT_EQ(printedValues("levelp2"), std::vector<std::string>{"1"});
  EXPECT_EQ(printedValues("parkinglevel"), std::vector<std::string>{"1"});
  EXPECT_EQ(printedValues("level_tutorial"), std::vector<std::string>{"1"});
  const double cleared = stampOf("Analytics: classic_parking_level_clear_1");
  const double panel = stampOf("shown: Canvas/LessonComplete");
  // Without a stamp for the clear event the difference below would mean nothing. With a clear at
  // 30.00 s, the panel has to show between 30.18 s and 30.22 s.
  ASSERT_GT(cleared, 0) << out.str();
  EXPECT_NEAR(panel - cleared, 0.2, 0.02) << "the completion panel and its payout come 0.2 s after the result";
}

TEST_F(ParkingRun, AOneTapWinWritesItsProgress) {
  ASSERT_EQ(play("onetap", 3, "autopilot\nwait until Canvas/LessonComplete active 120\nwait 0.5\n"), 0) << out.str();
  std::map<std::string, std::string> s = store();
  // The key carries the number of the level after the one won: winning 3 writes levelpm4, winning
  // 1 writes levelpm2.
  EXPECT_EQ(s["levelpm4"], "1");
  // Absence is tested with count, because indexing the map would insert the key.
  EXPECT_EQ(s.count("parkinglevelonetap"), 0u) << "the counter moves only along the order of the levels";
  TearDown();
  SetUp();
  ASSERT_EQ(play("onetap", 1, "autopilot\nwait until Canvas/LessonComplete active 120\nwait 0.5\n"), 0) << out.str();
  s = store();
  EXPECT_EQ(s["levelpm2"], "1");
  EXPECT_EQ(s["parkinglevelonetap"], "1");
  EXPECT_EQ(s["level_tutorial"], "1");
  EXPECT_EQ(s["Money"], "500");
}

TEST_F(ParkingRun, ObstacleHitsCountUpToTheAllowanceAndThenFailTheLevelOnce) {
  // Under power with the steering held over, the car must touch something within 8 s, yet stay
  // within the allowance of 12, or the check for no failure breaks.
  ASSERT_EQ(play("classic", 3, "key tap E\nkey hold UpArrow\nkey hold RightArrow\nwait 8\n"), 0) << out.str();
  EXPECT_TRUE(printed("HitCounter: 1/12")) << out.str();
  EXPECT_TRUE(printed("shown: Canvas/HUD/HitAlarm")) << out.str();
  EXPECT_FALSE(printed("_fail_")) << out.str();
  TearDown();
  SetUp();
  // Level 40 allows none: the first contact fails it, and the later ones change nothing.
  ASSERT_EQ(play("classic", 40, "key tap E\nkey hold UpArrow\nkey hold RightArrow\nwait 12\n"), 0) << out.str();
  // The car keeps driving after the first contact, so an exact count is needed to show that later
  // hits do not report the failure again.
  EXPECT_EQ(count("Analytics: classic_parking_level_fail_40"), 1) << out.str();
  EXPECT_EQ(count("shown: Canvas/LessonFailed"), 1) << out.str();
  // The text stops at the slash, so it matches whatever the allowance is.
  EXPECT_FALSE(printed("HitCounter: 1/")) << out.str();
  EXPECT_EQ(store().count("Reward"), 0u) << "a failed level pays nothing";
}

TEST_F(ParkingRun, TheRewindPlaysTheCarBackAndTheHudFollows) {
  // The wheel is held for 4 s and the car left for 1 s, so five seconds of history reach back to
  // the press, before the car moved. The 0.1 s wait looks in while the playback runs; the 6 s wait
  // outlasts it.
  ASSERT_EQ(play("onetap", 1,
                 std::string("press ") + kWheel + "\nwait 4\nrelease " + kWheel +
                     "\nwait 1\nobject Cars/Car00\nget static TimeBody.pointsInTime\ntap Canvas/HUD/Rewind\nwait 0.1\n"
                     "get static TimeBody.isRewinding\nget Canvas/HUD/ControlsLeftHandTraffic CanvasGroup.alpha\n"
                     "wait 6\nget static TimeBody.isRewinding\nobject Cars/Car00\n"
                     "get Canvas/HUD/ControlsLeftHandTraffic CanvasGroup.alpha\n"
                     "get Canvas/HUD/ControlsRightHandTraffic GameObject.activeSelf\nprint HTD\n"),
            0)
      << out.str();
  EXPECT_TRUE(printed("TimeBody.pointsInTime = 251")) << out.str();
  EXPECT_TRUE(printed("TimeBody.isRewinding = true")) << out.str();
  EXPECT_TRUE(printed("TimeBody.isRewinding = false")) << out.str();
  EXPECT_TRUE(printed("ControlsLeftHandTraffic CanvasGroup.alpha = 0")) << "the controls go while the car plays back";
  EXPECT_TRUE(printed("ControlsLeftHandTraffic CanvasGroup.alpha = 1")) << out.str();
  EXPECT_TRUE(printed("ControlsRightHandTraffic GameObject.activeSelf = false")) << "only the chosen side comes back";
  // The same value that the walkthrough ends on when its rewind is tapped.
  EXPECT_EQ(printedValues("HTD"), std::vector<std::string>{"5"});
  // Five seconds back: the car stands where it started.
  EXPECT_EQ(count("object Cars/Car00: active at (0.00, "), 1) << out.str();
  // Car00 is printed before and after the rewind. Exactly one print may have x at 0.00, which also
  // shows that the drive had moved the car away; this line adds the height.
  EXPECT_TRUE(printed("object Cars/Car00: active at (0.00, 0.5")) << out.str();
}

TEST_F(ParkingRun, TheHowToDriveLevelWalksThroughEveryStep) {
  // A std::string, because two character pointers cannot be joined with + in the script below.
  const std::string w = kWheel;
  // Each step waits for its prompt to appear or go before the next action, so the script follows
  // the walkthrough's pace and not fixed times.
  ASSERT_EQ(play("onetap", 0,
                 "get Canvas/HUD/HowToDrive GameObject.activeSelf\nprint HTD\npress " + w +
                     "\nwait until Canvas/HUD/ReleaseToBrake active 40\nprint HTD\nrelease " + w +
                     "\nwait until Canvas/HUD/ReleaseToBrake inactive 5\nprint HTD\npress " + w +
                     "\nwait until Canvas/HUD/RewindPrompt active 60\nprint HTD\ntap Canvas/HUD/Rewind\nwait 0.1\n"
                     "print HTD\nget Canvas/HUD/RewindPrompt GameObject.activeSelf\n"),
            0)
      << out.str();
  EXPECT_TRUE(printed("HowToDrive GameObject.activeSelf = true")) << out.str();
  EXPECT_TRUE(printed("HTD is not set")) << "a fresh store starts the walkthrough at 0";
  // HTD is printed five times but gives four values, as the first print says it is not set. The
  // extra parentheses keep the macro from splitting the list at its commas.
  EXPECT_EQ(printedValues("HTD"), (std::vector<std::string>{"2", "3", "4", "5"})) << out.str();
  EXPECT_TRUE(printed("RewindPrompt GameObject.activeSelf = false")) << out.str();
}

TEST_F(ParkingRun, TheResultPanelsButtonsWork) {
  // Next level from the completion panel, then home.
  ASSERT_EQ(play("classic", 1,
                 "autopilot\nwait until Canvas/LessonComplete active 120\ntap Canvas/LessonComplete/Body/Next\nwait 0.5\n"
                 "tap Canvas/HUD/PauseButton\nget Canvas/PausePanel/PauseObjective Text.text\n"
                 "get Canvas/PausePanel/PauseLessonNumber Text.text\ntap Canvas/PausePanel/Resume\nwait 0.5\n"
                 "tap Canvas/HUD/PauseButton\ntap Canvas/PausePanel/Home\nwait 0.5\n"),
            0)
      << out.str();
  EXPECT_FALSE(printed("not clickable")) << out.str();
  // Next reports the level being left, 1, and then the start of the one it opens, 2.
  EXPECT_TRUE(printed("Analytics: classic_parking_level_next_1")) << out.str();
  EXPECT_TRUE(printed("Analytics: classic_parking_level_start_2")) << out.str();
  EXPECT_TRUE(printed("PauseObjective Text.text = CAR parking")) << out.str();
  // The two spaces are part of the text on the panel and must match exactly.
  EXPECT_TRUE(printed("PauseLessonNumber Text.text = Level  2")) << out.str();
  // Home reports level 2, so the move made by Next still holds after a pause and a resume.
  EXPECT_TRUE(printed("Analytics: classic_parking_level_menu_2")) << out.str();
  EXPECT_TRUE(printed("session ended in scene 1")) << out.str();
  TearDown();
  SetUp();
  // Restart and home from the failure panel; restart from the completion panel.
  ASSERT_EQ(play("classic", 40,
                 "key tap E\nkey hold UpArrow\nkey hold RightArrow\nwait until Canvas/LessonFailed active 20\nkey release UpArrow\n"
                 "key release RightArrow\ntap Canvas/LessonFailed/Retry\nwait 0.5\nautopilot\n"
                 "wait until Canvas/LessonComplete active 120\ntap Canvas/LessonComplete/Body/Restart\nwait 0.5\n"
                 "autopilot\nwait until Canvas/LessonComplete active 120\ntap Canvas/LessonComplete/Body/Home\nwait 0.5\n"),
            0)
      << out.str();
  EXPECT_FALSE(printed("not clickable")) << out.str();
  // One comes from Retry on the failure panel and one from Restart on the completion panel; both
  // send the same event.
  EXPECT_EQ(count("Analytics: classic_parking_level_restart_40"), 2) << out.str();
  EXPECT_EQ(count("Analytics: level_restart0"), 2) << "Retry and Restart also send the scene's own event";
  EXPECT_EQ(count("Analytics: classic_parking_level_start_40"), 4) << "the start, its scene command and two restarts";
  EXPECT_TRUE(printed("Analytics: classic_parking_level_menu_40")) << out.str();
  EXPECT_TRUE(printed("session ended in scene 1")) << out.str();
  TearDown();
  SetUp();
  // One-tap: next from the completion panel; home from the failure panel.
  ASSERT_EQ(play("onetap", 19,
                 "autopilot\nwait until Canvas/LessonComplete active 120\ntap Canvas/LessonComplete/Body/Next\nwait 0.5\n"
                 "get static gamemangerparking.levelnum\n"),
            0)
      << out.str();
  // Read from the game's own static field after Next, while the event below still names level 19,
  // the one left.
  EXPECT_TRUE(printed("gamemangerparking.levelnum = 20")) << out.str();
  EXPECT_TRUE(printed("Analytics: challenging_parking_level_next_19")) << out.str();
  EXPECT_TRUE(printed("Analytics: level_Start0")) << "Next also sends the scene's own event";
}

}  // namespace
