// The parking manager on a fixture parking scene built in code: level set-up
// in both modes, control styles, the result flow, the level buttons and the
// one-tap walkthrough.
#include <gtest/gtest.h>

#include "engine/render/RenderState.h"
#include "engine/vehicle/VehicleSettings.h"
#include "tests/game/ParkingScene.h"

using namespace engine;
using game::gamemangerparking;
using game::Levelselection;

namespace {

// Brings the yaw into the same range as the normalised headings in the tables, where -90 and 270
// mean the same direction.
float yawOf(const GameObject& o) { return normalizeAngle(o.transform().eulerAngles().y); }

using ParkingSetup = ParkingWorld;

// In classic mode the spawn has the level's own number whichever side is chosen. In one-tap mode
// the side matters: level 20 starts at spawn 20 facing 180 in left traffic, but at spawn 1 facing
// 90 in right traffic.
TEST_F(ParkingSetup, EachLevelStartsAtItsSpawnWithItsHeading) {
  struct Case {
    bool oneTap;
    int level;
    Traffic side;
    int spawn;
    float heading;
  };
  // Negative headings are kept as signed values and normalised at the comparison: -38.52 is the
  // same direction as 321.48, and -206.4 the same as 153.6.
  const Case cases[] = {
      {false, 10, Traffic::Left, 10, 191.9f},  {false, 10, Traffic::Right, 10, 191.9f},
      {false, 8, Traffic::Left, 8, -38.52f},   {false, 35, Traffic::Right, 35, -206.4f},
      {false, 1, Traffic::Left, 1, 90},        {false, 40, Traffic::Left, 40, -90},
      {true, 20, Traffic::Left, 20, 180},      {true, 20, Traffic::Right, 1, 90},
      {true, 0, Traffic::Left, 1, 90},         {true, 13, Traffic::Right, 1, 90},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE((c.oneTap ? "one-tap " : "classic ") + std::to_string(c.level) +
                 (c.side == Traffic::Left ? " left" : " right"));
    // A new engine for each row, so that a car, root or event left by the previous row can't
    // satisfy this one.
    makeEngine();
    // The choice of car is stored before the level starts, since the level activates the chosen
    // car and leaves the others off.
    prefs().setInt("whichcar", 2);
    startLevel(c.oneTap, c.level, c.side);
    // An assert, because the checks below read the position and yaw through scene.car() and would
    // describe the wrong object if another car had been picked.
    ASSERT_EQ(scene.car(), scene.cars[2]);
    EXPECT_TRUE(scene.cars[2]->activeSelf());
    EXPECT_FALSE(scene.cars[1]->activeSelf());
    EXPECT_EQ(scene.car()->transform().position(), scene.spawns[static_cast<size_t>(c.spawn)]->transform().position());
    EXPECT_NEAR(yawOf(*scene.car()), normalizeAngle(c.heading), 1e-3);
    EXPECT_TRUE(scene.roots[static_cast<size_t>(c.level)]->activeSelf());
    EXPECT_TRUE(scene.loading->activeSelf());
    EXPECT_EQ(scene.pm->levelnum, c.level);
    // The mode changes only the prefix. Classic level 10 sends classic_parking_level_start_10, and
    // one-tap level 20 sends challenging_parking_level_start_20.
    const std::string prefix = c.oneTap ? "challenging_parking_level_start_" : "classic_parking_level_start_";
    EXPECT_TRUE(sent(prefix + std::to_string(c.level)));
    EXPECT_EQ(errors(), 0);
  }
}

TEST_F(ParkingSetup, ObjectiveAndSkyComeFromTheRow) {
  struct Case {
    bool oneTap;
    int level;
    const char *key, *text, *sky;
  };
  // An empty sky means that the row leaves the current one alone. Both the key and the text are
  // listed because parking1 appears with two different texts, one for classic level 1 and one for
  // the one-tap levels.
  const Case cases[] = {
      {false, 1, "parking1", "Start Engine, Put Seatbelt, follow the direction arrow", ""},
      {false, 4, "parking2", "Two parking spots, follow the direction arrow", ""},
      {false, 3, "parking3", "follow the direction arrow", ""},
      {true, 3, "parking1", "Hold Steering to Drive Car\nRelease the Steering to apply brake", "MountainSky"},
      {true, 9, "parking1", "Hold Steering to Drive Car\nRelease the Steering to apply brake", "OtherSky"},
      {true, 20, "parking1", "Hold Steering to Drive Car\nRelease the Steering to apply brake", "Before"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.level));
    makeEngine();
    // The skybox is a global setting that outlives a level, so a known value is stored first; if
    // it is still there afterwards, the row did not touch it.
    RenderSettings::setSkybox("Before");
    startLevel(c.oneTap, c.level);
    EXPECT_EQ(scene.objective->getComponent<LocalizedText>()->key(), c.key);
    EXPECT_EQ(scene.objective->getComponent<Text>()->text(), c.text);
    EXPECT_EQ(RenderSettings::skybox(), std::string(*c.sky ? c.sky : "Before"));
  }
}

