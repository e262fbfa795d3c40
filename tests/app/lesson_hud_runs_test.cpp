// The lesson HUD as a player meets it in the shipped scenes: driving on the
// on-screen controls, choosing the control style and layout, the dashboard's
// speed in both units, the intro's timing, the result banner and the horn.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "tests/app/SessionFixture.h"

namespace {

// The two control layouts. The slash at the end lets a child's name be appended directly; to name
// the layout object itself, the slash has to be cut off again.
const std::string kLeft = "Canvas/HUD/ControlsLeftHandTraffic/";
const std::string kRight = "Canvas/HUD/ControlsRightHandTraffic/";

// Fixture for runs that read the HUD back through `get` commands. Lesson 0 is the default, and a
// test that needs another one sets options.level before it calls run.
class LessonHud : public SessionTest {
 protected:
  void SetUp() override {
    SessionTest::SetUp();
    options.level = 0;
    options.mode = "lesson";
  }
  // The value a `get` printed for `what` ("PATH Type.field"), or "" when none.
  std::string got(const std::string& what, size_t from = 0) const {
    // Cuts the value out of the output text: for "Canvas/HUD CanvasGroup.alpha" the line "get
    // Canvas/HUD CanvasGroup.alpha = 0" gives "0". The first match at or after `from` counts, so a
    // value printed several times needs a start position to reach the later ones.
    const std::string head = "get " + what + " = ";
    const size_t at = out.str().find(head, from);
    if (at == std::string::npos) return "";
    const size_t b = at + head.size();
    // The value ends at the line break, so only the first line of a text with several lines comes
    // back.
    return out.str().substr(b, out.str().find('\n', b) - b);
  }
};

// Lesson 2's road runs straight to its goal (through its stop sign, which
// costs points and fails nothing): the wheel held in the middle gets there.
TEST_F(LessonHud, ALessonDrivenWithTheOnScreenPedalsAndWheelOnlyReachesItsGoal) {
  options.level = 2;
  // The style is picked first and the two `get` lines confirm that the wheel has replaced the
  // buttons. The wheel is pressed without an offset, which holds it in the middle, and it stays
  // held together with the gas until the complete panel shows, for 30 seconds at most.
  ASSERT_EQ(run("set int pakistani_style 1\n"
                "set int control_pakistani_style 1\n"
                "set int chooseside 1\n"
                "scene 2\n"
                "wait 0.5\n"
                "tap " + kLeft + "righthandobject/SteeringWheel\n"
                "tap Canvas/HUD/DashboardButtons/Engine\n"
                "frames 2\n"
                "get " + kLeft + "SteeringWheel GameObject.active\n"
                "get " + kLeft + "SteerButtons GameObject.active\n"
                "press " + kLeft + "SteeringWheel\n"
                "press " + kLeft + "Gas\n"
                "wait until Canvas/LessonComplete active 30\n"
                "release " + kLeft + "Gas\n"
                "release " + kLeft + "SteeringWheel\n"),
            0)
      << out.str();
  EXPECT_EQ(got(kLeft + "SteeringWheel GameObject.active"), "true") << out.str();
  EXPECT_EQ(got(kLeft + "SteerButtons GameObject.active"), "false") << out.str();
  EXPECT_TRUE(printed("wait until Canvas/LessonComplete active: after")) << out.str();
  // Guards the point of the test: a line for a key press would mean that the keyboard had helped
  // to drive.
  EXPECT_FALSE(printed("key ")) << "no key was used";
  EXPECT_FALSE(printed("Analytics: driving_level_fail_2")) << out.str();
  // The store is read from the same data folder after the session has ended. Winning lesson 2 is
  // recorded under the next number, level3. A key that is missing reads as an empty string here,
  // so it fails the comparison.
  auto keys = store();
  EXPECT_EQ(keys["level3"], "1");
  EXPECT_EQ(keys["steer_wheel"], "1");
}

TEST_F(LessonHud, TheOnScreenWheelSteersTheCar) {
  struct Case {
    int dx;
    double least, most;  // the heading change after two seconds, degrees (positive: to the right)
  };
  // Without an offset the car may drift by one degree at most. With 150 pixels it must turn at
  // least 5 degrees to the side of the offset; 180 is as far as a turn can be told from one the
  // other way.
  const Case cases[] = {{0, -1, 1}, {150, 5, 180}, {-150, -180, -5}};
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE("wheel " + std::to_string(c.dx) + " px");
    options.dataDir = (dir / ("data" + std::to_string(n++))).string();
    // The wheel is pressed in the middle first and then again with the offset, before the gas goes
    // down. The car's line is printed before the presses and after two seconds of driving, which
    // gives the two headings.
    ASSERT_EQ(run("set int pakistani_style 1\nset int control_pakistani_style 1\nset int chooseside 1\nscene 2\n"
                  "frames 2\ntap " + kLeft + "righthandobject/SteeringWheel\ntap Canvas/HUD/DashboardButtons/Engine\n"
                  "frames 2\nobject Cars/Car00\npress " + kLeft + "SteeringWheel\npress " + kLeft + "SteeringWheel " +
                  std::to_string(c.dx) + " 0\npress " + kLeft + "Gas\nwait 2\nobject Cars/Car00\n"),
              0)
        << out.str();
    std::vector<double> headings;
    std::istringstream lines(out.str());
    // "heading " is eight characters long, so the number starts at `at + 8`; stod stops at the
    // first character that does not belong to it.
    for (std::string line; std::getline(lines, line);)
      if (auto at = line.find("heading "); line.find("object Cars/Car00:") != std::string::npos && at != std::string::npos)
        headings.push_back(std::stod(line.substr(at + 8)));
    // Both headings are indexed below, so the test has to stop here if a line is missing.
    ASSERT_EQ(headings.size(), 2u) << out.str();
    // Brings the difference into the range from -180 up to 180, so that passing north does not
    // look like a full turn. From 350 to 10 degrees: 10 - 350 + 540 = 200, less 180 is 20, to the
    // right. From 10 to 350: 880, modulo 360 is 160, less 180 is -20, to the left.
    double turn = std::fmod(headings[1] - headings[0] + 540.0, 360.0) - 180.0;
    EXPECT_GE(turn, c.least) << out.str();
    EXPECT_LE(turn, c.most) << out.str();
  }
}

