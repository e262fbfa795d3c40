// The road world in headless lesson runs from a fresh data folder: the speed
// limits judged by the dashboard's speed in either unit, the crossing and its
// walkers, coins, the lesson guide, the sign preview, the traffic groups and
// the device's memory, and a won pedestrian lesson's unlock key.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <vector>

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
    double kmh;  // lesson 15: a 50 zone, paid for a shown speed of 35 to 50, charged above 59 (after the guide's panel)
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
      ASSERT_EQ(run(std::string(kSide) + "scene 4\nwait until Canvas/SignPanel active 2\nwait until Canvas/SignPanel inactive 6\n" + units + holdSpeed(c.kmh, 3) + "print TotalScore\n"), 0)
          << out.str();
      EXPECT_TRUE(printed("TotalScore = " + std::to_string(c.score))) << out.str();
    }
  }
}

TEST_F(RoadRun, WaitingForTheWalkersPaysAndDrivingThroughThemFailsTheLessonOnce) {
  options.level = 14;
  options.mode = "lesson";
  // The autopilot waits for the cars' time at the crossing: the score line pays.
  ASSERT_EQ(run(std::string(kSide) + "scene 4\nautopilot\nwait 18\nprint TotalScore\n"), 0) << out.str();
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

// A pose printed by the script's `object` command.
struct Pose {
  double t = 0, x = 0, z = 0, heading = 0;
};

bool poseOf(const std::string& line, const std::string& path, Pose& p) {
  const size_t at = line.find("object " + path + ": active at (");
  if (at == std::string::npos || line.size() < 10) return false;
  p.t = std::stod(line.substr(1, 9));
  double y = 0;
  return std::sscanf(line.c_str() + at + path.size() + 20, "%lf, %lf, %lf), heading %lf", &p.x, &y, &p.z, &p.heading) == 4;
}

// Every pose of the object at `path` that the log printed, in order.
std::vector<Pose> posesOf(const std::string& log, const std::string& path) {
  std::vector<Pose> poses;
  std::istringstream lines(log);
  Pose p;
  for (std::string line; std::getline(lines, line);)
    if (poseOf(line, path, p)) poses.push_back(p);
  return poses;
}

TEST_F(RoadRun, TrafficCarsHoldAtTheRedPhaseAndGoOnGreen) {
  options.level = 3;  // red for the first 8 s, then green, red again from 16 s to 24 s, then green
  options.mode = "lesson";
  const std::string side = "Lessons/Lesson03/LeftHandTraffic/";
  const std::vector<std::string> cars = {side + "Traffic/TrafficCar0", side + "Traffic/TrafficCar1",
                                         side + "Traffic/TrafficCar2"};
  // 40 s: red from 0, 16 and 32 s, so that a car at its set speed comes round to the line at red.
  constexpr int kSamples = 160;
  std::string script = std::string(kSide) + "scene 2\nobject " + side + "StopLineMarker\n";
  for (int k = 0; k < kSamples; ++k) {
    script += "wait 0.25\nget " + side + "RedPhase GameObject.activeSelf\n";
    for (const std::string& car : cars) script += "object " + car + "\n";
  }
  ASSERT_EQ(run(script), 0) << out.str();

  Pose line;
  bool lineFound = false;
  std::map<std::string, std::vector<Pose>> poses;
  std::map<double, bool> red;  // the red phase object's state at each sample
  std::istringstream lines(out.str());
  for (std::string l; std::getline(lines, l);) {
    Pose p;
    if (poseOf(l, side + "StopLineMarker", p)) lineFound = poseOf(l, side + "StopLineMarker", line);
    for (const std::string& car : cars)
      if (poseOf(l, car, p)) poses[car].push_back(p);
    if (l.find("get " + side + "RedPhase GameObject.activeSelf = ") != std::string::npos)
      red[std::stod(l.substr(1, 9))] = l.find("= true") != std::string::npos;
  }
  ASSERT_TRUE(lineFound) << out.str();
  const double pi = std::acos(-1.0);
  const double fx = std::sin(line.heading * pi / 180), fz = std::cos(line.heading * pi / 180);
  auto ahead = [&](const Pose& p) { return (line.x - p.x) * fx + (line.z - p.z) * fz; };  // metres short of the line
  auto ownLane = [&](const Pose& p) { return std::fabs(std::remainder(p.heading - line.heading, 360.0)) < 1; };

  int held = 0;
  for (const std::string& car : cars) {
    SCOPED_TRACE(car);
    const std::vector<Pose>& v = poses[car];
    ASSERT_EQ(v.size(), static_cast<size_t>(kSamples)) << out.str();
    bool crawled = false;
    for (size_t k = 1; k < v.size(); ++k) {
      if (!ownLane(v[k - 1]) || !ownLane(v[k])) continue;
      const double speed = std::hypot(v[k].x - v[k - 1].x, v[k].z - v[k - 1].z) / (v[k].t - v[k - 1].t);
      const bool isRed = red.lower_bound(v[k].t - 0.01)->second;
      // Near the line while red: at a crawl, up to its stop mark.
      if (isRed && ahead(v[k]) > 0 && ahead(v[k]) < 8 && speed < 2) crawled = true;
      const bool crossed = ahead(v[k - 1]) > 0 && ahead(v[k]) <= 0;
      if (crossed) {
        EXPECT_FALSE(isRed) << "over the stop line at red, " << v[k].t << " s";
      }
      if (crossed && crawled) ++held;
    }
  }
  EXPECT_GE(held, 1) << "a car waits at red and goes on green\n" << out.str();
}

TEST_F(RoadRun, TrafficCarsKeepToTheirSetSpeedWhenTheyPassThePlayersCar) {
  options.level = 3;  // content/lessons/roadusers.json sets this lesson's traffic at 9 m/s
  options.mode = "lesson";
  constexpr double kSet = 9;
  const std::string side = "Lessons/Lesson03/LeftHandTraffic/Traffic/";
  const std::vector<std::string> cars = {side + "TrafficCar0", side + "TrafficCar1", side + "TrafficCar2"};
  std::string script = std::string(kSide) + "scene 2\n";
  for (int k = 0; k < 70; ++k) {  // 35 s: each car passes the standing player's car at least once
    script += "wait 0.5\n";
    for (const std::string& car : cars) script += "object " + car + "\n";
  }
  ASSERT_EQ(run(script), 0) << out.str();
  for (const std::string& car : cars) {
    SCOPED_TRACE(car);
    const std::vector<Pose> v = posesOf(out.str(), car);
    ASSERT_EQ(v.size(), 70u) << out.str();
    double fastest = 0;
    for (size_t k = 1; k < v.size(); ++k)
      fastest = std::max(fastest, std::hypot(v[k].x - v[k - 1].x, v[k].z - v[k - 1].z) / (v[k].t - v[k - 1].t));
    EXPECT_LT(fastest, kSet + 0.1) << out.str();
    EXPECT_GT(fastest, kSet - 0.1) << "it does reach its speed";
  }
}

// What `get PATH Type.field` printed, by "PATH Type.field": (time stamp, value) in order.
std::map<std::string, std::vector<std::pair<double, std::string>>> readings(const std::string& log) {
  std::map<std::string, std::vector<std::pair<double, std::string>>> r;
  std::istringstream lines(log);
  for (std::string l; std::getline(lines, l);) {
    const size_t get = l.find("] get ");
    const size_t eq = l.find(" = ");
    if (get == std::string::npos || eq == std::string::npos || l[0] != '[') continue;
    r[l.substr(get + 6, eq - get - 6)].push_back({std::stod(l.substr(1, 9)), l.substr(eq + 3)});
  }
  return r;
}

// The value read last at or before `t`.
std::string at(const std::vector<std::pair<double, std::string>>& v, double t) {
  std::string last;
  for (const auto& [when, value] : v)
    if (when <= t + 1e-3) last = value;
  return last;
}

std::string sampled(const std::vector<std::string>& gets, int samples, double every) {
  std::string s;
  for (int k = 0; k < samples; ++k) {
    s += "wait " + std::to_string(every) + "\n";
    for (const std::string& g : gets) s += "get " + g + "\n";
  }
  return s;
}

TEST_F(RoadRun, ACrossingHoldsATrafficCarThatArrivesWhilePeopleMayCrossForAboutTwoSeconds) {
  options.level = 14;  // the crossing's people time is 10 s to 18 s, and again from 28 s
  options.mode = "lesson";
  const std::string side = "Lessons/Lesson14/LeftHandTraffic/";
  const std::vector<std::string> cars = {side + "Traffic/TrafficCar0", side + "Traffic/TrafficCar1"};
  std::vector<std::string> gets = {side + "CrossingLightL/Walk GameObject.activeSelf"};
  for (const std::string& car : cars) gets.push_back(car + " Rigidbody.isKinematic");
  ASSERT_EQ(run(std::string(kSide) + "scene 4\n" + sampled(gets, 160, 0.25)), 0) << out.str();
  const auto r = readings(out.str());
  int holds = 0;
  for (const std::string& car : cars) {
    SCOPED_TRACE(car);
    const auto& v = r.at(car + " Rigidbody.isKinematic");
    ASSERT_EQ(v.size(), 160u);
    double from = -1;
    for (const auto& [t, held] : v) {
      if (held == "true" && from < 0) {
        from = t;
        EXPECT_EQ(at(r.at(gets[0]), t), "true") << "held while people may cross, " << t << " s";
      } else if (held == "false" && from >= 0) {
        EXPECT_NEAR(t - from, 2, 0.3) << "held from " << from << " s";
        from = -1;
        ++holds;
      }
    }
  }
  EXPECT_GE(holds, 1) << out.str();
}

TEST_F(RoadRun, TheSignalTestsLightTheCrossStreetTheJunctionLampsAndTheTrafficIndicators) {
  options.level = 27;  // red for the first 8 s, then green, in turn
  options.mode = "lesson";
  const std::string side = "Lessons/Lesson27/LeftHandTraffic/";
  const std::string crossGreen = side + "CrossSignal/CrossGreenOn GameObject.activeSelf";
  const std::string crossRed = side + "CrossSignal/CrossRedOn GameObject.activeSelf";
  std::vector<std::string> gets = {crossGreen, crossRed};
  const std::vector<std::string> lamps = {"LampPole0/Red", "LampPole1/Green", "LampPole1/Arrow", "LampPole2/Back/Red",
                                          "LampPole3/Back/Green"};
  for (const std::string& l : lamps) gets.push_back(side + l + " GameObject.activeSelf");
  for (int k = 0; k < 3; ++k)
    gets.push_back(side + "Traffic/TrafficCar" + std::to_string(k) + "/Indicators/Right GameObject.activeSelf");
  ASSERT_EQ(run(std::string(kSide) + "scene 6\nautopilot\n" + sampled(gets, 40, 0.5)), 0) << out.str();
  const auto r = readings(out.str());
  // The cross street has green while the lesson's road has red, and red on its green.
  EXPECT_EQ(at(r.at(crossGreen), 4), "true");
  EXPECT_EQ(at(r.at(crossRed), 4), "false");
  EXPECT_EQ(at(r.at(crossGreen), 12), "false");
  EXPECT_EQ(at(r.at(crossRed), 12), "true");
  // The junction's lamps light as the car comes to the goal, and stay lit.
  const double won = stampOf("driving_level_clear_27");
  ASSERT_GT(won, 0) << out.str();
  for (const std::string& l : lamps) {
    EXPECT_EQ(at(r.at(side + l + " GameObject.activeSelf"), 2), "false") << l;
    EXPECT_EQ(at(r.at(side + l + " GameObject.activeSelf"), won + 1), "true") << l;
    EXPECT_EQ(at(r.at(side + l + " GameObject.activeSelf"), 20), "true") << l;
  }
  // Each car coming to the turn round lights its indicator toward it for a while.
  int lit = 0;
  for (int k = 0; k < 3; ++k) {
    const auto& v = r.at(side + "Traffic/TrafficCar" + std::to_string(k) + "/Indicators/Right GameObject.activeSelf");
    int on = 0;
    for (const auto& [t, value] : v) on += value == "true";
    if (on > 0) ++lit;
    EXPECT_LE(on * 0.5, 4.5) << "it goes out again";
  }
  EXPECT_GE(lit, 1) << out.str();
}

TEST_F(RoadRun, ThePedestrianViewHoldsTheCarAndIsHandedBackOnceTheWalkerHasCrossed) {
  options.level = 24;
  options.mode = "lesson";
  const std::string view = "CameraRigs/DemoCamera4 GameObject.activeSelf";
  const std::string lens = "CameraRigs/DemoCamera4/Lens GameObject.activeSelf";
  const std::string carCamera = "\"Main Camera\" Camera.enabled";
  const std::string walker = "Lessons/Lesson24/LeftHandTraffic/CrossingWalker/PedestrianView GameObject.activeSelf";
  ASSERT_EQ(run(std::string(kSide) + "scene 6\nautopilot\n" + sampled({view, lens, carCamera, walker}, 50, 0.5) + "car\n"),
            0)
      << out.str();
  const auto r = readings(out.str());
  ASSERT_TRUE(r.count("Main Camera Camera.enabled")) << out.str();
  const auto& car = r.at("Main Camera Camera.enabled");
  // The guide shows the pedestrian view for its time with the car camera off, then hands back.
  double opened = -1, closed = -1;
  for (const auto& [t, value] : r.at(view)) {
    if (value == "true" && opened < 0) opened = t;
    if (value == "false" && opened >= 0 && closed < 0) closed = t;
  }
  ASSERT_GT(opened, 0) << out.str();
  EXPECT_NEAR(closed - opened, 5, 0.6);
  EXPECT_EQ(at(car, opened), "false");
  EXPECT_EQ(at(car, closed), "true");
  // The walker who crosses leaves the near light behind: the view's lens is put away, and the
  // hand-over itself goes 7 s later.
  double handed = -1;
  for (const auto& [t, value] : r.at(lens))
    if (value == "false" && handed < 0) handed = t;
  ASSERT_GT(handed, closed) << out.str();
  EXPECT_EQ(at(car, handed), "true");
  EXPECT_EQ(at(r.at(walker), handed + 5), "true");
  EXPECT_EQ(at(r.at(walker), handed + 8), "false");
  EXPECT_TRUE(printed("driving_level_clear_24")) << out.str();
}

TEST_F(RoadRun, LessonTwentyFivesBusesStandUntilThePlayersCarCrossesTheirLine) {
  options.level = 25;
  options.mode = "lesson";
  const std::string side = "Lessons/Lesson25/LeftHandTraffic/";
  const std::vector<std::string> buses = {side + "StandingBus0", side + "StandingBus1"};
  std::string look;
  for (const std::string& bus : buses) look += "object " + bus + "\n";
  ASSERT_EQ(run(std::string(kSide) + "scene 6\nwait 0.5\n" + look + "wait 2\n" + look + "autopilot\nwait 10\n" + look +
                "print TotalScore\n"),
            0)
      << out.str();
  for (const std::string& bus : buses) {
    SCOPED_TRACE(bus);
    const std::vector<Pose> v = posesOf(out.str(), bus);
    ASSERT_EQ(v.size(), 3u) << out.str();
    EXPECT_LT(std::hypot(v[1].x - v[0].x, v[1].z - v[0].z), 0.05) << "standing while the car stands";
    EXPECT_GT(std::hypot(v[2].x - v[1].x, v[2].z - v[1].z), 10) << "on its way once the car drove off";
  }
  EXPECT_TRUE(printed("driving_level_clear_25")) << out.str();
  EXPECT_TRUE(printed("TotalScore = 0")) << "kept to its lane as they passed\n" << out.str();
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

// The farthest any of the lesson's traffic cars moved between two `object` prints of them.
double farthestMove(const std::string& log, const std::vector<std::string>& cars, int first) {
  double most = 0;
  for (const std::string& car : cars) {
    const std::vector<Pose> poses = posesOf(log, car);
    if (static_cast<int>(poses.size()) < first + 2) return -1;
    most = std::max(most, std::hypot(poses[first + 1].x - poses[first].x, poses[first + 1].z - poses[first].z));
  }
  return most;
}

TEST_F(RoadRun, TheLinePanelsSlowTheGameUntilTheirOkAndThenTheNextLineSlowsItAgain) {
  options.level = 11;  // the broken line's panel, then the solid line's, each before its zone
  options.mode = "lesson";
  const std::string side = "Lessons/Lesson11/LeftHandTraffic/Traffic/";
  const std::vector<std::string> cars = {side + "TrafficCar0", side + "TrafficCar1"};
  std::string look;
  for (const std::string& car : cars) look += "object " + car + "\n";
  const std::string panel = "wait until Canvas/SignPanel active 5\n" + look + "wait 1\n" + look + "wait 4\n" +
                            "get Canvas/SignPanel GameObject.active\ntap Canvas/SignPanel/Close\n" + look +
                            "wait 0.5\n" + look;
  ASSERT_EQ(run(std::string(kSide) + "scene 3\nwait 0.5\nkey tap E\nkey hold UpArrow\n" + panel + panel), 0)
      << out.str();
  const std::string log = out.str();
  const size_t pass = log.find("text Canvas/SignPanel/Sentence: Broken line on your side mean you can pass");
  const size_t solid = log.find("text Canvas/SignPanel/Sentence: this solid line mean dont pass the vehicle");
  ASSERT_NE(pass, std::string::npos) << log;
  ASSERT_NE(solid, std::string::npos) << log;
  EXPECT_LT(pass, solid) << "the broken line comes first";
  for (const int panelAt : {0, 4}) {
    SCOPED_TRACE(panelAt ? "the solid line's panel" : "the broken line's panel");
    // Open, the game runs at a twentieth: the traffic (8 m/s) goes well under a metre in a second.
    const double slow = farthestMove(log, cars, panelAt);
    ASSERT_GE(slow, 0) << log;
    EXPECT_LT(slow, 0.8) << log;
    // Closed by its OK, the game runs at its own speed again: metres in half a second.
    const double normal = farthestMove(log, cars, panelAt + 2);
    EXPECT_GT(normal, 2.0) << log;
  }
  // Neither panel closes by itself: both are still up 5 s after they opened.
  EXPECT_TRUE(printed("get Canvas/SignPanel GameObject.active = true")) << log;
  EXPECT_FALSE(printed("get Canvas/SignPanel GameObject.active = false")) << log;
  EXPECT_FALSE(printed("shown: Canvas/HUD/PopUps/StopMinus")) << "kept to its lane";
}

TEST_F(RoadRun, TheCameraAndIndicatorPanelsShowTheirHintsOverTheHiddenHudUntilTheyClose) {
  struct Case {
    const char* name;
    int lesson;
    bool rightHand;
    double seconds;
    std::string sentence;
    std::vector<std::string> shown, notShown;  // under Canvas/GuideHints
  };
  const std::string camera = "drag on upper portion of screen to view comming traffic or Check Auto to view "
                             "automatically near intersection";
  const std::string indicator = "While Moving Toward left turn on the left Indicator";
  const Case cases[] = {
      {"the camera panel, left-hand traffic", 1, false, 7, camera, {"DragHand", "AutoViewHint0", "TapHand0"},
       {"AutoViewHint1", "TapHand1", "LeftMirror", "RightMirror"}},
      {"the camera panel, right-hand traffic", 1, true, 7, camera, {"DragHand", "AutoViewHint1", "TapHand1"},
       {"AutoViewHint0", "TapHand0", "LeftMirror", "RightMirror"}},
      {"the left indicator's panel", 7, false, 16, indicator, {"LeftMirror"}, {"RightMirror", "DragHand"}},
      {"the right mirror's indicator panel", 9, false, 16, indicator, {"RightMirror"}, {"LeftMirror", "DragHand"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    options.level = c.lesson;
    options.mode = "lesson";
    const std::string side = c.rightHand ? "set int american_style 1\nset int control_american_style 1\n"
                                         : "set int pakistani_style 1\nset int control_pakistani_style 1\n";
    ASSERT_EQ(run(side + "set int chooseside 1\nscene " + std::to_string(c.lesson / 6 + 2) + "\nautopilot\nwait " +
                  std::to_string(c.seconds) + "\n"),
              0)
        << out.str();
    const double opened = stampOf("text Canvas/SignPanel/Sentence: " + c.sentence);
    ASSERT_GT(opened, 0) << out.str();
    // The stamp of the first line with `text` after the panel opened.
    const std::string log = out.str();
    const size_t from = log.find("text Canvas/SignPanel/Sentence: " + c.sentence);
    auto after = [&](const std::string& text) {
      const size_t at = log.find(text, from);
      return at == std::string::npos ? -1.0 : std::stod(log.substr(log.rfind('[', at) + 1, 8));
    };
    EXPECT_NEAR(after("hidden: Canvas/SignPanel"), opened + 4, 0.05) << "closes by itself\n" << log;
    for (const std::string& hint : c.shown) {
      EXPECT_NEAR(stampOf("shown: Canvas/GuideHints/" + hint), opened, 0.05) << hint << "\n" << log;
      EXPECT_NEAR(after("hidden: Canvas/GuideHints/" + hint), opened + 4, 0.05) << hint << "\n" << log;
    }
    for (const std::string& hint : c.notShown) EXPECT_FALSE(printed("shown: Canvas/GuideHints/" + hint)) << hint;
  }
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
  // The guide's pedestrian view holds the car first; the walkers cross behind it.
  ASSERT_EQ(run(std::string(kSide) + "scene 6\nautopilot\nwait 24\n"), 0) << out.str();
  EXPECT_TRUE(printed("driving_level_clear_24")) << out.str();
  EXPECT_FALSE(printed("driving_level_fail_24")) << out.str();
  EXPECT_EQ(store()["level25"], "1");
}

}  // namespace