TEST_F(ParkingSetup, ALevelWithoutARowSetsNothingUp) {
  // These values lie just outside both ranges: classic levels run from 1 to 40 and one-tap levels
  // from 0 to 20. Level 0 is therefore missing in classic mode but valid in one-tap mode.
  for (const auto& [oneTap, level] : {std::pair{false, 0}, std::pair{false, 41}, std::pair{true, 21}, std::pair{true, -1}}) {
    makeEngine();
    startLevel(oneTap, level);
    EXPECT_TRUE(scene.car()->activeSelf());
    // The car stays active but is not moved to a spawn, and neither the loading panel nor a start
    // event appears.
    EXPECT_EQ(scene.car()->transform().position(), Vec3(0));
    EXPECT_FALSE(scene.loading->activeSelf());
    EXPECT_TRUE(analytics->events().empty());
  }
}

TEST_F(ParkingSetup, HowToDrivePromptAtCreationOnlyOnLevelZero) {
  struct Case {
    int level, htd;
    bool intro, shown;
  };
  // The first three rows are level 0: the prompt shows only with HTD at 0 and no intro pending.
  // Either an intro or a later HTD step is enough to keep it away.
  for (const Case c : {Case{0, 0, false, true}, Case{0, 0, true, false}, Case{0, 3, false, false}, Case{1, 0, false, true}}) {
    makeEngine();
    prefs().setInt("HTD", c.htd);
    // A static flag, read while the level is being set up, so it has to be in place before
    // startLevel().
    Levelselection::loadfromlevelselection = c.intro;
    startLevel(true, c.level);
    // Level 1 shows it too while HTD is 0, from the per-frame prompts, not the row.
    EXPECT_EQ(scene.howtodrive->activeSelf(), c.shown) << c.level << " " << c.htd << " " << c.intro;
  }
}

TEST_F(ParkingSetup, ClassicResetsAnUnchosenStyleAndOneTapForcesTheWheel) {
  struct Case {
    bool oneTap;
    int defaultcontrols;
    const char* stored;  // the style key at 1 before the level
    const char* after;   // the style key at 1 after
    MobileController controller;
  };
  // A defaultcontrols of 0 means no style was chosen. Classic mode then replaces a stored gyro
  // with touch_screen, while 1 keeps gyro and gives tilt steering. One-tap mode uses the wheel in
  // both cases and leaves the stored keys as they were.
  const Case cases[] = {
      {false, 0, "gyro", "touch_screen", MobileController::OnScreenButtons},
      {false, 1, "gyro", "gyro", MobileController::Tilt},
      {true, 0, "gyro", "gyro", MobileController::SteeringWheel},
      {true, 1, "touch_screen", "touch_screen", MobileController::SteeringWheel},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.oneTap ? "one-tap " : "classic ") + c.stored);
    makeEngine();
    prefs().setInt("defaultcontrols", c.defaultcontrols);
    // The comparison gives 1 for the stored style and 0 for the other two, so exactly one key is
    // set before the level.
    for (const char* k : {"touch_screen", "gyro", "steer_wheel"}) prefs().setInt(k, std::string(k) == c.stored);
    startLevel(c.oneTap, 5);
    // All three keys are read back, so a style that was switched on without switching the old one
    // off would be noticed.
    for (const char* k : {"touch_screen", "gyro", "steer_wheel"})
      EXPECT_EQ(prefs().getInt(k), std::string(k) == c.after ? 1 : 0) << k;
    EXPECT_EQ(VehicleSettings::global().mobileController, c.controller);
  }
}