TEST_F(LessonHud, EachStyleAndLayoutShowsItsControlsAndWritesItsKeys) {
  struct Case {
    bool rightHand;     // the layout chosen on the side chooser
    const char* style;  // the picker child tapped
    const char* key;    // the style key written 1
    // What must be visible once the style is picked. Tilt has neither, as the cases below show.
    bool buttons, wheel;
  };
  const Case cases[] = {
      {false, "Buttons", "touch_screen", true, false}, {false, "Tilt", "gyro", false, false},
      {false, "SteeringWheel", "steer_wheel", false, true}, {true, "Buttons", "touch_screen", true, false},
      {true, "Tilt", "gyro", false, false}, {true, "SteeringWheel", "steer_wheel", false, true},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.rightHand ? "right-hand layout, " : "left-hand layout, ") + c.style);
    options.dataDir = (dir / ("data" + std::to_string(n++))).string();  // a fresh install each
    const std::string layout = c.rightHand ? kRight : kLeft;
    const std::string other = c.rightHand ? kLeft : kRight;
    // The picker's parent is named for the opposite hand: the left-hand layout keeps it under
    // righthandobject, the right-hand one under lefthandobject.
    const std::string picker = layout + (c.rightHand ? "lefthandobject/" : "righthandobject/");
    // The other layout is the stored one; the chooser's toggle switches it.
    std::string s = std::string(c.rightHand ? "set int control_pakistani_style 1\n" : "set int control_american_style 1\n") +
                    "set int pakistani_style 1\n"
                    "scene 2\n"
                    "frames 2\n"
                    "tap Canvas/ChooseDrivingSide/" + (c.rightHand ? "Hand1" : "Hand0") + "\n"
                    "frames 2\n"
                    "tap " + picker + c.style + "\n"
                    "frames 2\n"
                    "get " + layout + "SteerButtons GameObject.active\n"
                    "get " + layout + "SteeringWheel GameObject.active\n"
                    "get " + layout + "Gas GameObject.active\n"
                    "get " + other + "Gas GameObject.active\n"
                    "get " + picker + c.style + "/Highlight Image.enabled\n"
                    "tap Canvas/ChooseDrivingSide/Confirm\n"
                    "frames 1\n"
                    "get Canvas/ChooseDrivingSide GameObject.active\n";
    // The script ends with the tap on Confirm, so the controls are read while the chooser is still
    // open and the store is read after it has closed.
    ASSERT_EQ(run(s), 0) << out.str();
    EXPECT_EQ(got(layout + "SteerButtons GameObject.active"), c.buttons ? "true" : "false") << out.str();
    EXPECT_EQ(got(layout + "SteeringWheel GameObject.active"), c.wheel ? "true" : "false") << out.str();
    EXPECT_EQ(got(layout + "Gas GameObject.active"), "true") << "the pedals show in every style";
    EXPECT_EQ(got(other + "Gas GameObject.active"), "false") << "the other layout is hidden";
    EXPECT_EQ(got(picker + c.style + "/Highlight Image.enabled"), "true") << out.str();
    EXPECT_EQ(got("Canvas/ChooseDrivingSide GameObject.active"), "false") << "the chooser closes once confirmed";
    auto keys = store();
    // Turning c.key into a string makes this compare the text and not two pointers. One style key
    // must be 1 and the other two a written 0; a key that was never stored reads as empty and
    // fails.
    for (const char* k : {"touch_screen", "gyro", "steer_wheel"}) EXPECT_EQ(keys[k], k == std::string(c.key) ? "1" : "0") << k;
    EXPECT_EQ(keys["defaultcontrols"], "1");
    // The run started with the other layout's key set to 1, so these two show that the toggle
    // moved the choice over: for the right-hand cases control_pakistani_style goes from 1 to 0 and
    // control_american_style becomes 1.
    EXPECT_EQ(keys["control_pakistani_style"], c.rightHand ? "0" : "1");
    EXPECT_EQ(keys["control_american_style"], c.rightHand ? "1" : "0");
    EXPECT_EQ(keys["chooseside"], "1");
  }
}

