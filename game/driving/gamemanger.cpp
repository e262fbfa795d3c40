#include "game/driving/gamemanger.h"

#include <array>
#include <initializer_list>

#include "engine/core/Engine.h"
#include "engine/prefs/Prefs.h"
#include "engine/render/RenderState.h"
#include "engine/services/Device.h"
#include "game/driving/Camerarotation.h"
#include "game/driving/activeparkingareas.h"
#include "game/frontend/AdsCallerManager.h"
#include "game/frontend/CustomAnalytics.h"
#include "game/frontend/RectangleBannerAd_aa.h"
#include "game/shared/DropErrors.h"
#include "game/shared/PrefKeys.h"
#include "game/shared/PrefMath.h"
#include "game/shared/LevelState.h"

namespace game {

using engine::at;
using engine::GameObject;


// ---------------------------------------------------------------------------
// The lesson tables

namespace {

struct LessonText {
  float headingLeft;   // yaw in left-hand traffic
  float headingRight;  // yaw in right-hand traffic
  const char* objective;
};

// The headings are single-precision values (166.481f is the float nearest to 166.481).
constexpr std::array<LessonText, gamemanger::kLessons> kLessonTexts{{
    {90.0f, 90.0f, "Start Engine, Put Seatbelt , Right Indicator"},  // 0
    {166.481f, 166.481f, "A yield or give way sign indicates that driver must stop if necessary or slow down the speed to give path to other Vehiicle"},  // 1
    {180.0f, 180.0f, "This is Stop Sign when you See this sign on road Must Stop"},  // 2
    {209.29f, 209.29f, "This is traffic light Sign you must stop at red light and Pass care Fully"},  // 3
    {-90.0f, -90.0f, "This is Sign Show Around about a Head Please Slow and Give way"},  // 4
    {-90.0f, -90.0f, "This Sign is for one way street traffic is moving in one direction"},  // 5
    {192.8f, 192.8f, "Get Ready for the test Red P-1"},  // 6
    {175.798f, 175.798f, "A left turn only sign indicates you can only execute a left turn but not a U-turn"},  // 7
    {63.401f, 67.50401f, "A U turn sign indicates you can turn your vehicle to opposite diection road"},  // 8
    {-90.0f, -90.0f, "this Sign indicate that you can left turn anytime with care"},  // 9
    {192.8f, 192.8f, "A Right turn only sign indicates you can only execute a Right turn but not a U-turn"},  // 10
    {-90.0f, 0.0f, "don't pass the car where solid line on the road"},  // 11
    {-90.0f, -90.0f, "Get Ready for the test Red P-2"},  // 12
    {90.0f, 90.0f, "this Sign indicate Speed Limit for vehicel on road"},  // 13
    {175.798f, 175.798f, "this Sign is Alert for Drivers to reduce speed in school zone"},  // 14
    {90.0f, 90.0f, "this Sign indicate Speed Limit for vehicel on road"},  // 15
    {63.401f, 67.50401f, "this sign shows road work a head, road closed"},  // 16
    {180.0f, 180.0f, "this Sign indicate Speed Limit for vehicel on road"},  // 17
    {180.0f, 180.0f, " This is Stop Sign no left turn allowed"},  // 18
    {90.0f, 90.0f, "this sign shows Do not enter road closed use alternate route "},  // 19
    {0.0f, 0.0f, "This is Stop Sign no Right turn allowed"},  // 20
    {63.401f, 67.50401f, "A no U turn sign indicates you that u turn not allowed"},  // 21
    {192.8f, 192.8f, "this sign mean parking is not allowed here driver must obey this sign"},  // 22
    {180.0f, 180.0f, "Get ready for the test Green P-2"},  // 23
    {-90.0f, -90.0f, "this sign show pedestrian ahead"},  // 24
    {0.0f, 0.0f, "this sign show do not ovetake Long turning vehicle"},  // 25
    {0.0f, 0.0f, "this sign show bcycle on the road side"},  // 26
    {0.0f, 0.0f, "Get ready for the test Green P-3"},  // 27
    {180.0f, 180.0f, "Get ready for the test Green P-4"},  // 28
    {192.8f, 192.8f, "Get ready for the test Green P-5"},  // 29
}};

// Free driving: the heading by drawn spawn number (0 keeps the scene's placement).
constexpr std::array<float, 10> kFreeDriveLeft{0, 166.481f, 180, 209.29f, -90, -90, 192.8f, 175.798f, 63.401f, -90};
constexpr std::array<float, 10> kFreeDriveRight{0, 166.481f, 180, 209.29f, -90, -90, 192.8f, 175.798f, 67.50401f, -90};

// A list of indices written as single numbers and inclusive ranges: {{4, 15}, 22}.
struct Span {
  int from, to;
  Span(int i) : from(i), to(i) {}  // NOLINT: implicit, for brace lists
  Span(int a, int b) : from(a), to(b) {}
};
using Ids = std::vector<int>;
Ids ids(std::initializer_list<Span> spans) {
  Ids out;
  for (const Span& s : spans)
    for (int i = s.from; i <= s.to; ++i) out.push_back(i);
  return out;
}
Ids join(Ids a, const Ids& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// What a lesson switches: indices into `disableobjects` (and into
// `enableobject` for the E lists). Every list gives final states; no object
// is named twice for one side, so the order they are applied in does not
// change the outcome.
struct Switches {
  Ids show, hide;
};
struct LessonSwitches {
  Switches both, left, right;
  Ids showE, hideE;
  int hintAt = -1;  // the "level_tutorial" value that shows the hint objects
  std::vector<gamemanger::ObjectRef gamemanger::*> hints;
};

// The two lane patterns; lesson 17 uses other objects in place of 22 and 23.
Switches laneA(int in22 = 22, int in23 = 23) { return {join(ids({{4, 15}}), {in22}), join(ids({{16, 20}}), {in23})}; }
Switches laneB(int in22 = 22, int in23 = 23) {
  return {join(ids({{4, 6}, 11, 12, {16, 20}}), {in23}), join(ids({{7, 10}, 13, 14}), {in22})};
}

std::array<LessonSwitches, gamemanger::kLessons> buildSwitches() {
  using G = gamemanger;
  std::array<LessonSwitches, G::kLessons> t;
  t[0].both = {ids({{0, 3}}), {}};
  t[1].both = {ids({{0, 3}}), {}};
  t[1].hintAt = 1;
  t[1].hints = {&G::givewayobject, &G::orbitcamobject};
  t[2].both = {ids({2, 32}), ids({0, 1, 3})};
  t[2].hintAt = 2;
  t[2].hints = {&G::stopobject};
  t[3].both = {ids({0, 1, 32}), ids({2})};
  t[3].hintAt = 3;
  t[3].hints = {&G::trafficsignalobject};
  t[4].both = {ids({{0, 2}, 32}), {}};
  t[4].showE = {3};
  t[4].hintAt = 4;
  t[4].hints = {&G::RoundAboutObject};
  t[5].both = {ids({{0, 2}, 4, 32}), {}};
  t[5].showE = {4, 5};
  t[6].both = {ids({{0, 2}, 32}), {}};
  t[7].both = {ids({2, 32}), ids({0, 1, {4, 15}})};
  t[7].showE = {8};
  t[8].both = {ids({{0, 2}, 32}), {}};
  t[8].left = laneA();
  t[8].right = laneB();
  t[8].showE = {9, 10};
  t[9].both = {ids({{0, 2}, 32}), {}};
  t[9].left = {{22}, {23}};
  t[9].right = laneB();
  t[9].showE = {11, 12};
  t[10].both = {ids({2, 32}), ids({0, 1, {4, 15}})};
  t[10].showE = {8};
  t[11].both = {ids({2, 32}), ids({0, 1, {4, 15}})};
  t[11].hideE = {9};
  t[11].hintAt = 11;
  t[11].hints = {&G::dontpassobj, &G::passobject};
  t[12].both = {ids({{0, 2}, {4, 15}, {24, 26}}), ids({3, 32})};
  t[12].showE = {13, 14};
  t[13].both = {ids({{0, 2}, 54}), ids({27, 28, 31, 32})};
  t[13].left = laneB();
  t[13].right = laneA();
  t[13].showE = {9};
  t[14].both = {ids({{0, 2}, 4, 31, 32}), {}};
  t[14].showE = {15};
  t[15].both = {ids({0, 1, {29, 31}}), ids({2, 3, 27, 28, 32})};
  t[15].left = laneA();
  t[15].right = laneB();
  t[16].both = {ids({2, 32}), ids({0, 1})};
  t[16].showE = {10};
  t[17].both = {ids({0, 1, 29, 30, 32, 55}), ids({2, 3, 27, 28, 31, 35})};
  t[17].left = laneA(33, 34);
  t[17].right = laneB(33, 34);
  t[18].both = {ids({2, 32}), ids({0, 1, 3})};
  t[18].showE = {16};
  t[19].both = {ids({2, 26, 32}), ids({0, 1, 24, 25})};
  t[19].showE = {10};
  t[20].both = {ids({2, 26, 32}), ids({0, 1})};
  t[20].showE = {16};
  t[21].both = {ids({{0, 2}, 32}), {}};
  t[21].left = laneA();
  t[21].right = laneB();
  t[21].showE = {9, 10};
  t[22].both = {ids({{0, 2}, 32, 47}), {}};
  t[22].showE = {19, 20};
  t[23].both = {ids({{0, 2}, 32, 56}), {}};
  t[23].left = laneA();
  t[23].right = laneB();
  t[23].showE = {19, 21};
  t[24].both = {ids({0, 1, {28, 30}}), ids({2, 3, 27, 31, 32})};
  t[25].both = {{}, ids({{0, 3}, 24, 25, 27, 31, 32, {38, 48}})};
  t[25].left = {{36}, {37}};
  t[25].right = {{37}, {36}};
  t[26].both = {ids({0, 1, 32}), ids({2})};
  t[27].both = {ids({0, 2, 24, 25, 27, 39, 42, 47}), ids({1, 3, 31, 32, 38, 40, 41, {43, 46}, 48})};
  t[27].left = {{49}, {}};
  t[27].right = {{50}, {}};
  t[28].both = {ids({0, 24, 25, 27, 39, 42}), ids({{1, 3}, 31, 32, 38, 40, 41, {43, 48}, 53})};
  t[28].left = {{51}, {}};
  t[28].right = {{52}, {}};
  t[29].both = {ids({0, 1, 32}), ids({2})};
  t[29].showE = {19, 20};
  return t;
}

const LessonSwitches& lessonSwitches(int n) {
  static const std::array<LessonSwitches, gamemanger::kLessons> table = buildSwitches();
  return at(table, n);
}

constexpr int kResultLayerMask = static_cast<int>(1u << 31);  // the result screen shows layer 31 only
constexpr float kResultDelay = 0.2f;
constexpr int kWinBonus = 500;
constexpr int kLowMemoryMB = 1024;
constexpr float kLowMemoryFarClip = 200;
constexpr int kFreeDriveSpawns = 10;  // draws 0..9; 0 keeps the scene's placement
constexpr int kMenuScene = 1;

engine::CanvasGroup& group(const gamemanger::ObjectRef& o) {
  engine::CanvasGroup* g = o->getComponent<engine::CanvasGroup>();
  if (!g) throw engine::MissingReference("no canvas group on " + o->path());
  return *g;
}
void setAlpha(const gamemanger::ObjectRef& o, float a) { group(o).setAlpha(a); }
void show(const gamemanger::ObjectRef& o, bool on) { o->setActive(on); }
void showAt(const gamemanger::Objects& v, long long i, bool on) { at(v, i)->setActive(on); }
void applySwitches(const gamemanger::Objects& v, const Switches& s) {
  for (int i : s.show) showAt(v, i, true);
  for (int i : s.hide) showAt(v, i, false);
}

bool isOne(engine::Prefs& prefs, const char* key) { return prefs.getInt(key, 0) == 1; }

void place(GameObject& car, const GameObject& spawn, float heading) {
  car.transform().setPosition(spawn.transform().position());
  car.transform().setEulerAngles(engine::Vec3(0, heading, 0));
}

void playClip(engine::AudioSource& source, const std::vector<engine::AudioClipRef>& clips, long long i) {
  source.clip = at(clips, i);
  source.play();
}

void event(const char* prefix, int n) { CustomAnalytics::eventMessage(prefix + std::to_string(n)); }

}  // namespace

float gamemanger::lessonHeading(int lesson, bool rightHandTraffic) {
  const LessonText& t = at(kLessonTexts, lesson);
  return rightHandTraffic ? t.headingRight : t.headingLeft;
}

const char* gamemanger::lessonObjective(int lesson) { return at(kLessonTexts, lesson).objective; }

engine::VehicleSettings& gamemanger::settings() {
  if (!settings_) settings_ = &engine::VehicleSettings::global();
  return *settings_;
}

// ---------------------------------------------------------------------------
// Creation and the first frame

void gamemanger::awake() {
  instance = this;
  engine().time().setTimeScale(1);
  controls::resetStyleUnlessChosen(engine().prefs());
  if (auto* device = engine().subsystem<engine::Device>()) device->stopBusyIndicator();
  dropErrors("gamemanger creation", [this] { creation(); });
}

void gamemanger::creation() {
  engine::Prefs& prefs = engine().prefs();
  AdCallerScriptComboObj = engine().findObjectOfType<AdsCallerManager>();
  AdCallerScriptComboObjrect = engine().findObjectOfType<RectangleBannerAd_aa>();

  carcam->cullingMask = engine::kAllLayers;  // every layer
  carcam->clearFlags = engine::ClearFlags::Skybox;
  prefs.setInt(keys::TotalScore, 0);
  const float volume = prefs.getFloat(keys::MusicVolume, keys::MusicVolumeDefault);
  gameplaysource->setVolume(volume);
  Source->setVolume(volume);
  show(choose_driving_side, prefs.getInt(keys::chooseside, 0) == 0);
  prefs.setInt(keys::showbtn, 0);
  setAlpha(controlsbtnamerican, 0);
  setAlpha(controlsbtnpakistan, 0);
  setAlpha(HUD, 0);
  prefs.setInt(keys::instructor, 2);

  if (manullevel) {  // editor test switch
    shared::Levelselection::levelnum = levecounter;
    lernova = drive;
  }
  updatecontrols();
  engine().time().setTimeScale(1);

  currentplayer = at(playervehicels, prefs.getInt(keys::whichcar, 0));
  show(currentplayer, true);
  show(Tutorialcomplete, false);
  show(levelfailpanel, false);
  levelnum = shared::Levelselection::levelnum;

  if (isOne(prefs, keys::pakistani_style)) showAt(indicatorbtn, 0, true);
  if (isOne(prefs, keys::american_style)) showAt(indicatorbtn, 1, true);

  if (isOne(prefs, keys::control_pakistani_style)) {
    showAt(autotoggleboth, 0, true);
    showAt(indicatorbtn, 0, true);
    controls::setToggle(at(hands, 0), true);
    controls::setToggle(at(hands, 1), false);
    controls::setToggle(at(controlsoptions, 0), true);
    controls::setToggle(at(controlsoptions, 1), false);
    show(controlsbtnamerican, false);
    show(controlsbtnpakistan, true);
  }
  if (isOne(prefs, keys::control_american_style)) {
    showAt(autotoggleboth, 1, true);
    showAt(indicatorbtn, 1, true);
    controls::setToggle(at(hands, 1), true);
    controls::setToggle(at(hands, 0), false);
    controls::setToggle(at(controlsoptions, 1), true);
    controls::setToggle(at(controlsoptions, 0), false);
    show(controlsbtnamerican, true);
    show(controlsbtnpakistan, false);
  }

  if (lernova) {
    playClip(*gameplaysource, gamesounds, 0);
    if (levelnum >= 0 && levelnum < kLessons) lessonSetup(levelnum);
  } else {
    freeDriveSetup();
  }
}

void gamemanger::applyLayoutControls() {
  engine::Prefs& prefs = engine().prefs();
  if (isOne(prefs, keys::control_pakistani_style)) {
    show(controlsbtnamerican, false);
    show(controlsbtnpakistan, true);
  }
  if (isOne(prefs, keys::control_american_style)) {
    show(controlsbtnamerican, true);
    show(controlsbtnpakistan, false);
  }
}

void gamemanger::lessonSetup(int n) {
  engine::Prefs& prefs = engine().prefs();
  const LessonSwitches& sw = lessonSwitches(n);
  const bool leftHand = isOne(prefs, keys::pakistani_style);
  const bool rightHand = isOne(prefs, keys::american_style);

  level_startevent(n);
  engine::LocalizedText* key = objective->gameObject().getComponent<engine::LocalizedText>();
  if (!key) throw engine::MissingReference("no localised text on the objective line");
  key->setKey("level" + std::to_string(n));
  cameraobject = engine().findObjectOfType<Camerarotation>();
  showAt(levelobjects, n, true);

  if (leftHand) {
    showAt(Pakistani_style, n, true);
    if (n != 1) showAt(american_style, n, false);  // lesson 1 leaves the other side's objects alone
    place(*currentplayer, *at(spawnpositons, n), lessonHeading(n, false));
    applySwitches(disableobjects, sw.left);
  }
  if (rightHand) {
    showAt(american_style, n, true);
    showAt(Pakistani_style, n, false);
    place(*currentplayer, *at(spawnpositonslefthand, n), lessonHeading(n, true));
    applySwitches(disableobjects, sw.right);
  }
  if (sw.hintAt >= 0 && prefs.getInt(keys::level_tutorial, 0) == sw.hintAt)
    for (ObjectRef gamemanger::*hint : sw.hints) show(this->*hint, true);

  applyLayoutControls();
  if (n == 0) {
    // The lesson walkthrough's panel, until its gas step; the dashboard
    // buttons keep their state.
    if (prefs.getInt(keys::tutorial, 0) == 0) {
      if (leftHand) show(Tutorialpanel, true);
      if (rightHand) show(Tutorialpanelleft, true);
    }
  } else {
    setAlpha(dashboadbtn, n == 1 ? 0.0f : 1.0f);
  }

  objective->setText(lessonObjective(n));
  engine::Image* sign = signsimags->getComponent<engine::Image>();
  if (!sign) throw engine::MissingReference("no image on the sign picture");
  sign->setSprite(at(signs, n));
  show(loadingscreen, true);

  applySwitches(disableobjects, sw.both);
  for (int i : sw.showE) showAt(enableobject, i, true);
  for (int i : sw.hideE) showAt(enableobject, i, false);

  if (n >= 27) {
    if (!otherskybox) throw engine::MissingReference("no sky box for the last lessons");
    engine::RenderSettings::setSkybox(otherskybox->name());
  }
}

void gamemanger::freeDriveSetup() {
  engine::Prefs& prefs = engine().prefs();
  playClip(*gameplaysource, gamesounds, 1);
  levelnum = 1;
  show(freemodelevel, true);
  cameraobject = engine().findObjectOfType<Camerarotation>();
  randomint = engine().randomRange(0, kFreeDriveSpawns);
  CustomAnalytics::eventMessage("free_mode_start");

  if (isOne(prefs, keys::pakistani_style)) {
    show(freepakdrive, true);
    show(freeamericandrive, false);
    if (randomint >= 1) place(*currentplayer, *at(spawnpositons, randomint), at(kFreeDriveLeft, randomint));
  }
  if (isOne(prefs, keys::american_style)) {
    show(freepakdrive, false);
    show(freeamericandrive, true);
    if (randomint >= 1) place(*currentplayer, *at(spawnpositons, randomint), at(kFreeDriveRight, randomint));
  }
  applyLayoutControls();
  setAlpha(dashboadbtn, 1);
}

void gamemanger::start() {
  dropErrors("gamemanger first frame", [this] {
    engine::Prefs& prefs = engine().prefs();
    cameraobject = engine().findObjectOfType<Camerarotation>();
    if (auto* device = engine().subsystem<engine::Device>())
      if (device->totalMemoryMB() <= kLowMemoryMB) carcam->farClip = kLowMemoryFarClip;

    if (shared::Levelselection::loadfromlevelselection) {
      // The intro orbit plays first; it lets the HUD show when it ends.
      cameraobject->gameObject().setActive(true);
      cameraobject->setEnabled(true);
      prefs.setInt(keys::showbtn, 0);
      setAlpha(controlsbtnamerican, 0);
      setAlpha(controlsbtnpakistan, 0);
      setAlpha(HUD, 0);
    } else {
      cameraobject->gameObject().setActive(false);
      prefs.setInt(keys::showbtn, 1);
      setAlpha(controlsbtnamerican, 1);
      setAlpha(controlsbtnpakistan, 1);
      setAlpha(HUD, 1);
    }
    const std::string score = std::to_string(prefs.getInt(keys::TotalScore, 0)) + "XP";
    totalxp->setText(score);
    american_totalxp->setText(score);
    controls::highlightStoredStyle(prefs, pickers());
  });
}

void gamemanger::enablecam() {
  cameraobject->setEnabled(true);
  if (AdsCallerManager* ads = AdCallerScriptComboObj.get()) ads->HideBanner();
}

void gamemanger::level_startevent(int n) { event("driving_level_start_", n); }
void gamemanger::level_complete_event(int n) { event("driving_level_clear_", n); }
void gamemanger::level_fail_event(int n) { event("driving_level_fail_", n); }
void gamemanger::level_restart_event(int n) { event("driving_level_restart_", n); }
void gamemanger::level_next_event(int n) { event("driving_level_next_", n); }
void gamemanger::level_menu_event(int n) { event("driving_level_menu_", n); }

// ---------------------------------------------------------------------------
// Control styles and layouts

void gamemanger::updatecontrols() {
  engine::Prefs& prefs = engine().prefs();
  const bool leftLayout = isOne(prefs, keys::control_pakistani_style);
  const bool rightLayout = isOne(prefs, keys::control_american_style);
  if (leftLayout) {
    show(Tutorialpanel, true);
    show(Tutorialpanelleft, false);
  }
  if (rightLayout) {
    show(Tutorialpanelleft, true);
    show(Tutorialpanel, false);
  }
  if (rightLayout) {
    show(controlsbtnamerican, true);
    show(controlsbtnpakistan, false);
    show(lefthandobject, true);
    show(lefthandobjectoption, true);
    show(righthandobject, false);
    show(righthandobjectoption, false);
    showAt(indicatorbtn, 1, true);
    showAt(indicatorbtn, 0, false);
    controls::setToggle(at(hands, 0), false);
    showAt(autotoggleboth, 1, true);
    showAt(autotoggleboth, 0, false);
  }
  if (leftLayout) {
    controls::setToggle(at(hands, 1), false);
    showAt(autotoggleboth, 1, false);
    showAt(autotoggleboth, 0, true);
    show(controlsbtnamerican, false);
    show(controlsbtnpakistan, true);
    show(righthandobject, true);
    show(righthandobjectoption, true);
    show(lefthandobject, false);
    show(lefthandobjectoption, false);
    showAt(indicatorbtn, 0, true);
    showAt(indicatorbtn, 1, false);
  }
}

void gamemanger::chooseStyle(controls::Style s) {
  controlstext->setKey(controls::info(s).label);
  controls::chooseStyle(engine().prefs(), pickers(), s, true);
}

void gamemanger::buttoncontrol() { chooseStyle(controls::Style::Buttons); }
void gamemanger::tilcontrol() { chooseStyle(controls::Style::Tilt); }
void gamemanger::steeringcontrol() { chooseStyle(controls::Style::SteeringWheel); }

void gamemanger::left() {
  engine::Prefs& prefs = engine().prefs();
  controls::reapplyStoredStyle(prefs, [this](controls::Style s) { chooseStyle(s); });
  if (controls::toggleOn(at(hands, 1))) {
    controls::writeLayoutKeys(prefs, controls::Layout::RightHandTraffic);
    controls::setToggle(at(hands, 1), true);
    controls::setToggle(at(hands, 0), false);
    controls::setToggle(at(controlsoptions, 1), true);
    controls::setToggle(at(controlsoptions, 0), false);
    updatecontrols();
  } else if (controls::toggleOn(at(hands, 0))) {
    controls::setToggle(at(hands, 1), false);
    controls::setToggle(at(hands, 0), true);
    controls::setToggle(at(controlsoptions, 1), false);
    controls::setToggle(at(controlsoptions, 0), true);
    updatecontrols();
  }
  updatecontrols();
}

void gamemanger::right() {
  engine::Prefs& prefs = engine().prefs();
  controls::reapplyStoredStyle(prefs, [this](controls::Style s) { chooseStyle(s); });
  if (controls::toggleOn(at(hands, 0))) {
    controls::writeLayoutKeys(prefs, controls::Layout::LeftHandTraffic);
    controls::setToggle(at(hands, 0), true);
    controls::setToggle(at(hands, 1), false);
    updatecontrols();
    controls::setToggle(at(controlsoptions, 0), true);
    controls::setToggle(at(controlsoptions, 1), false);
  } else if (controls::toggleOn(at(hands, 1))) {
    controls::setToggle(at(hands, 0), false);
    controls::setToggle(at(hands, 1), true);
    controls::setToggle(at(controlsoptions, 0), false);
    controls::setToggle(at(controlsoptions, 1), true);
    updatecontrols();
  }
  updatecontrols();
}

void gamemanger::leftside() {
  engine::Prefs& prefs = engine().prefs();
  if (controls::toggleOn(at(controlsoptions, 1))) {
    controls::writeLayoutKeys(prefs, controls::Layout::RightHandTraffic);
    controls::setToggle(at(controlsoptions, 1), true);
    controls::setToggle(at(controlsoptions, 0), false);
    updatecontrols();
  } else if (controls::toggleOn(at(controlsoptions, 0))) {
    controls::setToggle(at(controlsoptions, 1), false);
    controls::setToggle(at(controlsoptions, 0), true);
    updatecontrols();
  }
  updatecontrols();
}

void gamemanger::rightside() {
  engine::Prefs& prefs = engine().prefs();
  if (controls::toggleOn(at(controlsoptions, 0))) {
    controls::writeLayoutKeys(prefs, controls::Layout::LeftHandTraffic);
    updatecontrols();
    controls::setToggle(at(controlsoptions, 1), false);
  } else if (controls::toggleOn(at(controlsoptions, 1))) {
    controls::setToggle(at(controlsoptions, 0), false);
    controls::setToggle(at(controlsoptions, 1), true);
    updatecontrols();
  }
  updatecontrols();
}

void gamemanger::startgame() {
  engine::Prefs& prefs = engine().prefs();
  if (isOne(prefs, keys::control_pakistani_style)) {
    setAlpha(controlsbtnpakistan, 1);
    setAlpha(dashboadbtn, 1);
  }
  if (isOne(prefs, keys::control_american_style)) {
    setAlpha(controlsbtnamerican, 1);
    setAlpha(dashboadbtn, 1);
  }
}

namespace {
engine::Button& buttonOn(GameObject* btn) {
  if (!btn) throw engine::MissingReference("no button object given");
  engine::Button* b = btn->getComponent<engine::Button>();
  if (!b) throw engine::MissingReference("no button on " + btn->path());
  return *b;
}
}  // namespace

void gamemanger::selectedoption(GameObject* btn) { buttonOn(btn).setInteractable(true); }
void gamemanger::deoption(GameObject* btn) { buttonOn(btn).setInteractable(false); }
void gamemanger::selectedcontrol() { engine().prefs().setInt(keys::chooseside, 1); }

// ---------------------------------------------------------------------------
// The result flow

void gamemanger::update() {
  const std::string score = std::to_string(engine().prefs().getInt(keys::TotalScore, 0)) + "XP";
  totalxp->setText(score);
  american_totalxp->setText(score);
  dropErrors("gamemanger result", [this] {
    switch (takeResult()) {
      case Outcome::Won: completionSteps(); break;
      case Outcome::Failed: failureSteps(); break;
      case Outcome::None: break;
    }
    // The lesson's parking plot was reached: its two reveal objects go.
    activeparkingareas& reveal = activeparkingareas::Instance();
    if (reveal.disable) {
      showAt(disableobjects, 0, false);
      showAt(disableobjects, 1, false);
      reveal.disable = false;
    }
  });
}

void gamemanger::showResultScreen() {
  carcam->cullingMask = kResultLayerMask;
  carcam->clearFlags = engine::ClearFlags::SolidColor;
  if (RectangleBannerAd_aa* banner = AdCallerScriptComboObjrect.get()) banner->ShowBanner();
}

void gamemanger::completionSteps() {
  dashboard->setEnabled(false);
  show(levelsobjectdisable, false);
  show(cityobject, false);
  level_complete_event(levelnum);
  invoke(&gamemanger::tutorialcompletefunc, kResultDelay);
  showResultScreen();
  engine().prefs().setInt(keys::LvlCompleteAdCallDB, 1);
  show(controlsbtnamerican, false);
  show(controlsbtnpakistan, false);
}

void gamemanger::failureSteps() {
  dashboard->setEnabled(false);
  level_fail_event(levelnum);
  invoke(&gamemanger::levelfailfunc, kResultDelay);
  show(levelsobjectdisable, false);
  show(cityobject, false);
  showResultScreen();
  engine().prefs().setInt(keys::LvlFailedAdCallDB, 1);
  show(controlsbtnamerican, false);
  show(controlsbtnpakistan, false);
}

void gamemanger::tutorialcompletefunc() {
  engine::Prefs& prefs = engine().prefs();
  show(Tutorialcomplete, true);
  show(HUD, false);
  show(controlsbtnamerican, false);
  show(controlsbtnpakistan, false);
  prefs.setInt(keys::Reward, kWinBonus);
  prefs.setInt(keys::Reward, addSaturated(prefs.getInt(keys::TotalScore, 0), prefs.getInt(keys::Reward, 0)));
  addToInt(prefs, keys::Money, prefs.getInt(keys::Reward, 0));
  engine::Text* text = Tutorialcomplete->child(2)->child(2)->getComponent<engine::Text>();
  if (!text) throw engine::MissingReference("no reward text on the completion panel");
  text->setText("Reward=" + std::to_string(prefs.getInt(keys::Reward, 0)));
}

void gamemanger::levelfailfunc() {
  engine::Prefs& prefs = engine().prefs();
  show(levelfailpanel, true);
  show(HUD, false);
  show(controlsbtnamerican, false);
  show(controlsbtnpakistan, false);
  addToInt(prefs, keys::Money, prefs.getInt(keys::TotalScore, 0));
}

void gamemanger::setfunc(const std::string& what) {
  engine::Prefs& prefs = engine().prefs();
  if (what == "rest") {
    shared::Levelselection::loadfromlevelselection = false;
    engine().reloadActiveScene();
    if (RectangleBannerAd_aa* banner = AdCallerScriptComboObjrect.get()) banner->HideBanner();
    level_restart_event(levelnum);
  }
  if (what == "pause") {
    engine().time().setTimeScale(0);
    prefs.setInt(keys::PauseAdCallDB, 1);
    pausetextobject->setText(at(pauseobjective, levelnum));
    levetextnumber->setText(std::to_string(levelnum));
  }
  if (what == "resume") engine().time().setTimeScale(1);
  if (what == "menu") {
    if (RectangleBannerAd_aa* banner = AdCallerScriptComboObjrect.get()) banner->HideBanner();
    if (AdsCallerManager* ads = AdCallerScriptComboObj.get()) ads->ShowBanner();
    engine().time().setTimeScale(1);
    shared::Levelselection::loadfromlevelselection = false;
    shared::Levelselection::frommenu = false;
    // One press advances one lesson at most: the first step that runs clears `once`.
    for (int k = 0; k <= kLessons - 2; ++k) {
      if (shared::Levelselection::levelnum == k && once && prefs.getInt("level" + std::to_string(k + 1), 0) == 1) {
        engine().loadSceneAsync(blockScene(k + 1));
        engine().unloadUnusedAssets();
        shared::Levelselection::levelnum = k + 1;
        once = false;
        level_next_event(levelnum);
      }
    }
  }
  if (what == "home") {
    engine().loadScene(kMenuScene);
    if (RectangleBannerAd_aa* banner = AdCallerScriptComboObjrect.get()) banner->HideBanner();
    if (AdsCallerManager* ads = AdCallerScriptComboObj.get()) ads->ShowBanner();
    level_menu_event(levelnum);
    engine().time().setTimeScale(1);
  }
}

void gamemanger::MakeSound() {
  const int horn = engine().prefs().getInt(keys::hornnumber, 0);
  if (horn < 0 || horn >= static_cast<int>(Clips.size()) || !Clips[static_cast<size_t>(horn)]) return;  // no such horn
  Source->clip = Clips[static_cast<size_t>(horn)];
  Source->play();
}

void gamemanger::res1() { engine::Screen::setResolution(1024, 576, true); }
void gamemanger::res2() { engine::Screen::setResolution(1920, 1080, true); }
void gamemanger::hideman() { show(hid, false); }

}  // namespace game
