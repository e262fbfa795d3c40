// Lessons played end to end in the headless app, from a fresh data folder:
// won with the autopilot, failed on a kerb, advanced, restarted, paused, and
// free driving's seeded start.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <vector>

#include "tests/app/SessionFixture.h"

namespace {

// What the menu would have chosen: left-hand traffic, the side chooser done.
constexpr const char* kSetUp =
    "set int pakistani_style 1\n"
    "set int chooseside 1\n";

// Fixture for sessions that start straight in a lesson. A test adjusts options, runs a script,
// then reads the printed text in out and the saved keys. SetUp supplies lesson 0, so another level
// or mode has to be set after it. Saved keys last through a test, which lets a second run build on
// the first.
class LessonRun : public SessionTest {
 protected:
  void SetUp() override {
    SessionTest::SetUp();
    options.level = 0;
    options.mode = "lesson";
  }

  // Gives the event names in file order, one JSON object per line. A missing file gives an empty
  // list, while a malformed line or an object without "event" makes the parser throw, which fails
  // the test.
  std::vector<std::string> analytics() const {
    std::vector<std::string> events;
    std::ifstream in(dir / "data" / "analytics.jsonl");
    for (std::string line; std::getline(in, line);) events.push_back(nlohmann::json::parse(line).at("event"));
    return events;
  }