TEST_F(LessonHud, At100KmhTheDashboardShowsBothUnits) {
  const std::string speedLabel = "Canvas/HUD/Dashboard/Gauges/SpeedLabel Text.text";
  const std::string mirrored = kRight + "KMHLabelRight Text.text";
  const std::string speed = "Canvas/HUD/Dashboard DashboardDisplay.speed";
  const std::string read = "get " + speedLabel + "\nget " + mirrored + "\nget " + speed + "\n";
  // The American style brings up the right-hand layout, where the mirrored label sits. The speed
  // is set again after the switch to mph, and one frame passes before each reading so that the
  // dashboard can take it over.
  ASSERT_EQ(run("set int pakistani_style 1\nset int control_american_style 1\nset int chooseside 1\n"
                "scene 2\nframes 2\ncar speed 100\nframes 1\n" + read +
                "call Canvas/HUD/Dashboard DashboardDisplay.useMph true\ncar speed 100\nframes 1\n" + read),
            0)
      << out.str();
  // The call's own line divides the output: a search from here finds the values read after the
  // switch, a search from the start those before it.
  const size_t mph = out.str().find("call Canvas/HUD/Dashboard");
  ASSERT_NE(mph, std::string::npos);
  // At a car speed of 100 the km/h figure is 87. The 62 expected in mph fits 100 x 0.621, whereas
  // 87 x 0.621 would give 54, so the mph label is not a conversion of the km/h figure.
  EXPECT_EQ(got(speedLabel), "87") << out.str();
  EXPECT_EQ(got(mirrored), "87") << out.str();
  EXPECT_NEAR(std::stod(got(speed)), 87, 0.3) << out.str();
  EXPECT_EQ(got(speedLabel, mph), "62") << "the label's first line:\n" << out.str();
  // In mph the label has a second line, which `got` cuts off, so the whole text is looked up in
  // the output.
  EXPECT_TRUE(printed("get " + speedLabel + " = 62\nMPH\n")) << out.str();
  EXPECT_EQ(got(mirrored, mph), "87") << out.str();
  EXPECT_NEAR(std::stod(got(speed, mph)), 87, 0.3) << "the speed-limit zones read it in mph too:\n" << out.str();
}

TEST_F(LessonHud, TheIntroAnimationWaitsThreeSeconds) {
  options.intro = true;
  // The readings fall at 2.9, 3.1 and 5.1 seconds after the scene starts. The animator must be off
  // at the first and on at the second, which pins its start to three seconds within a tenth; by
  // the third the intro camera must be gone.
  ASSERT_EQ(run("set int pakistani_style 1\nset int control_pakistani_style 1\nset int chooseside 1\nscene 2\n"
                "wait 2.9\nget Cars/Car00/IntroCamera/IntroAnimation Animator.enabled\n"
                "get Cars/Car00/IntroCamera/IntroAnimation GameObject.active\n"
                "get Canvas/HUD CanvasGroup.alpha\n"
                "wait 0.2\nget Cars/Car00/IntroCamera/IntroAnimation Animator.enabled\n"
                "wait 2\nget Cars/Car00/IntroCamera GameObject.active\n"
                "get Canvas/HUD CanvasGroup.alpha\nget " + kLeft.substr(0, kLeft.size() - 1) + " CanvasGroup.alpha\n"),
            0)
      << out.str();
  // The HUD's alpha is printed once before this line and once after it, so this position selects
  // the second reading.
  const size_t end = out.str().find("get Cars/Car00/IntroCamera GameObject.active");
  EXPECT_EQ(got("Canvas/HUD CanvasGroup.alpha"), "0") << "the HUD waits for the orbit";
  EXPECT_EQ(got("Cars/Car00/IntroCamera GameObject.active"), "false") << out.str();
  EXPECT_EQ(got("Canvas/HUD CanvasGroup.alpha", end), "1") << "and shows when it ends:\n" << out.str();
  EXPECT_EQ(got(kLeft.substr(0, kLeft.size() - 1) + " CanvasGroup.alpha", end), "1") << out.str();
  const std::string what = "Cars/Car00/IntroCamera/IntroAnimation Animator.enabled";
  const size_t first = out.str().find("get " + what);
  EXPECT_EQ(got(what), "false") << out.str();
  EXPECT_EQ(got("Cars/Car00/IntroCamera/IntroAnimation GameObject.active"), "true") << out.str();
  // Starting one character behind the first match skips it, so this is the reading at 3.1 seconds.
  EXPECT_EQ(got(what, first + 1), "true") << out.str();
}