// The two side keys are normally exclusive. This test sets both itself and loads the scene
// directly, because startLevel() takes a single side.
TEST_F(ParkingSetup, RightHandTrafficWinsWhenBothSidesAreSet) {
  prefs().setInt("pakistani_style", 1);
  prefs().setInt("american_style", 1);
  game::shared::gamemangerparking::parkingmodenew = true;
  // Level 20 tells the sides apart: left traffic would start at spawn 20 facing 180, right traffic
  // starts at spawn 1 facing 90.
  Levelselection::levelnum = 20;
  e->loadSceneNow(8);
  e->frame();
  EXPECT_EQ(scene.car()->transform().position(), scene.spawns[1]->transform().position());
  EXPECT_NEAR(yawOf(*scene.car()), 90, 1e-3);
}

TEST_F(ParkingSetup, FirstFrameShowsTheHudOrLeavesItToTheIntro) {
  // With an intro pending, the buttons stay hidden at alpha 0 and the intro camera is on. Without
  // one, the first frame shows the controls straight away. The tutorial value, the score text and
  // the closed chooser are the same in both cases.
  for (bool intro : {false, true}) {
    makeEngine();
    Levelselection::loadfromlevelselection = intro;
    startLevel(false, 3);
    EXPECT_EQ(prefs().getInt("showbtn"), intro ? 0 : 1);
    for (GameObject* o : {scene.hud, scene.layoutLeft, scene.layoutRight}) EXPECT_EQ(scene.alpha(o), intro ? 0 : 1);
    EXPECT_EQ(scene.introCam->activeSelf(), intro);
    EXPECT_EQ(prefs().getInt("tutorial"), 2);
    EXPECT_EQ(scene.totalxp->text(), "0XP");
    EXPECT_FALSE(scene.chooser->activeSelf());
  }
}

TEST_F(ParkingSetup, ChoosingTiltHighlightsItAndNamesItWithoutMarkingTheChoice) {
  startLevel(false, 3, Traffic::Left);
  scene.pm->tilcontrol();
  // Left traffic has two copies of the picker, and the highlight must agree in both: entry 0 on,
  // entries 1 and 2 off.
  for (GameObject* p : {scene.pickerLeftTraffic, scene.pickerLeftTrafficOption}) {
    EXPECT_TRUE(scene.highlighted(p, 0));
    EXPECT_FALSE(scene.highlighted(p, 1));
    EXPECT_FALSE(scene.highlighted(p, 2));
  }
  // The visible label and the localisation key are set separately, so both are checked. The label
  // is compared letter for letter, including its odd capitals.
  EXPECT_EQ(scene.controltext->text(), "TILt Controls");
  EXPECT_EQ(scene.controlstext->key(), "Tilt");
  EXPECT_EQ(prefs().getInt("gyro"), 1);
  EXPECT_EQ(prefs().getInt("defaultcontrols"), 0) << "a style chosen in parking does not outlast the level";
  EXPECT_EQ(VehicleSettings::global().mobileController, MobileController::Tilt);
}

TEST_F(ParkingSetup, LayoutTogglesFollowTheChosenSide) {
  startLevel(false, 3, Traffic::Left);
  EXPECT_TRUE(scene.layoutLeft->activeSelf());
  EXPECT_FALSE(scene.layoutRight->activeSelf());
  // The option is switched on before the handler is called by hand. With options[1] on, leftside()
  // ends in the right layout, so the outcome here does not match the method's name.
  scene.options[1]->getComponent<Toggle>()->setIsOnQuietly(true);
  scene.pm->leftside();
  // The two layout keys exclude each other: one goes to 1 and the other to 0 in the same call.
  EXPECT_EQ(prefs().getInt("control_american_style"), 1);
  EXPECT_EQ(prefs().getInt("control_pakistani_style"), 0);
  EXPECT_TRUE(scene.layoutRight->activeSelf());
  EXPECT_FALSE(scene.layoutLeft->activeSelf());
  EXPECT_TRUE(scene.pickerRightTraffic->activeSelf());
  EXPECT_FALSE(scene.autotoggle[0]->activeSelf());
  EXPECT_FALSE(scene.autotoggle[1]->activeSelf());
}

// ---------------------------------------------------------------------------
// Results

using ParkingResult = ParkingWorld;

