// The headless app end to end: scene 0 to scene 1, the script, the store.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cmath>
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
  // The 500 set by the script plus 600 that the menu adds on its first run. The final wait of 2 s
  // matters: it carries the session to 3 s, past the menu's loading at 2.017 s.
  EXPECT_EQ(keys["Money"], "1100");
  EXPECT_EQ(keys["PServicesDB"], "0");
  EXPECT_EQ(keys["RewardWacthed"], "0");
}

TEST_F(Session, ScriptErrorsAreReported) {
  // Status 1 covers both a line that cannot be parsed and a well-formed line that fails when it
  // runs, such as the tap on a missing object below; both of these errors name the script and the
  // line.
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
    // Type 7 spoils a single row while the file stays a valid SQLite database, so the other two
    // keys can still be recovered.
    ASSERT_EQ(sqlite3_exec(db, "UPDATE prefs SET type = 7 WHERE key = 'level'", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
  }
  // Taken after the edit, since it is the file in its damaged state that must be kept.
  const auto size = fs::file_size(file);
  // One second ends before the menu loads at about 2 s; its coins would otherwise raise Money
  // above 750.
  ASSERT_EQ(run("wait 1\nprint Money\n"), 0) << out.str();
  EXPECT_TRUE(printed("was damaged")) << out.str();
  EXPECT_TRUE(printed("notice: your saved game was damaged; ")) << out.str();
  EXPECT_TRUE(printed("Money = 750")) << out.str();
  int damaged = 0;
  for (const auto& f : fs::directory_iterator(options.dataDir)) {
    // rfind with position 0 tests for a prefix. The extension check keeps out SQLite's side files:
    // a name ending in .db-wal has the extension .db-wal, not .db.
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
  // The temporary stream closes at the end of the statement, so the text is on disk before the
  // session opens the file. An ofstream creates no folders, hence the call above.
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
  // The three car lines mark the phases: at rest, after 5 s of gas, and 1 s after 2.2 s of
  // braking. The gas is released before the brake is held, so the two do not act together.
  ASSERT_EQ(run("wait 0.5\ncar\nkey hold UpArrow\nwait 5\ncar\nkey release UpArrow\nkey hold DownArrow\nwait 2.2\n"
                "key release DownArrow\nwait 1\ncar\n"),
            0)
      << out.str();
  std::vector<double> speeds;
  std::istringstream lines(out.str());
  // The offset of 5 skips the label and its blank, and stod reads the number there and ignores
  // what follows it. A missing or extra line shows up in the count of three.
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
  // Scene and lesson are separate options: lesson 0 is started in scene 2 and lesson 7 in scene 3.
  // Free driving has no lesson, hence -1 and an event without a number.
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
  // From 23:59:58, a wait of 3 s gives 00:00:01 and carries the day, month and year over. Setting
  // the clock also prints it: the line for 08:00:00 comes from the setting command itself, as the
  // next bare clock follows 1 s later.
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
  // A known setting with a bad value ends with status 1, whereas an unknown name, tested below,
  // ends with 2.
  EXPECT_EQ(run("clock\n"), 1);
  EXPECT_TRUE(printed("--set localTime=soon: setting 'localTime'")) << out.str();
  options.overrides.clear();
  // The form is right but February has no 30th, so the check goes by the calendar. The bad
  // override has to be cleared first, or it would end the run before this command.
  EXPECT_EQ(run("clock 2026-02-30\n"), 1);
  EXPECT_TRUE(printed("script.txt:1: \"clock\" takes a local date and time")) << out.str();
}

TEST_F(Session, AnUnknownSettingIsRefusedWithTheKnownOnes) {
  // The two names differ only in case, so names are case-sensitive, and one bad name stops the run
  // although the setting before it is valid.
  options.overrides = {"memoryMB=2048", "memorymb=1024"};
  EXPECT_EQ(run("wait 1\n"), 2);
  EXPECT_TRUE(printed("error: --set memorymb=1024: unknown setting 'memorymb'; known settings: ")) << out.str();
  EXPECT_TRUE(printed("memoryMB, ")) << out.str();
  EXPECT_TRUE(printed("standIn.eventThread")) << out.str();
  EXPECT_FALSE(printed("scene loaded")) << "nothing ran on the wrong device";

  options.overrides = {"memoryMB=2048", "localTime=2026-12-18", "dataFolder=" + options.dataDir};
  EXPECT_EQ(run("wait 0.1\n"), 0) << out.str();
}

// Values no player could give reach nothing: each ends the run with an error
// that names it, before anything runs on it.
TEST_F(Session, OutOfRangeValuesFromTheCommandLineAndTheScriptAreRefused) {
  // Comparisons with NaN are false, so a check written as below 0 or above 1000000 would let it
  // through.
  options.seconds = std::nan("");
  options.script = "";
  out.str("");
  EXPECT_EQ(app::runSession(options, out), 2);
  EXPECT_TRUE(printed("error: --seconds must be a number from 0 to 1000000")) << out.str();
  options.seconds = 5;

  // On Linux a folder can be opened like a file and only reading from it fails, so without a check
  // of its own it could pass for an empty script.
  options.script = dir.string();
  out.str("");
  EXPECT_EQ(app::runSession(options, out), 1);
  EXPECT_TRUE(printed(dir.string() + ": cannot read the script: it is a folder")) << out.str();
  EXPECT_FALSE(printed("scene loaded")) << out.str();

  for (const char* latency : {"standIn.latency=1e300", "standIn.latency=-1e300", "standIn.latency=nan"}) {
    options.overrides = {"standIn.latencyUnit=seconds", latency};
    EXPECT_NE(run("wait 1\n"), 0) << latency;
    EXPECT_TRUE(printed("error: --set " + std::string(latency))) << out.str();
    EXPECT_FALSE(printed("scene loaded")) << out.str();
  }
  options.overrides.clear();

  // The wait takes the session past the menu's loading at about 2 s, so that the object exists.
  // 1e300 does not fit an int, and in C++ converting it would be undefined behaviour.
  EXPECT_EQ(run("wait 3\ncall Canvas/LevelSelection Levelselection.levelselected 1e300\n"), 1) << out.str();
  EXPECT_TRUE(printed("Levelselection.levelselected takes a number from -2.14748e+09 to 2.14748e+09")) << out.str();
  EXPECT_FALSE(printed("get static")) << out.str();
}

TEST_F(Session, ASceneThatFailsToBuildEndsTheRunWithTheError) {
  // A copy of the content whose menu scene names a missing object.
  const fs::path content = dir / "content";
  fs::copy(std::string(DS_SOURCE_DIR) + "/content", content, fs::copy_options::recursive);
  std::ifstream in(content / "scenes/scene1.json");
  std::stringstream text;
  text << in.rdbuf();
  in.close();
  std::string scene = text.str();
  const std::string marker = "\"objects\": [";
  const size_t at = scene.find(marker);
  ASSERT_NE(at, std::string::npos);
  // Inserted right after the opening bracket and ending in a comma, so the array stays valid JSON
  // in front of its existing entries and the failure comes from the target 424242, not from the
  // syntax.
  scene.insert(at + marker.size(),
               "\n    {\"id\": 9999, \"name\": \"Broken\", \"components\": [{\"type\": \"Button\", \"onClick\": "
               "[{\"target\": 424242, \"component\": \"Button\", \"method\": \"click\"}]}]},");
  std::ofstream(content / "scenes/scene1.json") << scene;
  options.contentDir = content.string();

  EXPECT_EQ(run("wait 5\nprint Money\n"), 1) << out.str();
  EXPECT_TRUE(printed("error: scene 1 failed to load: ")) << out.str();
  EXPECT_TRUE(printed("424242")) << out.str();
  EXPECT_FALSE(printed("Money")) << "the script stops at the failure:\n" << out.str();
  EXPECT_TRUE(printed("session ended in scene 0")) << out.str();
}

TEST_F(Session, TheAnalyticsCheckLinesLandOnTheSameFrameInEveryRun) {
  options.overrides = {"analytics.dependencyStatus=missing"};
  std::string first;
  // Repeated because an order that depends on thread timing could agree by luck in a single pair
  // of runs.
  for (int i = 0; i < 8; ++i) {
    ASSERT_EQ(run("frames 3\n"), 0) << out.str();
    // The lines with their time stamps: the frame each landed on.
    std::string lines;
    std::istringstream all(out.str());
    for (std::string line; std::getline(all, line);)
      if (line.find("Analytics:") != std::string::npos) lines += line + "\n";
    // Without this, runs that print no analytics lines at all would compare equal and pass.
    EXPECT_NE(lines.find("dependency status: "), std::string::npos) << out.str();
    if (i == 0) first = lines;
    EXPECT_EQ(lines, first) << "run " << i;
  }
}

TEST_F(Session, TheScriptReadsAndCallsWhatAPlayerSees) {
  options.scene = 2;
  options.level = 0;
  options.mode = "lesson";
  options.intro = true;
  ASSERT_EQ(run("frames 2\n"
                "get Canvas/HUD CanvasGroup.alpha\n"
                "get Canvas/HUD/TotalXP Text.text\n"
                "get \"Main Camera\" Camera.cullingMask\n"
                "get Cars/Car00/IntroCamera GameObject.active\n"
                "get static Levelselection.levelnum\n"
                "get static gamemanger.lernova\n"
                "call LessonManager gamemanger.setfunc pause\n"
                "get Canvas/PausePanel/PauseLessonNumber Text.text\n"
                "call LessonManager gamemanger.setfunc resume\n"
                "wait until Cars/Car00/IntroCamera inactive 10\n"),
            0)
      << out.str();
  // The line break ends the match, so an alpha of 0.5 cannot pass for 0.
  EXPECT_TRUE(printed("get Canvas/HUD CanvasGroup.alpha = 0\n")) << out.str();
  EXPECT_TRUE(printed("get Canvas/HUD/TotalXP Text.text = 0XP")) << out.str();
  // -1 has all 32 bits set, so the camera draws every layer.
  EXPECT_TRUE(printed("get Main Camera Camera.cullingMask = -1")) << out.str();
  EXPECT_TRUE(printed("get Cars/Car00/IntroCamera GameObject.active = true")) << out.str();
  EXPECT_TRUE(printed("get static Levelselection.levelnum = 0")) << out.str();
  EXPECT_TRUE(printed("get static gamemanger.lernova = true")) << out.str();
  EXPECT_TRUE(printed("call LessonManager gamemanger.setfunc pause")) << out.str();
  EXPECT_TRUE(printed("get Canvas/PausePanel/PauseLessonNumber Text.text = 0")) << out.str();
  // The two frames before the wait have used about 0.03 s of the 5 s, leaving about 4.97; matching
  // only the first decimal allows for the frame length.
  EXPECT_TRUE(printed("wait until Cars/Car00/IntroCamera inactive: after 4.9")) << "the intro ends 5 s in:\n" << out.str();

  // Mistakes name what can be read or called, and fail the run.
  const struct {
    const char* line;
    const char* message;
  } bad[] = {
      {"get Canvas/HUD Text.text\n", "Canvas/HUD has no Text"},
      {"get Canvas/HUD CanvasGroup.colour\n", "CanvasGroup has no readable field \"colour\"; readable: enabled, alpha"},
      {"get static gamemanger.nothing\n", "no static \"gamemanger.nothing\"; known: "},
      {"call LessonManager gamemanger.fly\n", "gamemanger has no method \"fly\"; methods: "},
      {"call LessonManager gamemanger.setfunc\n", "gamemanger.setfunc takes a text"},
      {"call LessonManager gamemanger.hideman now\n", "gamemanger.hideman takes no argument, found \"now\""},
      {"wait until Cars/Car00/IntroCamera inactive 0.5\n", "IntroCamera not inactive after 0.5"},
  };
  for (const auto& c : bad) {
    EXPECT_EQ(run(std::string("frames 1\n") + c.line), 1) << c.line << out.str();
    EXPECT_TRUE(printed(c.message)) << out.str();
  }

  // The advertising stand-in's journal, from the start-up scene's manager on.
  options.scene = 0;
  ASSERT_EQ(run("wait 1\nads\n"), 0) << out.str();
  EXPECT_TRUE(printed("ads: frame 1 call initialize")) << out.str();
}

TEST_F(Session, TheAutopilotTakesItsRoutesFromTheGivenFile) {
  const std::string routes = (dir / "routes.json").string();
  // Both sides of the road get a route of a single point, so the count of 1 printed below shows
  // that the file was read.
  std::ofstream(routes) << "{ \"lessons\": [ {\"lesson\": 0, \"left\": [{\"at\": [0, 10], \"stop\": 1}], "
                           "\"right\": [{\"at\": [0, 10], \"stop\": 1}]} ] }\n";
  options.routes = routes;
  options.scene = 2;
  options.level = 0;
  options.mode = "lesson";
  // The side of the road is set before scene 2 is loaded again, so the scene the autopilot drives
  // in starts with it.
  ASSERT_EQ(run("set int pakistani_style 1\nscene 2\nautopilot\n"), 0) << out.str();
  EXPECT_TRUE(printed("autopilot: lesson 0, left-hand traffic, 1 points")) << out.str();
}