TEST_F(LessonHud, AFailedLessonShowsTheResultBanner) {
  // Gas and full right steering held for eight seconds make the lesson fail. The first check below
  // makes sure that it really did, because the banner would prove nothing without it.
  ASSERT_EQ(run("set int pakistani_style 1\nset int chooseside 1\nscene 2\n"
                "key tap E\nkey hold UpArrow\nkey hold RightArrow\nwait 8\nads\n"),
            0)
      << out.str();
  ASSERT_GT(stampOf("Analytics: driving_level_fail_0"), 0) << out.str();
  const size_t loaded = out.str().find("event banner loaded [android/result-banner]");
  const size_t shown = out.str().find("call banner show [android/result-banner]");
  ASSERT_NE(loaded, std::string::npos) << out.str();
  ASSERT_NE(shown, std::string::npos) << out.str();
  // The banner has to be loaded before it is shown. Both positions are checked beforehand, since a
  // missing "show" line would give the largest possible position and pass this comparison.
  EXPECT_LT(loaded, shown);
}

TEST_F(LessonHud, LessonOneShowsItsDashboardButtonsOnceTheTrafficSideIsChosen) {
  // Lesson 1 hides the dashboard row while the traffic-side chooser waits; its
  // confirm shows it. With the side chosen before (after Next or Restart), the
  // row shows at once: otherwise nothing would, and the engine could not be started.
  struct Case {
    // Names the case in a failure and also its data folder, so the texts must differ: a shared
    // folder would carry a chosen side into the next case.
    const char* what;
    const char* script;
    const char* alpha;
  } cases[] = {
      {"the chooser waits", "scene 2\nwait 1\n", "0"},
      {"the chooser confirmed", "scene 2\nwait 1\ntap Canvas/ChooseDrivingSide/Confirm\nwait 0.5\n", "1"},
      {"the side chosen before", "set int chooseside 1\nscene 2\nwait 1\n", "1"},
  };
  options.level = 1;
  for (const Case& c : cases) {
    options.dataDir = (dir / c.what).string();
    ASSERT_EQ(run(std::string("set int pakistani_style 1\nset int control_pakistani_style 1\n") + c.script +
                  "get Canvas/HUD/DashboardButtons CanvasGroup.alpha\nget Canvas/HUD CanvasGroup.alpha\n"),
              0)
        << out.str();
    // The row and the HUD around it are read separately. The HUD's alpha is 1 in all three cases,
    // so the 0 while the chooser waits belongs to the button row alone.
    EXPECT_EQ(got("Canvas/HUD/DashboardButtons CanvasGroup.alpha"), c.alpha) << c.what << "\n" << out.str();
    EXPECT_EQ(got("Canvas/HUD CanvasGroup.alpha"), "1") << c.what << "\n" << out.str();
  }
}

TEST_F(LessonHud, TheHornButtonPlaysTheChosenHorn) {
  for (int horn : {0, 7, 14}) {
    // A folder for each horn keeps the stored hornnumber and all other keys of one round out of
    // the next.
    options.dataDir = (dir / ("data" + std::to_string(horn))).string();
    ASSERT_EQ(run("set int pakistani_style 1\nset int chooseside 1\nset int hornnumber " + std::to_string(horn) +
                  "\nscene 2\nframes 2\ntap Canvas/HUD/DashboardButtons/Horn\n"),
              0)
        << out.str();
    // The space after the number ends it, so horn_7 is not found in a longer number such as
    // horn_70.
    EXPECT_TRUE(printed("sound: horn_" + std::to_string(horn) + " ")) << out.str();
  }
}

}  // namespace
