// The road world in headless lesson runs from a fresh data folder: the speed
// limits judged by the dashboard's speed in either unit, the crossing and its
// walkers, coins, the lesson guide, the sign preview, the traffic groups and
// the device's memory, and a won pedestrian lesson's unlock key.
#include <gtest/gtest.h>

#include <string>

#include "tests/app/SessionFixture.h"

namespace {

constexpr const char* kSide =
    "set int pakistani_style 1\n"
    "set int chooseside 1\n"
    "set int control_pakistani_style 1\n";

// The car held at `kmh` for `seconds` from its spawn point (set again every 0.2 s).
std::string holdSpeed(double kmh, double seconds) {
  std::string s;
  for (int k = 0; k < static_cast<int>(seconds / 0.2); ++k) s += "car speed " + std::to_string(kmh) + "\nwait 0.2\n";
  return s;
}

class RoadRun : public SessionTest {};

TEST_F(RoadRun, SpeedLimitsJudgeTheDashboardSpeedInEitherUnit) {
  struct Case {
    double kmh;  // lesson 15: a 50 zone, paid for a shown speed of 35 to 50, charged above 59
    int score;
  };
  for (const bool mph : {false, true}) {
    for (const Case c : {Case{48, 30}, Case{63, 0}, Case{80, -30}}) {
      SCOPED_TRACE(std::to_string(c.kmh) + " km/h" + (mph ? ", mph units" : ""));
      TearDown();
      SetUp();
      options.level = 15;
      options.mode = "lesson";
      const std::string units = mph ? "call Canvas/HUD/Dashboard DashboardDisplay.useMph true\n" : "";
      ASSERT_EQ(run(std::string(kSide) + "scene 4\nwait 0.5\n" + units + holdSpeed(c.kmh, 3) + "print TotalScore\n"), 0)
          << out.str();
      EXPECT_TRUE(printed("TotalScore = " + std::to_string(c.score))) << out.str();
    }
  }
}

TEST_F(RoadRun, WaitingForTheWalkersPaysAndDrivingThroughThemFailsTheLessonOnce) {
  options.level = 14;
  options.mode = "lesson";
  // The autopilot waits for the cars' time at the crossing: the score line pays.
  ASSERT_EQ(run(std::string(kSide) + "scene 4\nautopilot\nwait 14\nprint TotalScore\n"), 0) << out.str();
  EXPECT_TRUE(printed("shown: Canvas/HUD/PopUps/SignalPlus")) << out.str();
  EXPECT_FALSE(printed("shown: Canvas/HUD/PopUps/SignalMinus")) << out.str();
  EXPECT_TRUE(printed("driving_level_clear_14")) << out.str();

  // Floored into the walkers' time: the score line costs and the walker hit fails the lesson, once.
  TearDown();
  SetUp();
  options.level = 14;
  options.mode = "lesson";
  ASSERT_EQ(run(std::string(kSide) + "scene 4\nwait 9.5\nkey tap E\nkey hold UpArrow\nwait 6\n"), 0) << out.str();
  EXPECT_TRUE(printed("shown: Canvas/HUD/PopUps/SignalMinus")) << out.str();
  const std::string log = out.str();
  const size_t fail = log.find("driving_level_fail_14");
  ASSERT_NE(fail, std::string::npos) << log;
  EXPECT_EQ(log.find("driving_level_fail_14", fail + 1), std::string::npos) << "one failure";
}

TEST_F(RoadRun, CoinsRaiseTheScoreAndItsHudText) {
  options.level = 23;  // a stop sign paid by the autopilot, and two coins on the way
  options.mode = "lesson";
  ASSERT_EQ(run(std::string(kSide) + "scene 5\nautopilot\nwait 14\nprint TotalScore\n"), 0) << out.str();
  EXPECT_TRUE(printed("TotalScore = 32")) << out.str();
  EXPECT_TRUE(printed("text Canvas/HUD/TotalXP: 32XP")) << out.str();
}

TEST_F(RoadRun, TheGuidePanelOpensWhileTheCarIsHeldAndTheSignPreviewShowsTheNextSign) {
  options.level = 13;
  options.mode = "lesson";
  ASSERT_EQ(run(std::string(kSide) + "scene 4\nautopilot\nwait 3\ncar\nwait 3\n"), 0) << out.str();
  const double opened = stampOf("shown: Canvas/SignPanel");
  const double closed = stampOf("hidden: Canvas/SignPanel");
  ASSERT_GT(opened, 0) << out.str();
  EXPECT_NEAR(closed - opened, 4, 0.05) << out.str();
  EXPECT_TRUE(printed("car: 0.")) << "held while the panel shows\n" << out.str();
  EXPECT_TRUE(printed("text Canvas/SignPanel/Sentence: this sign indicates car speed should not greater then 80"));

  TearDown();
  SetUp();
  options.level = 2;
  options.mode = "lesson";
  ASSERT_EQ(run(std::string(kSide) + "scene 2\nautopilot\nwait 1.5\nget Canvas/SignAheadLeft Image.sprite\n"), 0)
      << out.str();
  EXPECT_TRUE(printed("Image.sprite = sign_lesson02")) << out.str();
}

TEST_F(RoadRun, TheTrafficNeedsMoreMemoryThanTheLimit) {
  const std::string traffic = "Lessons/Lesson01/LeftHandTraffic/Traffic";
  for (const int mb : {2048, 3072}) {
    SCOPED_TRACE(mb);
    TearDown();
    SetUp();
    options.level = 1;
    options.mode = "lesson";
    options.overrides.push_back("memoryMB=" + std::to_string(mb));
    ASSERT_EQ(run(std::string(kSide) + "scene 2\nwait 1\nget " + traffic + " GameObject.active\n"), 0) << out.str();
    EXPECT_TRUE(printed("GameObject.active = " + std::string(mb > 2048 ? "true" : "false"))) << out.str();
  }
}

TEST_F(RoadRun, ThePedestrianLessonWonByTheAutopilotOpensTheNext) {
  options.level = 24;
  options.mode = "lesson";
  ASSERT_EQ(run(std::string(kSide) + "scene 6\nautopilot\nwait 14\n"), 0) << out.str();
  EXPECT_TRUE(printed("driving_level_clear_24")) << out.str();
  EXPECT_EQ(store()["level25"], "1");
}

}  // namespace