// The manager notices the flag during a frame and handles the win in two parts. The advertising
// key, the event and the hidden controls come in that frame; the panel, the sound and the money
// follow after a short delay.
TEST_F(ParkingResult, ClassicWinPostsAtOnceAndPaysScorePlusBonusAfterTheDelay) {
  startLevel(false, 12);
  prefs().setInt("TotalScore", 37);
  prefs().setInt("Money", 100);
  scene.pm->levelcomplete = true;
  e->frame();
  EXPECT_EQ(prefs().getInt("LvlCompleteAdCallDB"), 1);
  EXPECT_TRUE(sent("classic_parking_level_clear_12"));
  // Only bit 31 is left in the mask, so the car camera draws no other layer. The shift is done on
  // an unsigned 1 and converted afterwards, because bit 31 is the sign bit of an int.
  EXPECT_EQ(scene.carcam->cullingMask, static_cast<int>(1u << 31));
  EXPECT_FALSE(scene.layoutLeft->activeSelf());
  EXPECT_FALSE(scene.tutorialcomplete->activeSelf());
  e->runSeconds(0.25);
  EXPECT_TRUE(scene.tutorialcomplete->activeSelf());
  EXPECT_TRUE(scene.completesound->activeSelf());
  EXPECT_FALSE(scene.music->enabled());
  // The reward is the score of 37 plus the bonus of 500. Added to the 100 already there, it makes
  // 637.
  EXPECT_EQ(prefs().getInt("Reward"), 537);
  EXPECT_EQ(prefs().getInt("Money"), 637);
  EXPECT_EQ(scene.rewardText->getComponent<Text>()->text(), "Reward=537");
}

// The order differs from classic mode: the sound plays in the first frame, and the advertising key
// waits for the delayed step. The score of 37 is not paid, so the reward is exactly 500.
TEST_F(ParkingResult, OneTapWinPaysTheBonusAndPostsWithTheDelayedStep) {
  startLevel(true, 5);
  prefs().setInt("TotalScore", 37);
  scene.pm->levelcomplete = true;
  e->frame();
  EXPECT_EQ(prefs().getInt("LvlCompleteAdCallDB"), 0);
  EXPECT_TRUE(scene.completesound->activeSelf());
  EXPECT_TRUE(sent("challenging_parking_level_clear_5"));
  e->runSeconds(0.25);
  EXPECT_EQ(prefs().getInt("LvlCompleteAdCallDB"), 1);
  EXPECT_EQ(prefs().getInt("Reward"), 500);
  EXPECT_EQ(prefs().getInt("Money"), 500);
  EXPECT_EQ(scene.rewardText->getComponent<Text>()->text(), "Reward=500");
}

TEST_F(ParkingResult, AFailurePaysNothingAndALaterFlagIsIgnored) {
  for (bool winFirst : {false, true}) {
    makeEngine();
    startLevel(false, 7);
    prefs().setInt("TotalScore", 40);
    // Only the first flag is raised here, and its delayed step is allowed to finish before the
    // opposite flag follows.
    if (winFirst) scene.pm->levelcomplete = true; else scene.pm->levelfail = true;
    e->frame();
    e->runSeconds(0.25);
    // The other flag afterwards: one result per level.
    if (winFirst) scene.pm->levelfail = true; else scene.pm->levelcomplete = true;
    e->runSeconds(0.5);
    EXPECT_EQ(scene.failpanel->activeSelf(), !winFirst);
    EXPECT_EQ(scene.tutorialcomplete->activeSelf(), winFirst);
    EXPECT_EQ(prefs().getInt("LvlFailedAdCallDB"), winFirst ? 0 : 1);
    // A win pays the score of 40 plus 500. In the other round the win flag comes after the failure
    // and must not pay, so Money stays at 0.
    EXPECT_EQ(prefs().getInt("Money"), winFirst ? 540 : 0);
    EXPECT_EQ(analytics->events().size(), 2u) << "start and one result";
  }
}

// ---------------------------------------------------------------------------
// Buttons

using ParkingButtons = ParkingWorld;

