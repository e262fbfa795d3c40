// The headless app end to end: scene 0 to scene 1, the script, the store.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "app/Session.h"
#include "tests/app/SessionFixture.h"

namespace fs = std::filesystem;

namespace {

class Session : public SessionTest {};

}  // namespace

TEST_F(Session, StartsAtSceneZeroLoadsSceneOneAndKeepsTheStore) {
  ASSERT_EQ(run("wait 1\nset int Money 500\nset string name a b\nwait 2\nprint Money\n"), 0) << out.str();
  const std::string s = out.str();
  const size_t first = s.find("scene loaded: 0 loading");
  const size_t second = s.find("scene loaded: 1 menu");
  ASSERT_NE(first, std::string::npos) << s;
  ASSERT_NE(second, std::string::npos) << s;
  EXPECT_LT(first, second);
  EXPECT_NE(s.find("[   2.017] scene loaded: 1 menu"), std::string::npos) << "after the loader's 2 s delay:\n" << s;
  EXPECT_NE(s.find("Money = 500"), std::string::npos);

  std::ostringstream prefs;
  ASSERT_EQ(app::printPrefs(options, prefs), 0);
  // Beside the script's keys, scene 0's start-up writes its two: the store check
  // clears the advert suppression and the advertising manager the reward report.
  EXPECT_EQ(prefs.str(), "Money = 500\nPServicesDB = 0\nRewardWacthed = 0\nname = \"a b\"\n");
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

// A damaged store does not lock the player out: it is kept beside a fresh
// store that holds every key still readable, and the session says so.
TEST_F(Session, DamagedStoreIsKeptBesideAndTheGameStartsWithWhatReads) {
  ASSERT_EQ(run("set int Money 750\nset string name Ann\nset int level 4\n"), 0) << out.str();
  const fs::path file = fs::path(options.dataDir) / "prefs.db";
  {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, "UPDATE prefs SET type = 7 WHERE key = 'level'", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
  }
  const auto size = fs::file_size(file);
  ASSERT_EQ(run("wait 1\nprint Money\n"), 0) << out.str();
  EXPECT_TRUE(printed("was damaged")) << out.str();
  EXPECT_TRUE(printed("notice: your saved game was damaged; ")) << out.str();
  EXPECT_TRUE(printed("Money = 750")) << out.str();
  int damaged = 0;
  for (const auto& f : fs::directory_iterator(options.dataDir)) {
    if (f.path().filename().string().rfind("prefs-damaged-", 0) != 0 || f.path().extension() != ".db") continue;
    ++damaged;
    EXPECT_EQ(fs::file_size(f.path()), size) << "the damaged store is kept as it was";
  }
  EXPECT_EQ(damaged, 1);
  const auto kept = store();
  EXPECT_EQ(kept.at("Money"), "750");
  EXPECT_EQ(kept.at("name"), "\"Ann\"");
  EXPECT_EQ(kept.count("level"), 0u);
}

TEST_F(Session, StoreThatIsNotAStoreIsKeptAndReplaced) {
  fs::create_directories(options.dataDir);
  const fs::path store = fs::path(options.dataDir) / "prefs.db";
  std::ofstream(store) << "this is not a database, but the player's coins may be in it";
  EXPECT_EQ(run("wait 1\n"), 0) << out.str();
  EXPECT_NE(out.str().find(store.string()), std::string::npos) << out.str();
  EXPECT_TRUE(printed("notice: your saved game was damaged; 0 values were recovered")) << out.str();
  bool kept = false;
  for (const auto& f : fs::directory_iterator(options.dataDir)) {
    if (f.path().filename().string().rfind("prefs-damaged-", 0) != 0) continue;
    std::ifstream in(f.path());
    kept = std::string(std::istreambuf_iterator<char>(in), {}) == "this is not a database, but the player's coins may be in it";
  }
  EXPECT_TRUE(kept);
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