  // The position an `object` line printed for `path`.
  std::vector<double> positionOf(const std::string& path) const {
    // The colon after the path keeps Cars/Car00 from matching a line about Cars/Car00/IntroCamera,
    // and "active at (" passes over a line that reports the object in another state.
    const std::string head = "object " + path + ": active at (";
    const size_t at = out.str().find(head);
    // An empty result means that no such line was printed, so a caller checks for three elements
    // before indexing.
    if (at == std::string::npos) return {};
    std::istringstream in(out.str().substr(at + head.size()));
    double x, y, z;
    // Swallows the separators. Since >> skips blanks, "1.5, 0, -3" and "1.5,0,-3" both give 1.5, 0
    // and -3.
    char comma;
    in >> x >> comma >> y >> comma >> z;
    return {x, y, z};
  }
};

TEST_F(LessonRun, LessonZeroWonWithTheAutopilotPaysAndOpensTheNextLesson) {
  const std::string win = std::string(kSetUp) +
                          "set int Money 100\n"
                          "scene 2\n"
                          "set int TotalScore 30\n"
                          "autopilot\n"
                          "wait 20\n";
  ASSERT_EQ(run(win), 0) << out.str();
  const double cleared = stampOf("Analytics: driving_level_clear_0");
  // 500, the 30 points written before the drive and 30 for the right indicator at the turn.
  const double paid = stampOf("text Canvas/LessonComplete/Body/Reward: Reward=560");
  // The gap measured below means something only when both lines were printed, so both stamps are
  // required first.
  ASSERT_GT(cleared, 0) << out.str();
  ASSERT_GT(paid, 0) << out.str();
  EXPECT_NEAR(paid - cleared, 0.2, 0.02) << "the payout comes a fifth of a second after the win";
  EXPECT_EQ(stampOf("shown: Canvas/LessonComplete"), paid) << "the result panel comes with the payout";

  auto keys = store();
  EXPECT_EQ(keys["level1"], "1");
  EXPECT_EQ(keys["level"], "1");
  EXPECT_EQ(keys["level_tutorial"], "1");
  EXPECT_EQ(keys["Reward"], "560");
  // The 100 coins set at the start plus the reward of 560.
  EXPECT_EQ(keys["Money"], "660");
  EXPECT_EQ(analytics(), (std::vector<std::string>{"driving_level_start_0", "driving_level_clear_0"}));

  // Won again: paid again, but the progression keys stay as they were.
  ASSERT_EQ(run("scene 2\nautopilot\nwait 20\n"), 0) << out.str();
  // This script writes no points, so 500 plus 30 for the indicator makes 530. The points set in
  // the first run must not carry over.
  EXPECT_TRUE(printed("Reward=530")) << out.str();
  keys = store();
  EXPECT_EQ(keys["level1"], "1");
  EXPECT_EQ(keys["level"], "1");
  EXPECT_EQ(keys["level_tutorial"], "1");
  // Winning lesson 0 again must not open a lesson beyond the next one.
  EXPECT_EQ(keys.count("level2"), 0u);
  // 660 from the first win plus 530.
  EXPECT_EQ(keys["Money"], "1190");
}

// Steers off the road under power instead of using the autopilot, then checks the chain that
// follows: the vibration, the fail event 0.5 s later and the panel 0.2 s after that, about 0.7 s
// from the hit.
TEST_F(LessonRun, DrivingIntoAKerbFailsTheLessonAndPaysTheScore) {
  const std::string crash = std::string(kSetUp) +
                            "set int Money 100\n"
                            "scene 2\n"
                            "set int TotalScore 40\n"
                            "key tap E\n"
                            "key hold UpArrow\n"
                            "key hold RightArrow\n"
                            "wait 8\n";
  ASSERT_EQ(run(crash), 0) << out.str();
  const double hit = stampOf("vibrate");
  const double failed = stampOf("Analytics: driving_level_fail_0");
  ASSERT_GT(hit, 0) << out.str();
  ASSERT_GT(failed, 0) << out.str();
  EXPECT_NEAR(failed - hit, 0.5, 0.02) << "the lesson fails half a second after the kerb";
  EXPECT_NEAR(stampOf("shown: Canvas/LessonFailed") - failed, 0.2, 0.02) << "the failure panel follows";
  auto keys = store();
  // 100 coins plus the 40 points. The 500 for a win must not be in it.
  EXPECT_EQ(keys["Money"], "140");
  EXPECT_EQ(keys.count("level1"), 0u);
  EXPECT_EQ(analytics(), (std::vector<std::string>{"driving_level_start_0", "driving_level_fail_0"}));
}

// Lessons sit six to a scene, starting at scene 2: lesson 5 gives 5 / 6 + 2 = 2 and lesson 6 gives
// 6 / 6 + 2 = 3. Next therefore has to change the scene as well as the lesson, which a step inside
// one scene would not show.
TEST_F(LessonRun, NextFromLessonFiveLoadsLessonSixInSceneThree) {
  options.level = 5;
  const std::string next = std::string(kSetUp) +
                           "set int level6 1\n"
                           "scene 2\n"
                           "autopilot\n"
                           "wait 38\n"  // the guide's one-way street camera holds the car 5 s
                           "tap Canvas/LessonComplete/Body/Next\n"
                           "wait 1\n";
  ASSERT_EQ(run(next), 0) << out.str();
  const double won = stampOf("Analytics: driving_level_clear_5");
  const double loaded = stampOf("scene loaded: 3 scene3");
  ASSERT_GT(won, 0) << out.str();
  // Compared with the win and not with zero: the load, the start event and the new objective must
  // follow lesson 5, not merely appear.
  EXPECT_GT(loaded, won) << out.str();
  EXPECT_GT(stampOf("Analytics: driving_level_start_6"), won);
  EXPECT_GT(stampOf("text Canvas/HUD/Objective: Get Ready for the test Red P-1"), won);
  EXPECT_TRUE(printed("session ended in scene 3"));
}

// Prints the intro camera once in the first attempt and once after Retry, and compares the state
// of its Camerarotation component. The crash in between is what brings up the panel that holds the
// Retry button.
TEST_F(LessonRun, RetryReloadsTheLessonWithoutTheIntro) {
  options.intro = true;  // the garage changed the car's look: the intro orbit plays at once
  const std::string retry = std::string(kSetUp) +
                            "scene 2\n"
                            "wait 1\n"
                            "object Cars/Car00/IntroCamera\n"
                            "key tap E\n"
                            "key hold UpArrow\n"
                            "key hold RightArrow\n"
                            "wait 8\n"
                            "key release UpArrow\n"
                            "key release RightArrow\n"
                            "tap Canvas/LessonFailed/Retry\n"
                            "wait 1\n"
                            "object Cars/Car00/IntroCamera\n";
  ASSERT_EQ(run(retry), 0) << out.str();
  const std::string s = out.str();
  const size_t first = s.find("object Cars/Car00/IntroCamera:");
  // If first is npos, first + 1 wraps to 0 and this search fails as well, so the one assertion on
  // second covers both lines.
  const size_t second = s.find("object Cars/Car00/IntroCamera:", first + 1);
  ASSERT_NE(second, std::string::npos) << s;
  // Cuts out the single line, so that text from later lines cannot decide the checks below.
  const std::string before = s.substr(first, s.find('\n', first) - first);
  const std::string after = s.substr(second, s.find('\n', second) - second);
  // Both checks are needed: the name alone also matches the disabled form, and the absence of that
  // form alone would pass if the component were not listed.
  EXPECT_NE(before.find("Camerarotation"), std::string::npos) << before;
  EXPECT_EQ(before.find("Camerarotation (disabled)"), std::string::npos) << "the intro orbits from the first frame";
  EXPECT_NE(after.find("Camerarotation (disabled)"), std::string::npos) << "no intro after the restart: " << after;
  EXPECT_GT(stampOf("Analytics: driving_level_restart_0"), stampOf("Analytics: driving_level_fail_0"));
}

// The first camera line comes 7 s into the drive but 1 s into game time. If the pause did not hold
// the clock, the hand-over, due between 4.5 and 5.5 s, would already show there. After Resume, 1 +
// 3.5 = 4.5 s is still too early and one more second is enough.
TEST_F(LessonRun, PauseHoldsTheCarAndTheHandOver) {
  const std::string pause = std::string(kSetUp) +
                            "scene 2\n"
                            "autopilot\n"
                            "wait 1\n"
                            "tap Canvas/HUD/PauseButton\n"
                            "object Cars/Car00\n"
                            "wait 6\n"
                            "object Cars/Car00\n"
                            "object Cars/Car00/IntroCamera\n"
                            "tap Canvas/PausePanel/Resume\n"
                            "wait 3.5\n"
                            "object Cars/Car00/IntroCamera\n"
                            "wait 1\n"
                            "object Cars/Car00/IntroCamera\n";
  ASSERT_EQ(run(pause), 0) << out.str();
  EXPECT_TRUE(printed("text Canvas/PausePanel/PauseObjective: Start Engine, Put Seatbelt , Right Indicator")) << out.str();
  EXPECT_FALSE(printed("tap Canvas/PausePanel/Resume: not clickable")) << out.str();
  EXPECT_GT(stampOf("hidden: Canvas/PausePanel"), stampOf("shown: Canvas/PausePanel")) << out.str();
  EXPECT_GT(stampOf("shown: Canvas/PausePanel"), 0);

  std::vector<std::string> car, camera;
  std::istringstream lines(out.str());
  for (std::string line; std::getline(lines, line);) {
    // The colon keeps the camera's lines out. Comparing from " at " onwards drops what stands
    // before it, so a differing time stamp cannot make equal positions look different.
    if (line.find("object Cars/Car00:") != std::string::npos) car.push_back(line.substr(line.find(" at ")));
    if (line.find("object Cars/Car00/IntroCamera:") != std::string::npos) camera.push_back(line);
  }
  ASSERT_EQ(car.size(), 2u);
  EXPECT_EQ(car[0], car[1]) << "paused: the car does not move";
  ASSERT_EQ(camera.size(), 3u);
  EXPECT_NE(camera[0].find("Camerarotation (disabled)"), std::string::npos) << "1 s of game time in";
  EXPECT_NE(camera[1].find("Camerarotation (disabled)"), std::string::npos) << "4.5 s of game time in";
  EXPECT_EQ(camera[2].find("Camerarotation (disabled)"), std::string::npos) << "5.5 s of game time in: " << camera[2];
}

// Takes the allowed places from the scene file, so that moving a spawn point in the content needs
// no change here.
TEST_F(LessonRun, FreeDrivingStartsAtASeededSpawnPoint) {
  options.level = -1;
  options.mode = "free";
  // The spawn points free driving draws from: entries 1..9 of the left-hand list.
  std::ifstream in(std::string(DS_SOURCE_DIR) + "/content/scenes/scene2.json");
  const nlohmann::json scene = nlohmann::json::parse(in);
  std::map<int, std::string> nameOf;
  std::vector<int> list;
  // This pass has to finish before positions are looked up, because the LessonManager may come
  // after the spawn points it refers to.
  for (const auto& o : scene["objects"]) {
    nameOf[o["id"]] = o["name"];
    if (o["name"] == "LessonManager")
      for (const auto& r : o["components"][0]["spawnpositons"]) list.push_back(r["ref"]);
  }
  std::map<std::string, std::vector<double>> spawns;
  for (const auto& o : scene["objects"])
    for (int k = 1; k <= 9; ++k)
      if (o["id"] == list.at(k)) spawns[o["name"]] = {o["position"][0], o["position"][1], o["position"][2]};
  ASSERT_EQ(spawns.size(), 9u);
  // A draw of 0 keeps the car where the scene places it.
  for (const auto& o : scene["objects"])
    if (o["name"] == "Car00") spawns["the scene's place"] = {o["position"][0], o["position"][1], o["position"][2]};
  ASSERT_EQ(spawns.size(), 10u);

  // Runs one session with the seed and returns the name of the place where the car stands, or an
  // empty string if none matches. It uses EXPECT because the ASSERT macros need a function that
  // returns void.
  auto draw = [&](std::uint32_t seed) {
    options.seed = seed;
    EXPECT_EQ(run(std::string(kSetUp) + "scene 2\nwait 0.1\nobject Cars/Car00\n"), 0) << out.str();
    EXPECT_TRUE(printed("Analytics: free_mode_start")) << out.str();
    // Compared by x and z within 0.5, with the height left out. If the line is missing the vector
    // is empty, no place matches, and the check on which reports it.
    const std::vector<double> at = positionOf("Cars/Car00");
    std::string which;
    if (at.size() == 3)
      for (const auto& [name, p] : spawns)
        if (std::hypot(at[0] - p[0], at[2] - p[2]) < 0.5) which = name;
    EXPECT_FALSE(which.empty()) << "seed " << seed << ": the car is not at a free spawn point or its scene place:\n" << out.str();
    return which;
  };
  std::set<std::string> drawn;
  for (std::uint32_t seed = 1; seed <= 5; ++seed) drawn.insert(draw(seed));
  EXPECT_EQ(draw(3), draw(3)) << "the same seed draws the same spawn";
  EXPECT_GT(drawn.size(), 1u) << "the draw follows the seed";
}

}  // namespace