TEST_F(ParkingButtons, NextLevelFollowsTheUnlockKeys) {
  struct Case {
    bool oneTap;
    int level;
    const char* key;  // set to 1 first, or null
    int next;
    int scene;
    const char* event;  // the next event, or null
  };
  // Classic mode reads keys starting with levelp and one-tap mode keys starting with levelpm, each
  // numbered for the next level. Classic level 40 stays put even with levelp41 set. One-tap level
  // 20 moves on to 21 but goes to scene 1, where the home button leads too. One-tap level 0 stays
  // at 0 although levelpm1 is set.
  const Case cases[] = {
      {false, 7, "levelp8", 8, 7, "classic_parking_level_next_7"},
      {false, 7, nullptr, 7, 7, nullptr},
      {false, 40, "levelp41", 40, 7, nullptr},
      {true, 19, "levelpm20", 20, 8, "challenging_parking_level_next_19"},
      {true, 20, "levelpm21", 21, 1, "challenging_parking_level_next_20"},
      {true, 0, "levelpm1", 0, 8, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.level));
    makeEngine();
    if (c.key) prefs().setInt(c.key, 1);
    prefs().setInt("levelp9", 1);  // one tap advances one level at most
    startLevel(c.oneTap, c.level);
    // Drops the start event, so that what is left comes from the button alone.
    analytics->clearEvents();
    scene.pm->setfunc("menu");
    EXPECT_EQ(Levelselection::levelnum, c.next);
    // The button only asks for the scene; the new index can be read after the next frame.
    e->frame();
    EXPECT_EQ(e->activeSceneBuildIndex(), c.scene);
    if (c.event) {
      EXPECT_TRUE(sent(c.event));
    } else {
      // Other events are allowed when the level does not advance, so only names that contain
      // _next_ are ruled out.
      for (const auto& ev : analytics->events()) EXPECT_EQ(ev.find("_next_"), std::string::npos) << ev;
    }
  }
}

TEST_F(ParkingButtons, PauseRestartResumeAndHome) {
  startLevel(false, 7);
  scene.pm->setfunc("pause");
  EXPECT_EQ(e->time().timeScale(), 0);
  EXPECT_EQ(prefs().getInt("PauseAdCallDB"), 1);
  EXPECT_EQ(scene.pausetext->text(), "CAR parking");
  EXPECT_EQ(scene.pausenumber->text(), "Level  7");
  scene.pm->setfunc("resume");
  EXPECT_EQ(e->time().timeScale(), 1);
  scene.pm->setfunc("pause");
  // Raised on purpose so that the restart has something to clear; left at true, the reloaded level
  // would wait for the intro again.
  Levelselection::loadfromlevelselection = true;
  scene.pm->setfunc("rest");
  EXPECT_EQ(e->time().timeScale(), 1);
  EXPECT_FALSE(Levelselection::loadfromlevelselection);
  EXPECT_TRUE(sent("classic_parking_level_restart_7"));
  // The reload happens in this frame, and scene.pm is read again after it.
  e->frame();
  EXPECT_EQ(scene.pm->levelnum, 7) << "the scene was reloaded";
  // Home is pressed while paused to show that it restores the time scale. The scale belongs to the
  // engine and not to the scene, so the menu would otherwise come up frozen.
  scene.pm->setfunc("pause");
  scene.pm->setfunc("home");
  EXPECT_TRUE(sent("classic_parking_level_menu_7"));
  EXPECT_EQ(e->time().timeScale(), 1);
  e->frame();
  EXPECT_EQ(e->activeSceneBuildIndex(), 1);
  EXPECT_EQ(errors(), 0) << "no advertising component is needed";
}

// ---------------------------------------------------------------------------
// One-tap walkthrough

using OneTapWalkthrough = ParkingWorld;

TEST_F(OneTapWalkthrough, PromptsFollowTheStep) {
  struct Case {
    int htd;
    bool howtodrive, releasetobrake, rewind;
  };
  // Each HTD value stands for one step: 0 shows how to drive, 2 the release prompt, 4 the rewind
  // prompt, and 3 and 5 show nothing. The brake triggers are active at step 0 only.
  for (const Case c : {Case{0, true, false, false}, Case{2, false, true, false}, Case{3, false, false, false},
                       Case{4, false, false, true}, Case{5, false, false, false}}) {
    SCOPED_TRACE("HTD " + std::to_string(c.htd));
    makeEngine();
    // The hook runs while the scene is built, so the wheel counts as held from the first frame. A
    // released wheel at step 2 would move HTD on to 3 and hide the prompt that this row expects.
    extra = [this](Engine&) { scene.wheel->getComponent<game::OnScreenControl>()->pressed = true; };  // driving on
    prefs().setInt("HTD", c.htd);
    startLevel(true, 3);
    e->frame();
    EXPECT_EQ(scene.howtodrive->activeSelf(), c.howtodrive);
    EXPECT_EQ(scene.releasetobrake->activeSelf(), c.releasetobrake);
    EXPECT_EQ(scene.rewindgameplay->activeSelf(), c.rewind);
    EXPECT_EQ(scene.brakeTriggers->activeSelf(), c.htd == 0);
  }
}

