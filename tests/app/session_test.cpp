// The headless app end to end: scene 0 to scene 1, the script, the store.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/Session.h"
#include "tests/app/SessionFixture.h"

namespace fs = std::filesystem;

namespace {

class Session : public SessionTest {};

}  // namespace

TEST_F(Session, StartsAtSceneZeroLoadsSceneOneAndKeepsTheStore) {
  ASSERT_EQ(run("wait 1\nset int Money 500\nset string name a b\nprint Money\nwait 2\n"), 0) << out.str();
  const std::string s = out.str();
  const size_t first = s.find("scene loaded: 0 loading");
  const size_t second = s.find("scene loaded: 1 menu");
  ASSERT_NE(first, std::string::npos) << s;
  ASSERT_NE(second, std::string::npos) << s;
  EXPECT_LT(first, second);
  EXPECT_NE(s.find("[   2.017] scene loaded: 1 menu"), std::string::npos) << "after the loader's 2 s delay:\n" << s;
  EXPECT_NE(s.find("Money = 500"), std::string::npos);

  // The script's keys are kept. Scene 0's start-up writes its two (the store
  // check clears the advert suppression, the advertising manager the reward
  // report); the menu's first run adds the starting coins and day 1's reward.
  auto keys = store();
  EXPECT_EQ(keys["name"], "\"a b\"");
  EXPECT_EQ(keys["Money"], "1100");
  EXPECT_EQ(keys["PServicesDB"], "0");
  EXPECT_EQ(keys["RewardWacthed"], "0");
}

TEST_F(Session, ScriptErrorsAreReported) {
  EXPECT_EQ(run("wait 1\nfly away\n"), 1);
  EXPECT_NE(out.str().find("script.txt:2: unknown command \"fly\""), std::string::npos) << out.str();
  EXPECT_EQ(run("tap Canvas/Nowhere\n"), 1);
  EXPECT_NE(out.str().find("script.txt:1: no object Canvas/Nowhere"), std::string::npos) << out.str();
  EXPECT_EQ(run("release Canvas/Title\n"), 1);
  EXPECT_NE(out.str().find("Canvas/Title is not pressed"), std::string::npos) << out.str();
}

TEST_F(Session, TapReportsWhetherTheControlTookIt) {
  ASSERT_EQ(run("tap Canvas/LoadingText\n"), 0) << out.str();
  EXPECT_NE(out.str().find("tap Canvas/LoadingText: not clickable"), std::string::npos) << out.str();
}

TEST_F(Session, CorruptStoreIsReportedAndKept) {
  fs::create_directories(options.dataDir);
  const fs::path store = fs::path(options.dataDir) / "prefs.db";
  std::ofstream(store) << "this is not a database, but the player's coins may be in it";
  const auto size = fs::file_size(store);
  EXPECT_EQ(run("wait 1\n"), 2);
  EXPECT_NE(out.str().find(store.string()), std::string::npos) << out.str();
  std::ostringstream prefs;
  EXPECT_EQ(app::printPrefs(options, prefs), 2);
  EXPECT_EQ(fs::file_size(store), size) << "the store is kept as it was";
}

TEST_F(Session, ScriptDrivesTheCarAndPrintsItsSpeed) {
  options.scene = 100;  // the test track
  ASSERT_EQ(run("wait 0.5\ncar\nkey hold UpArrow\nwait 5\ncar\nkey release UpArrow\nkey hold DownArrow\nwait 2.2\n"
                "key release DownArrow\nwait 1\ncar\n"),
            0)
      << out.str();
  std::vector<double> speeds;
  std::istringstream lines(out.str());
  for (std::string line; std::getline(lines, line);)
    if (auto at = line.find("car: "); at != std::string::npos) speeds.push_back(std::stod(line.substr(at + 5)));
  ASSERT_EQ(speeds.size(), 3u) << out.str();
  EXPECT_EQ(speeds[0], 0.0);
  EXPECT_GT(speeds[1], 20.0) << "five seconds of gas";
  EXPECT_LT(speeds[1], 80.0);
  EXPECT_LT(speeds[2], 0.5) << "the brake stops it";
}

TEST_F(Session, StartsALessonOrFreeDrivingDirectly) {
  struct Case {
    int scene, level;
    const char* mode;
    const char* event;
  };
  const Case cases[] = {{2, 0, "lesson", "driving_level_start_0"},
                        {3, 7, "lesson", "driving_level_start_7"},
                        {2, -1, "free", "free_mode_start"}};
  for (const Case& c : cases) {
    options.scene = c.scene;
    options.level = c.level;
    options.mode = c.mode;
    ASSERT_EQ(run("wait 1\n"), 0) << out.str();
    EXPECT_NE(out.str().find(std::string("Analytics: ") + c.event), std::string::npos) << out.str();
    EXPECT_EQ(out.str().find("error"), std::string::npos) << out.str();
  }
}

TEST_F(Session, TheWallClockIsSetFromTheCommandLineOrTheScriptAndRunsWithTheSession) {
  options.clock = "2026-12-31 23:59:58";
  ASSERT_EQ(run("clock\nwait 3\nclock\nclock 2027-03-01 08:00:00\nwait 1\nclock\n"), 0) << out.str();
  EXPECT_TRUE(printed("clock: 2026-12-31 23:59:58")) << out.str();
  EXPECT_TRUE(printed("clock: 2027-01-01 00:00:01")) << out.str();
  EXPECT_TRUE(printed("clock: 2027-03-01 08:00:00")) << out.str();
  EXPECT_TRUE(printed("clock: 2027-03-01 08:00:01")) << out.str();

  options.clock.clear();
  options.overrides = {"localTime=2026-06-01"};
  ASSERT_EQ(run("clock\n"), 0) << out.str();
  EXPECT_TRUE(printed("clock: 2026-06-01 00:00:00")) << out.str();

  options.overrides = {"localTime=soon"};
  EXPECT_EQ(run("clock\n"), 1);
  EXPECT_TRUE(printed("--set localTime=soon: setting 'localTime'")) << out.str();
  options.overrides.clear();
  EXPECT_EQ(run("clock 2026-02-30\n"), 1);
  EXPECT_TRUE(printed("script.txt:1: \"clock\" takes a local date and time")) << out.str();
}