namespace {

// Every lesson's route, for the side it is driven on, ends in a win: the
// routes, the zones on them and the goal zones agree. Both sides where their
// headings differ.
TEST_F(LessonRun, TheAutopilotWinsEveryLesson) {
  // Both sides where their roads differ: other headings, or a turn taken from
  // the other lane (a roundabout the other way round).
  const std::set<int> bothSides = {0, 4, 5, 7, 8, 9, 10, 11, 16, 19, 21};
  // 30 left-hand runs plus a right-hand one for the 11 lessons in bothSides, 41 sessions in all.
  std::vector<std::pair<int, bool>> runs;
  for (int lesson = 0; lesson < 30; ++lesson) {
    runs.push_back({lesson, false});
    if (bothSides.count(lesson)) runs.push_back({lesson, true});
  }
  for (const auto& [lesson, rightHand] : runs) {
    SCOPED_TRACE("lesson " + std::to_string(lesson) + (rightHand ? ", right-hand traffic" : ""));
    // gtest calls SetUp and TearDown once per test, so the loop resets the fixture by hand. This
    // TearDown closes the previous SetUp, and gtest's own closes the last. The level must be set
    // afterwards, since SetUp puts it back to 0.
    TearDown();
    SetUp();
    options.level = lesson;
    const std::string side = rightHand ? "set int american_style 1\n" : "set int pakistani_style 1\n";
    // Long enough for the route: the give-way approach is long, a signal may hold the car, the turns are
    // taken slowly, the roundabouts and the ways round are long, and the lesson guide holds the car while a
    // panel or a demo camera explains a sign (a crossing's walkers too).
    const std::set<int> turning = {0, 7, 9, 10}, longWay = {4, 5, 8, 16, 19};
    // Extra seconds by lesson; a lesson that is not listed gets none.
    const std::map<int, int> guide = {{1, 8},  {2, 4},  {3, 4},  {4, 8},  {5, 6},  {7, 8},  {8, 3},
                                      {9, 8},  {10, 8}, {11, 6}, {12, 4}, {14, 4}, {15, 4}, {16, 10},
                                      {18, 4}, {19, 6}, {20, 4}, {21, 8}, {22, 5}, {23, 4}, {24, 10}, {25, 3}};
    // The first base that matches wins, then the guide's time is added: lesson 4 gets 40 + 8 = 48,
    // lesson 9 gets 24 + 8 = 32, lesson 28 gets 18 and lesson 13 gets 14. at() throws for an
    // unlisted lesson, hence the count before it.
    const int seconds = (longWay.count(lesson)          ? 40
                         : turning.count(lesson)        ? 24
                         : lesson == 1 || lesson == 4   ? 24
                         : lesson == 3 || lesson >= 27  ? 18
                                                        : 14) +
                        (guide.count(lesson) ? guide.at(lesson) : 0);
    // Integer division picks the scene: lesson 5 gives 2 and lesson 29 gives 4 + 2 = 6. A failure
    // here ends the whole test, while the EXPECTs below let the remaining lessons run.
    ASSERT_EQ(run(side + "set int chooseside 1\nscene " + std::to_string(lesson / 6 + 2) + "\nautopilot\nwait " +
                  std::to_string(seconds) + "\n"),
              0)
        << out.str();
    EXPECT_TRUE(printed("Analytics: driving_level_clear_" + std::to_string(lesson))) << out.str();
    // No lesson number in the text, so a fail event of any lesson counts.
    EXPECT_FALSE(printed("driving_level_fail_")) << out.str();
  }
}

}  // namespace