TEST_F(OneTapWalkthrough, GasHidesTheHowToDrivePromptInTheSameFrame) {
  startLevel(true, 0);
  // The prompt has to be visible first, or finding it hidden after the gas would prove nothing.
  ASSERT_TRUE(scene.howtodrive->activeSelf());
  // Player control is switched off before the gas is written by hand, so that the frame works with
  // the value set here.
  scene.car()->getComponent<VehicleController>()->playerControlled = false;
  scene.car()->getComponent<VehicleController>()->gasInput = 1;
  e->frame();
  EXPECT_FALSE(scene.howtodrive->activeSelf());
}

TEST_F(OneTapWalkthrough, ReleasingTheWheelAfterTheBrakeZoneMovesOn) {
  // Both rounds start at step 2 in slow motion. A released wheel moves on to step 3 and restores
  // normal speed; a held one leaves both as they are.
  for (bool held : {false, true}) {
    makeEngine();
    startLevel(true, 0);
    auto* wheel = scene.wheel->getComponent<game::OnScreenControl>();
    prefs().setInt("HTD", 2);
    // The same slow motion that the brake zone switches on, set directly so that this test needs
    // no zone.
    e->time().setTimeScale(0.3f);
    wheel->pressed = held;
    e->frame();
    EXPECT_EQ(prefs().getInt("HTD"), held ? 2 : 3);
    EXPECT_FLOAT_EQ(e->time().timeScale(), held ? 0.3f : 1.0f);
  }
}

TEST_F(OneTapWalkthrough, BrakeAndRewindZonesReachTheManager) {
  struct Case {
    const char* tag;
    int htd;
    float drag, timeScale;
  };
  // Both zones brake the car fully but differ in the rest: the brake zone sets step 2, drag 1 and
  // time scale 0.3, the rewind zone step 4, drag 2 and time scale 0.2.
  for (const Case c : {Case{"brake", 2, 1, 0.3f}, Case{"rewind", 4, 2, 0.2f}}) {
    SCOPED_TRACE(c.tag);
    GameObject* zone = nullptr;
    makeEngine();
    extra = [&](Engine& en) {
      zone = en.createObject("Zone");
      zone->setTag(c.tag);
      zone->transform().setPosition(Vec3(0, 0, 50));
      zone->addComponent<BoxCollider>()->setTrigger(true);
      zone->getComponent<BoxCollider>()->setSize(Vec3(6, 4, 2));
    };
    startLevel(true, 0);
    // Without the held wheel, the brake zone's step 2 would count as released and go on to 3
    // before it is checked.
    scene.wheel->getComponent<game::OnScreenControl>()->pressed = true;  // driving on
    // Places the car straight in the middle of the zone, which covers z 49 to 51; the frames after
    // this let the contact reach the manager.
    scene.car()->transform().setPosition(Vec3(0, 0, 50));
    e->frame();
    e->frame();
    EXPECT_EQ(prefs().getInt("HTD"), c.htd);
    EXPECT_FLOAT_EQ(scene.car()->getComponent<Rigidbody>()->drag(), c.drag);
    EXPECT_EQ(scene.car()->getComponent<VehicleController>()->brakeInput, 1);
    EXPECT_FLOAT_EQ(e->time().timeScale(), c.timeScale);
    const auto zoneHandle = Handle<GameObject>(zone);
    // Normal speed is restored so that slow motion can't stretch the zone's 1.2 s. The zone is
    // checked at about 1.0 s and again at 1.3 s, on either side of that limit.
    e->time().setTimeScale(1);
    e->runSeconds(1.0);
    EXPECT_FALSE(zoneHandle.missing()) << "the zone stays 1.2 s";
    e->runSeconds(0.3);
    EXPECT_TRUE(zoneHandle.missing());
    // The hook holds references to this round's zone and case, so it is dropped before they go out
    // of scope; a later scene build would otherwise use them after their end.
    extra = nullptr;
  }
}

}  // namespace
