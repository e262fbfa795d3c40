// The game's additions to the vehicle package: the first-gas latch, the
// three-view switch and viewcam, the dashboard layouts and shown speed, the
// indicator buttons with their mirror views, the gear buttons, and the lazily
// found single instances.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/input/Input.h"
#include "engine/physics/Physics.h"
#include "engine/prefs/Prefs.h"
#include "engine/core/Registry.h"
#include "engine/services/Device.h"
#include "engine/ui/UiSystem.h"
#include "engine/ui/Widgets.h"
#include "engine/vehicle/Vehicle.h"
#include "game/driving/Driving.h"
#include "game/driving/DrivingTypes.h"
#include "game/GameTypes.h"
#include "game/shared/PrefKeys.h"

using namespace engine;
using namespace game;

namespace {

// Frames of this length carry one fixed step's worth of time, so a count of frames is also a count
// of physics steps.
constexpr Micros kStep = Time::kFixedStep;

// An engine with input, the interface, physics and the player's car (a
// CarController on a body, no wheels: it floats where it is put).
struct Scene {
  // Declared first because `in` and `ui` are references to subsystems it owns: it must be built
  // before them and outlive them.
  Engine e;
  Input& in;
  UiSystem& ui;
  CarController* car;

  Scene()
      : in(static_cast<Input&>(e.addSubsystem(std::make_unique<Input>()))),
        ui(static_cast<UiSystem&>(e.addSubsystem(std::make_unique<UiSystem>()))) {
    registerDrivingTypes(e.registry());
    PhysicsWorld::install(e);
    GameObject* o = e.createObject("Car");
    // Without gravity the body stays where it is put, as there are no wheels or ground to carry
    // it.
    o->addComponent<Rigidbody>()->setUseGravity(false);
    car = o->addComponent<CarController>();
    // One frame lets the car's components start, so the tests begin with a running controller.
    e.frame(kStep);
  }
  Prefs& prefs() { return e.prefs(); }

  // Holds the car at `kmh` along its heading for the frames that follow,
  // which run with no physics steps.
  void holdSpeed(float kmh) {
    // A time scale of 0 stops the physics steps that could change the velocity, while the frame
    // updates that read the speed still run. It stays 0 for the rest of the scene.
    e.time().setTimeScale(0);
    // Speeds are given in km/h and the body takes metres per second, so 100 becomes 100 / 3.6,
    // about 27.8.
    car->body()->setVelocity(car->transform().forward() * (kmh / 3.6f));
  }
};

// ---------------------------------------------------------------------------
// First-gas latch

TEST(CarAdditionsLatch, FirstGasRecordsTheLeftIndicatorOnce) {
  // The first gas copies whether the left indicator alone is on into `leftblink` and stores the
  // latch. Hazards light the left side too but count as not left.
  struct Case {
    const char* name;
    IndicatorState indicator;
    bool byKey;  // the gas from the UpArrow key rather than set directly
    bool leftblink;
  };
  const Case cases[] = {
      {"left on", IndicatorState::Left, false, true},
      {"right on", IndicatorState::Right, false, false},
      {"hazards", IndicatorState::All, false, false},
      {"left on, gas key", IndicatorState::Left, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Scene s;
    s.car->indicatorState = c.indicator;
    s.e.runFrames(3, kStep);  // no gas yet: nothing
    EXPECT_EQ(s.prefs().getInt(keys::leftnav, 0), 0);
    if (c.byKey) {
      s.in.pressKey("UpArrow");
    } else {
      // With player control off, the gas set by hand is not replaced by what the input says. The
      // key case leaves it on, so that the gas comes through the input.
      s.car->playerControlled = false;
      s.car->gasInput = 0.5f;
    }
    s.e.runFrames(2, kStep);
    EXPECT_EQ(s.car->leftblink, c.leftblink);
    // The latch is stored whatever the indicator showed, so a first gas with the right one on uses
    // up the only chance as well.
    EXPECT_EQ(s.prefs().getInt(keys::leftnav, 0), 1);

    // Once per installation: a later first gas changes nothing.
    s.car->leftblink = !c.leftblink;
    s.car->indicatorState = c.leftblink ? IndicatorState::Off : IndicatorState::Left;
    s.e.runFrames(2, kStep);
    EXPECT_EQ(s.car->leftblink, !c.leftblink);
  }
}

TEST(CarAdditionsLatch, StoredLatchKeepsItFromFiring) {
  Scene s;
  // Stored before any gas is given. Left indicator and full gas would otherwise set `leftblink`,
  // as the first case of the test above shows.
  s.prefs().setInt(keys::leftnav, 1);  // fired in an earlier session
  s.car->playerControlled = false;
  s.car->indicatorState = IndicatorState::Left;
  s.car->gasInput = 1;
  s.e.runFrames(2, kStep);
  EXPECT_FALSE(s.car->leftblink);
}

// ---------------------------------------------------------------------------
// Orbit camera

TEST(CarAdditionsCamera, ViewSwitch) {
  // The views go round from 0 to 1 (hood) to 2 (wheel) and back to 0, and a view that is switched
  // off is passed over. With both off the camera stays at 0. The flag is true only when the switch
  // ends in the hood view.
  struct Case {
    bool hood, wheel;
    int from, to;
    bool flag;
  };
  const Case cases[] = {
      {false, true, 0, 2, false},  // no hood view: straight to the wheel view
      {true, true, 0, 1, true},
      {true, true, 1, 2, false},   // from the hood view the flag drops
      {true, true, 2, 0, false},
      {true, false, 1, 0, false},
      {false, false, 0, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("hood " + std::to_string(c.hood) + " wheel " + std::to_string(c.wheel) + " from " +
                 std::to_string(c.from));
    Scene s;
    auto* cam = s.e.createObject("Camera")->addComponent<OrbitCamera>();
    cam->useHoodView = c.hood;
    // Both camera points exist in every case, so only the two use flags decide which views are
    // skipped.
    cam->hoodCameraPoint = s.e.createObject("Hood", &s.car->gameObject());
    cam->useWheelView = c.wheel;
    cam->wheelCameraPoint = s.e.createObject("WheelView", &s.car->gameObject());
    cam->cameraMode = c.from;
    // Set after the component is added, because creating the camera clears the flag. It is true
    // only when starting from the hood view, which is the state changeView expects to find there.
    OrbitCamera::camerachangebool = c.from == 1;
    cam->changeView();
    EXPECT_EQ(cam->cameraMode, c.to);
    EXPECT_EQ(OrbitCamera::camerachangebool, c.flag);
  }
}

TEST(CarAdditionsCamera, FlagClearedWhenACameraIsCreatedAndFollowsTheButton) {
  Scene s;
  // Raised first, so that the check below can see the new camera clear it.
  OrbitCamera::camerachangebool = true;
  auto* cam = s.e.createObject("Camera")->addComponent<OrbitCamera>();
  EXPECT_FALSE(OrbitCamera::camerachangebool);
  cam->hoodCameraPoint = s.e.createObject("Hood", &s.car->gameObject());
  GameObject* button = s.e.createObject("ChangeView");
  // The button needs an area on screen, or the tap below would have nothing to hit.
  button->addComponent<UiRect>()->setRect(Vec4(0, 0, 10, 10));
  button->addComponent<DashboardButton>()->buttonType = VehicleDashboardButton::ButtonType::ChangeView;
  ASSERT_TRUE(s.ui.tap(*button));  // the package's button reaches the game's switch
  EXPECT_EQ(cam->cameraMode, VehicleCamera::Hood);
  EXPECT_TRUE(OrbitCamera::camerachangebool);
}

TEST(CarAdditionsCamera, ViewcamNudgesTheOrbit) {
  struct Case {
    float x, y;
  };
  // viewcam adds a small amount of its own to each nudge: frame time times 2.5 times 0.02. The
  // case with no nudge shows this amount alone.
  const float drift = 0.016667f * 2.5f * 0.02f;  // about 0.00083 at 60 frames per second
  for (const Case& c : {Case{0, 0}, Case{-0.4f, 0.05f}, Case{0.4f, -0.1f}}) {
    Scene s;
    auto* cam = s.e.createObject("Camera")->addComponent<OrbitCamera>();
    // The scene's first frame was one physics step long. These give viewcam a sixtieth of a second
    // as the frame time, which `drift` is worked out from.
    s.e.runFrames(3);  // 60 frames per second
    cam->orbitX = 10;
    cam->orbitY = 5;
    // Not zero, so that the reset of the timer by viewcam can be seen.
    cam->orbitResetTimer = 1.5f;
    cam->viewcam(c.x, c.y);
    EXPECT_NEAR(cam->orbitX, 10 + c.x + drift, 1e-5f);
    // The vertical nudge is subtracted and so is the drift. With y = 0.05 the orbit goes from 5 to
    // 5 - 0.05 - 0.00083, about 4.9492.
    EXPECT_NEAR(cam->orbitY, 5 - c.y - drift, 1e-5f);
    EXPECT_EQ(cam->orbitResetTimer, 0);
  }
  EXPECT_NEAR(drift, 0.00083f, 0.00001f);
}

// ---------------------------------------------------------------------------
// Dashboard display

struct Hud {
  GameObject* top;
  GameObject* standard;
  GameObject* mirrored;
  GameObject* gauges;
  GameObject* menu;
  Text* label;
  Text* labelMirrored;
  DashboardDisplay* dash;
};

// Builds a dashboard with one object for each group it can show. Each speed label is optional,
// because the display works out its speed only when at least one of them is there.
Hud buildHud(Engine& e, bool standardLabel = true, bool mirroredLabel = true) {
  // Zeroed, so that a label which is not built stays null and the tests can ask for it.
  Hud h{};
  GameObject* root = e.createObject("HUD");
  h.top = e.createObject("Top", root);
  h.standard = e.createObject("Controls", root);
  h.mirrored = e.createObject("ControlsLeftHand", root);
  h.gauges = e.createObject("Gauges", root);
  h.menu = e.createObject("Menu", root);
  h.dash = root->addComponent<DashboardDisplay>();
  h.dash->topButtons = h.top;
  h.dash->controllerButtons = h.standard;
  h.dash->controllerButtonslefthand = h.mirrored;
  h.dash->gauges = h.gauges;
  h.dash->customizationMenu = h.menu;
  if (standardLabel) h.dash->speedLabel = h.label = e.createObject("Speed", h.standard)->addComponent<Text>();
  if (mirroredLabel)
    h.dash->KMHLabel_america = h.labelMirrored = e.createObject("SpeedLeftHand", h.mirrored)->addComponent<Text>();
  return h;
}

TEST(CarAdditionsDashboard, LayoutByModeAndKeys) {
  using M = VehicleDashboard::DisplayMode;
  // The keys decide only in Full mode. In the Customization row the mirrored controls stay on
  // although their key is 0, and in the TopButtonsOnly row the standard ones do.
  struct Case {
    M mode;
    int standardKey, mirroredKey;
    bool standardBefore, mirroredBefore;
    bool top, standard, mirrored, gauges, menu;
  };
  const Case cases[] = {
      {M::Full, 1, 1, true, false, true, false, true, true, false},  // both keys: the mirrored wins
      {M::Full, 1, 0, false, true, true, true, false, true, false},
      {M::Full, 0, 1, true, false, true, false, true, true, false},
      {M::Full, 0, 0, false, true, true, false, true, true, false},  // neither key: untouched
      {M::Customization, 1, 0, true, true, false, false, true, false, true},
      {M::TopButtonsOnly, 0, 1, true, true, true, true, false, false, false},
      {M::Off, 1, 1, true, true, false, false, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("mode " + std::to_string(static_cast<int>(c.mode)) + " keys " + std::to_string(c.standardKey) +
                 std::to_string(c.mirroredKey));
    Scene s;
    Hud h = buildHud(s.e);
    s.prefs().setInt(keys::control_pakistani_style, c.standardKey);
    s.prefs().setInt(keys::control_american_style, c.mirroredKey);
    // Each case sets both groups by hand, since two of the rows prove that a group is left as it
    // was and need a known start.
    h.standard->setActive(c.standardBefore);
    h.mirrored->setActive(c.mirroredBefore);
    h.dash->displayMode = c.mode;
    s.e.frame(kStep);
    EXPECT_EQ(h.top->activeSelf(), c.top);
    EXPECT_EQ(h.standard->activeSelf(), c.standard);
    EXPECT_EQ(h.mirrored->activeSelf(), c.mirrored);
    EXPECT_EQ(h.gauges->activeSelf(), c.gauges);
    EXPECT_EQ(h.menu->activeSelf(), c.menu);
  }
}

TEST(CarAdditionsDashboard, MissingGroupsAreSkipped) {
  Scene s;
  auto* dash = s.e.createObject("HUD")->addComponent<DashboardDisplay>();
  s.prefs().setInt(keys::control_pakistani_style, 1);
  s.prefs().setInt(keys::control_american_style, 1);
  // Full mode shows groups and Off hides them, so the two together use the unset pointers both
  // ways. An access through one of them would show up in the error count.
  for (auto mode : {VehicleDashboard::DisplayMode::Full, VehicleDashboard::DisplayMode::Off}) {
    dash->displayMode = mode;
    s.e.frame(kStep);
  }
  EXPECT_EQ(s.e.log().errorCount(), 0u);
  EXPECT_EQ(dash->speed, 0);
}

// The shown figure is 0.87 of the real speed, so 100 km/h reads 87. In mph the standard label
// shows 62 (about 0.62 of the speed) with its unit on a second line, while the mirrored label and
// `speed` keep to 87.
TEST(CarAdditionsDashboard, ShownSpeedAt100Kmh) {
  struct Case {
    const char* name;
    SpeedUnits units;
    bool standardLabel, mirroredLabel;
    const char* standardText;
    const char* mirroredText;
    float speed;
  };
  const Case cases[] = {
      {"km/h", SpeedUnits::Kmh, true, true, "87", "87", 87.0f},
      {"mph: speed updated too", SpeedUnits::Mph, true, true, "62\nMPH", "87", 87.0f},
      {"neither label", SpeedUnits::Kmh, false, false, "", "", 0.0f},
      {"mirrored label only", SpeedUnits::Kmh, false, true, "", "87", 87.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Scene s;
    Hud h = buildHud(s.e, c.standardLabel, c.mirroredLabel);
    // Set in every case, because the settings are global and a case must not rely on the units
    // another one chose.
    VehicleSettings::global().units = c.units;
    s.holdSpeed(100);
    s.e.frame();
    // The label is null in the cases that leave it out, and then only `speed` is checked.
    if (h.label) {
      EXPECT_EQ(h.label->text(), c.standardText);
    }
    if (h.labelMirrored) {
      EXPECT_EQ(h.labelMirrored->text(), c.mirroredText);
    }
    EXPECT_NEAR(h.dash->speed, c.speed, 1e-3f);
    EXPECT_EQ(s.e.log().errorCount(), 0u);
  }
}

TEST(CarAdditionsDashboard, TheGearLabelAndGaugeKeepThePackagesUpdates) {
  for (bool labels : {true, false}) {
    SCOPED_TRACE(labels ? "with speed labels" : "without speed labels");
    Scene s;
    Hud h = buildHud(s.e, labels, labels);
    auto* gear = s.e.createObject("Gear", h.gauges)->addComponent<Text>();
    auto* gauge = s.e.createObject("Gauge", h.gauges)->addComponent<Image>();
    h.dash->gearLabel = gear;
    h.dash->speedGauge = gauge;
    // The gauge uses the real speed and not the shown one: 100 of 200 fills half of it, where 87
    // would fill only 0.435.
    s.car->topSpeedKmh = 200;
    s.holdSpeed(100);
    s.e.frame();
    EXPECT_EQ(gear->text(), "1");
    EXPECT_NEAR(gauge->fillAmount(), 0.5f, 1e-3f);
    // The car stays in the same gear, so the label's change to N comes from the neutral flag
    // alone.
    s.car->neutral = true;
    s.e.frame();
    EXPECT_EQ(gear->text(), "N");
    EXPECT_NEAR(h.dash->speed, labels ? 87.0f : 0.0f, 1e-3f) << "with neither label `speed` stays as it was";
  }
}

// The needle turns by the same number the standard label would print, in either unit, and does so
// even when there is no label. On this dial 87 is half scale, or -120 degrees, and 62 is about
// -85.5.
TEST(CarAdditionsDashboard, TheNeedleReadsTheStandardLabelsNumber) {
  struct Case {
    SpeedUnits units;
    bool labels;
    float rotation;  // at 100 km/h on a 0..174 dial sweeping 240 degrees
  };
  const Case cases[] = {
      {SpeedUnits::Kmh, true, -87.0f / 174 * 240},
      {SpeedUnits::Mph, true, -62.0f / 174 * 240},
      {SpeedUnits::Kmh, false, -87.0f / 174 * 240},  // labels or not
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.units == SpeedUnits::Mph ? "mph" : "km/h");
    Scene s;
    Hud h = buildHud(s.e, c.labels, c.labels);
    auto* needle = s.e.createObject("Needle", h.gauges)->addComponent<engine::UiRect>();
    h.dash->speedNeedle = needle;
    h.dash->needleTopSpeed = 174;
    VehicleSettings::global().units = c.units;
    s.holdSpeed(0);
    s.e.frame();
    EXPECT_FLOAT_EQ(needle->rotation(), 0) << "at rest";
    s.holdSpeed(100);
    s.e.frame();
    EXPECT_NEAR(needle->rotation(), c.rotation, 0.01f);
    // Fast enough to pass the end of the dial in both units: 300 km/h gives 261, or about 186 in
    // mph, against a top of 174.
    s.holdSpeed(300);
    s.e.frame();
    EXPECT_NEAR(needle->rotation(), -240, 0.01f) << "clamped at full scale";
  }
}

TEST(CarAdditionsDashboard, SpeedFollowsTheCarEveryFrame) {
  Scene s;
  Hud h = buildHud(s.e);
  // The units are mph on purpose: `speed` still follows the 0.87 factor, so 30 km/h gives 26.1.
  // The last speed of 0 shows that it comes down again and does not hold the highest value.
  VehicleSettings::global().units = SpeedUnits::Mph;
  for (float kmh : {30.0f, 55.5f, 0.0f}) {
    s.holdSpeed(kmh);
    s.e.frame();
    EXPECT_NEAR(h.dash->speed, kmh * 0.87f, 1e-3f);
  }
}

// ---------------------------------------------------------------------------
// Dashboard buttons

TEST(CarAdditionsButtons, IndicatorsAndMirrorViews) {
  using T = VehicleDashboardButton::ButtonType;
  // One press and the state expected right after it. The presses of a case share a scene, so each
  // starts from what the one before it left.
  struct Press {
    T button;
    IndicatorState state;
    bool leftMirror, rightMirror, leftblink;
  };
  struct Case {
    const char* name;
    // The mirrors need more than 1024 MB: at 1024 they are left alone and at 1025 they work, which
    // is why both values are in the table.
    int memoryMB;
    std::vector<Press> presses;
  };
  // The mirrors start with the left one hidden and the right one shown, and
  // leftblink true, so that untouched values show.
  const Case cases[] = {
      {"left twice, 2048 MB",
       2048,
       {{T::LeftIndicator, IndicatorState::Left, true, false, true},
        {T::LeftIndicator, IndicatorState::Off, false, false, false}}},
      {"left twice, 1024 MB: mirrors untouched",
       1024,
       {{T::LeftIndicator, IndicatorState::Left, false, true, true},
        {T::LeftIndicator, IndicatorState::Off, false, true, false}}},
      {"left once, 1025 MB", 1025, {{T::LeftIndicator, IndicatorState::Left, true, false, true}}},
      {"right twice, 2048 MB: leftblink untouched",
       2048,
       {{T::RightIndicator, IndicatorState::Right, false, true, true},
        {T::RightIndicator, IndicatorState::Off, false, false, true}}},
      {"left then right, 2048 MB",
       2048,
       {{T::LeftIndicator, IndicatorState::Left, true, false, true},
        {T::RightIndicator, IndicatorState::Right, false, true, true}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Scene s;
    Device::install(s.e).setMemoryMB(c.memoryMB);
    GameObject* left = s.e.createObject("LeftMirror");
    GameObject* right = s.e.createObject("RightMirror");
    left->setActive(false);
    s.car->leftblink = true;
    std::vector<GameObject*> buttons;
    for (T type : {T::LeftIndicator, T::RightIndicator}) {
      GameObject* o = s.e.createObject("Indicator");
      o->addComponent<UiRect>()->setRect(Vec4(0, 0, 10, 10));
      auto* b = o->addComponent<DashboardButton>();
      b->buttonType = type;
      // Both buttons get both mirrors, because pressing one side also has to hide the mirror of
      // the other.
      b->left_mirror = left;
      b->right_mirror = right;
      buttons.push_back(o);
    }
    for (const Press& p : c.presses) {
      // The index relies on the order of the loop above, left button first and right button
      // second. The presses go through the interface, so the way from tap to click is tested as
      // well.
      ASSERT_TRUE(s.ui.tap(*buttons[p.button == T::LeftIndicator ? 0 : 1]));
      EXPECT_EQ(s.car->indicatorState, p.state);
      EXPECT_EQ(left->activeSelf(), p.leftMirror);
      EXPECT_EQ(right->activeSelf(), p.rightMirror);
      EXPECT_EQ(s.car->leftblink, p.leftblink);
    }
  }
}

// A kind the game does not treat specially must still reach the package's own handling. No mirrors
// are set here, so it must work without them.
TEST(CarAdditionsButtons, OtherKindsKeepThePackageBehaviour) {
  Scene s;
  GameObject* o = s.e.createObject("LowBeam");
  o->addComponent<UiRect>()->setRect(Vec4(0, 0, 10, 10));
  o->addComponent<DashboardButton>()->buttonType = VehicleDashboardButton::ButtonType::LowBeam;
  ASSERT_TRUE(s.ui.tap(*o));
  EXPECT_TRUE(s.car->lowBeam);
}

TEST(CarAdditionsButtons, GearButtonsByGearDirection) {
  struct Case {
    int gearDirection;
    int target;
    bool neutral;
  };
  // The car starts in first gear with the neutral flag set.
  for (const Case& c : {Case{0, 0, false}, Case{-1, 0, false}, Case{2, -1, false}, Case{1, -1, true},
                        Case{7, 0, true}}) {
    SCOPED_TRACE(c.gearDirection);
    Scene s;
    // Set beforehand so that the cases which clear it differ from those which leave it.
    s.car->neutral = true;
    auto* b = s.e.createObject("Gear")->addComponent<DashboardButton>();
    b->gearDirection = c.gearDirection;
    b->onbuttondown();
    EXPECT_TRUE(s.e.log().contains("buttondown"));
    // The target changes at once, while the gear itself follows only after the change delay, so
    // the two are checked on either side of the frames below.
    EXPECT_EQ(s.car->targetGear(), c.target);
    EXPECT_EQ(s.car->neutral, c.neutral);
    // Unlike ChangeGear, tested next, this button does not make the car semi-automatic.
    EXPECT_FALSE(s.car->semiAutomatic);
    s.e.runFrames(20, kStep);  // the package's change delay
    EXPECT_EQ(s.car->gear(), c.target);
  }
}

TEST(CarAdditionsButtons, GearSelector) {
  struct Case {
    int direction;
    int target;
    bool neutral;
    float slide;
  };
  // The car starts in first gear with the neutral flag set and the marker at 0.5.
  for (const Case& c : {Case{0, 0, false, 0}, Case{2, -1, false, 1}, Case{1, 0, true, 0.5f}, Case{4, 0, true, 0.5f}}) {
    SCOPED_TRACE(c.direction);
    Scene s;
    s.car->neutral = true;
    auto* marker = s.e.createObject("Slide")->addComponent<Scrollbar>();
    marker->setValue(0.5f);
    auto* b = s.e.createObject("Selector")->addComponent<DashboardButton>();
    b->slide = marker;
    b->ChangeGear(c.direction);
    // Holds for every row, even for direction 4, which picks no gear.
    EXPECT_TRUE(s.car->semiAutomatic);
    EXPECT_EQ(s.car->targetGear(), c.target);
    EXPECT_EQ(s.car->neutral, c.neutral);
    EXPECT_FLOAT_EQ(marker->value(), c.slide);
  }
}

TEST(CarAdditionsButtons, WithoutACarNothingHappens) {
  // A bare engine, because Scene would bring a car with it.
  Engine e;
  registerDrivingTypes(e.registry());
  // Well above the memory limit for the mirrors, so the missing car is the only reason for the
  // left mirror to stay hidden.
  Device::install(e).setMemoryMB(4096);
  GameObject* mirror = e.createObject("LeftMirror");
  mirror->setActive(false);
  auto* b = e.createObject("Button")->addComponent<DashboardButton>();
  b->left_mirror = mirror;
  b->buttonType = VehicleDashboardButton::ButtonType::LeftIndicator;
  // Called directly, as this engine has no interface to tap through.
  b->click();
  b->onbuttondown();
  b->ChangeGear(2);
  EXPECT_FALSE(mirror->activeSelf());
  // Looks with findObjectOfType, because CarController::Instance would create a controller when it
  // finds none and so spoil the check.
  EXPECT_EQ(e.findObjectOfType<CarController>(), nullptr);  // no stand-by car made either
}

// ---------------------------------------------------------------------------
// Single instances

TEST(CarAdditionsInstance, FindsRefindsAfterASceneLoadAndCreates) {
  // Instance searches the scene once, keeps what it found in the static `instance`, and searches
  // again when that object is gone. If the search finds nothing it creates an object of its own.
  Engine e;
  registerDrivingTypes(e.registry());
  for (int i = 0; i < 2; ++i)
    e.registerScene({i, "Scene" + std::to_string(i), [](Engine& en) {
                       GameObject* o = en.createObject("Player");
                       o->addComponent<CarController>();
                       o->addComponent<DashboardDisplay>();
                     }});
  e.loadSceneNow(0);
  CarController* first = e.findObjectOfType<CarController>();
  DashboardDisplay* firstDash = e.findObjectOfType<DashboardDisplay>();
  EXPECT_EQ(&CarController::Instance(), first);
  EXPECT_EQ(CarController::instance.get(), first);
  EXPECT_EQ(&DashboardDisplay::Instance(), firstDash);

  // Loading the second scene destroys the first one's player. The static handle must notice this,
  // or Instance would return a reference to a dead object.
  e.loadSceneNow(1);  // the cached ones went with their scene
  EXPECT_TRUE(CarController::instance.missing());
  CarController* second = e.findObjectOfType<CarController>();
  ASSERT_NE(second, nullptr);
  EXPECT_NE(second, first);
  EXPECT_EQ(&CarController::Instance(), second);
  EXPECT_EQ(&DashboardDisplay::Instance(), e.findObjectOfType<DashboardDisplay>());

  // A disabled controller on an active object is still found.
  second->setEnabled(false);
  // Clearing the handle forces a new search. Without this the cached controller would be returned
  // and the search would not be tested.
  CarController::instance = nullptr;
  EXPECT_EQ(&CarController::Instance(), second);

  // The player carries the dashboard too, so this removes both kinds at once and both lookups
  // below have to create one. The frame in between lets the destruction take effect first.
  e.destroy(&second->gameObject());
  e.frame();
  CarController& made = CarController::Instance();  // none left: a stand-by one
  EXPECT_EQ(made.gameObject().name(), "CarController");
  // A second call must return the controller just made, not add another to the scene.
  EXPECT_EQ(&CarController::Instance(), &made);
  EXPECT_FALSE(made.leftblink);
  DashboardDisplay& dash = DashboardDisplay::Instance();
  EXPECT_EQ(&DashboardDisplay::Instance(), &dash);
  e.frame();  // a stand-by controller with no body runs harmlessly
  EXPECT_EQ(e.log().errorCount(), 0u);
}

TEST(CarAdditionsRegistry, EveryNewEngineGetsEveryGameType) {
  // Two engines one after the other: if registering were remembered for the whole process and not
  // for each registry, the second would come up without the types.
  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE(run);
    Engine e;
    game::registerGameTypes(e.registry());
    for (const char* type : {"CarController", "gamemanger", "hideafter", "Levelselection", "car_hit_check", "Stopsgin",
                             "VehicleController", "Button"})
      EXPECT_NE(e.registry().find(type), nullptr) << type;
  }
}

TEST(CarAdditionsRegistry, TypesWithTheirFieldsAndMethods) {
  Engine e;
  registerDrivingTypes(e.registry());
  // Registering twice in one registry must be harmless, since the lookups below run after the
  // second call.
  registerDrivingTypes(e.registry());  // again: nothing
  const TypeInfo* car = e.registry().find("CarController");
  ASSERT_NE(car, nullptr);
  EXPECT_NE(car->field("leftblink"), nullptr);
  EXPECT_NE(car->field("indicatorState"), nullptr);  // the package's fields come along
  EXPECT_NE(car->method("startEngine"), nullptr);
  const TypeInfo* button = e.registry().find("DashboardButton");
  ASSERT_NE(button, nullptr);
  EXPECT_NE(button->field("gearDirection"), nullptr);
  EXPECT_NE(button->field("buttonType"), nullptr);
  ASSERT_NE(button->method("ChangeGear"), nullptr);
  // The method takes a number, so a binding in a scene can pass the gear direction along with the
  // call.
  EXPECT_EQ(button->method("ChangeGear")->arg, MethodArg::Kind::Number);
  EXPECT_NE(button->method("onbuttondown"), nullptr);
  EXPECT_NE(e.registry().find("OrbitCamera")->method("changeView"), nullptr);
  EXPECT_NE(e.registry().find("DashboardDisplay")->field("KMHLabel_america"), nullptr);

  // Bound in a scene, ChangeGear reaches the game's operation.
  GameObject* o = e.createObject("Car");
  auto* c = o->addComponent<CarController>();
  auto* b = e.createObject("Selector")->addComponent<DashboardButton>();
  // Calls the method through its registered entry, the way a scene binding would. The 2.0 arrives
  // as direction 2, which gives the target -1 as in the GearSelector table.
  MethodBinding bind{b, button->method("ChangeGear"), MethodArg::of(2.0), false, {}};
  bind.call();
  EXPECT_EQ(c->targetGear(), -1);
  EXPECT_TRUE(c->semiAutomatic);
}

}  // namespace
