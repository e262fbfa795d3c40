/*
 * Runs a driving level from scene load to its result. awake resets shared state, picks the car and
 * sets up either a numbered lesson from `lessontable` or a random free drive; start then decides
 * whether the intro orbit plays or the HUD shows at once. update polls for a result and, on a win
 * or a failure, hides the world and queues the result panel. Buttons enter through setfunc and the
 * control-style methods. Score, layout and traffic side live in the preferences, so the methods
 * share them through keys. The FieldTraits code at the end fills the lesson plans from scene data.
 */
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
#include "game/shared/SceneIndex.h"

namespace game {

using engine::at;
using engine::GameObject;


namespace {

// The shift is done on an unsigned value because bit 31 is the sign bit of a 32-bit int.
constexpr int kResultLayerMask = static_cast<int>(1u << 31);  // the result screen shows layer 31 only
constexpr float kResultDelay = 0.2f;
constexpr int kWinBonus = 500;
constexpr int kLowMemoryMB = 1024;
constexpr float kLowMemoryFarClip = 200;

// Throws instead of returning null, so setAlpha can use the result unchecked; a missing group ends
// the step that asked for it.
engine::CanvasGroup& group(const gamemanger::ObjectRef& o) {
  engine::CanvasGroup* g = o->getComponent<engine::CanvasGroup>();
  if (!g) throw engine::MissingReference("no canvas group on " + o->path());
  return *g;
}
void setAlpha(const gamemanger::ObjectRef& o, float a) { group(o).setAlpha(a); }
void show(const gamemanger::ObjectRef& o, bool on) { o->setActive(on); }
void showAt(const gamemanger::Objects& v, long long i, bool on) { at(v, i)->setActive(on); }
// Shows run before hides, so an index in both lists ends up hidden.
void applySwitches(const gamemanger::Objects& v, const gamemanger::Switches& s) {
  for (int i : s.show) showAt(v, i, true);
  for (int i : s.hide) showAt(v, i, false);
}

// An unset key reads as 0 and so counts as off.
bool isOne(engine::Prefs& prefs, const char* key) { return prefs.getInt(key, 0) == 1; }

// Only the position comes from the spawn point. Its rotation is ignored, and the heading becomes
// the car's turn about the y axis.
void place(GameObject& car, const GameObject& spawn, float heading) {
  car.transform().setPosition(spawn.transform().position());
  car.transform().setEulerAngles(engine::Vec3(0, heading, 0));
}

void playClip(engine::AudioSource& source, const std::vector<engine::AudioClipRef>& clips, long long i) {
  source.clip = at(clips, i);
  source.play();
}

// The number is appended to the prefix: lesson 4 sends "driving_level_start_4".
void event(const char* prefix, int n) { CustomAnalytics::eventMessage(prefix + std::to_string(n)); }

}  // namespace

// Free driving calls this too, with the drawn spawn index as the lesson number, so `lessontable`
// needs a row for each index from 1 up that can be drawn.
float gamemanger::lessonHeading(int lesson, bool rightHandTraffic) const {
  const LessonPlan& p = at(lessontable, lesson);
  return rightHandTraffic ? p.headingRight : p.headingLeft;
}

const std::string& gamemanger::lessonObjective(int lesson) const { return at(lessontable, lesson).objective; }

// Turns a hint name from scene data into a pointer to member, which is tied to no particular
// manager; lessonSetup applies it to `this`. Names must match exactly, including case. An unknown
// name gives null, which the plan reader turns into a FieldError.
gamemanger::ObjectRef gamemanger::*gamemanger::hintField(const std::string& name) {
  using G = gamemanger;
  static const std::pair<const char*, ObjectRef G::*> kHints[] = {
      {"givewayobject", &G::givewayobject}, {"orbitcamobject", &G::orbitcamobject},
      {"stopobject", &G::stopobject},       {"trafficsignalobject", &G::trafficsignalobject},
      {"RoundAboutObject", &G::RoundAboutObject}, {"dontpassobj", &G::dontpassobj},
      {"passobject", &G::passobject}};
  for (const auto& [n, field] : kHints)
    if (name == n) return field;
  return nullptr;
}

// Looks up the global settings on first use and keeps the pointer for later calls.
engine::VehicleSettings& gamemanger::settings() {
  if (!settings_) settings_ = &engine::VehicleSettings::global();
  return *settings_;
}

// ---------------------------------------------------------------------------
// Creation and the first frame

void gamemanger::awake() {
  // Set outside creation(), so the manager can be found even when setup stops part-way.
  instance = this;
  // Pausing sets the time scale to 0, and the "rest" command reloads the scene without raising it,
  // so it has to be put back here.
  engine().time().setTimeScale(1);
  controls::resetStyleUnlessChosen(engine().prefs());
  if (auto* device = engine().subsystem<engine::Device>()) device->stopBusyIndicator();
  dropErrors("gamemanger creation", [this] { creation(); });
}

// Builds the level state step by step. A throw skips all the steps after it, so the parts every
// level needs come before the lesson or free-drive setup.
void gamemanger::creation() {
  engine::Prefs& prefs = engine().prefs();
  AdCallerScriptComboObj = engine().findObjectOfType<AdsCallerManager>();
  AdCallerScriptComboObjrect = engine().findObjectOfType<RectangleBannerAd_aa>();

  carcam->cullingMask = engine::kAllLayers;  // every layer
  carcam->clearFlags = engine::ClearFlags::Skybox;
  // Each level counts its score from 0; coins add to this key, and the result panels read it.
  prefs.setInt(keys::TotalScore, 0);
  const float volume = prefs.getFloat(keys::MusicVolume, keys::MusicVolumeDefault);
  gameplaysource->setVolume(volume);
  Source->setVolume(volume);
  // The traffic-side chooser shows until selectedcontrol has stored 1. lessonSetup later looks at
  // whether it is active.
  show(choose_driving_side, prefs.getInt(keys::chooseside, 0) == 0);
  prefs.setInt(keys::showbtn, 0);
  setAlpha(controlsbtnamerican, 0);
  setAlpha(controlsbtnpakistan, 0);
  setAlpha(HUD, 0);
  prefs.setInt(keys::instructor, 2);

  // Must run before `levelnum` is copied and `lernova` is tested further down, or the test values
  // would come too late.
  if (manullevel) {  // editor test switch
    shared::Levelselection::levelnum = levecounter;
    lernova = drive;
  }
  updatecontrols();
  engine().time().setTimeScale(1);

  // With no stored choice this is car 0. It must be set before the setup methods below, which
  // place the car.
  currentplayer = at(playervehicels, prefs.getInt(keys::whichcar, 0));
  show(currentplayer, true);
  show(Tutorialcomplete, false);
  show(levelfailpanel, false);
  levelnum = shared::Levelselection::levelnum;

  // Two separate pairs of keys are read here: pakistani_style and american_style stand for the
  // traffic side, the control_ keys for the button layout. With neither key of a pair at 1, none
  // of its blocks runs.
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
    if (lessontable.empty()) throw engine::MissingReference("no lesson table (lessontable)");
    // With a lessonCount() of 30, numbers 0 to 29 are set up. A number of 30 or -1 skips the setup
    // without an error, and the car keeps its position from the scene.
    if (levelnum >= 0 && levelnum < lessonCount()) lessonSetup(levelnum);
  } else {
    freeDriveSetup();
  }
}

// Picks which button set is active and leaves the alpha alone. creation() has made both sets
// transparent, so the chosen one stays invisible until its alpha is raised.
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

// Applies lesson `n` in layers: its level object, the switches of the traffic side, hints and
// controls, then the switches common to both sides. Later calls win, so an index of
// `disableobjects` named in both a side's list and `both` ends as `both` says.
void gamemanger::lessonSetup(int n) {
  engine::Prefs& prefs = engine().prefs();
  const LessonPlan& sw = at(lessontable, n);
  const bool leftHand = isOne(prefs, keys::pakistani_style);
  const bool rightHand = isOne(prefs, keys::american_style);

  level_startevent(n);
  engine::LocalizedText* key = objective->gameObject().getComponent<engine::LocalizedText>();
  if (!key) throw engine::MissingReference("no localised text on the objective line");
  // Lesson 3 gets the key "level3". The line's text is set again further down, from the lesson
  // table.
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
    // On this side the spawn point comes from `spawnpositonslefthand` and the heading from the
    // plan's headingRight.
    place(*currentplayer, *at(spawnpositonslefthand, n), lessonHeading(n, true));
    applySwitches(disableobjects, sw.right);
  }
  // A negative `hintAt` means no hints. Otherwise they show only while the stored value equals it;
  // an unset value reads as 0, so a `hintAt` of 0 shows them before anything is stored.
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
    // Lesson 1 keeps the dashboard row for the traffic-side chooser's confirm
    // (startgame) to show; with the side chosen before, nothing else would.
    const bool chooserWaits = n == 1 && choose_driving_side && choose_driving_side->activeSelf();
    setAlpha(dashboadbtn, chooserWaits ? 0.0f : 1.0f);
  }

  objective->setText(lessonObjective(n));
  engine::Image* sign = signsimags->getComponent<engine::Image>();
  if (!sign) throw engine::MissingReference("no image on the sign picture");
  sign->setSprite(at(signs, n));
  show(loadingscreen, true);

  applySwitches(disableobjects, sw.both);
  for (int i : sw.showE) showAt(enableobject, i, true);
  for (int i : sw.hideE) showAt(enableobject, i, false);

  // Lessons below 27 keep the scene's own sky box.
  if (n >= 27) {
    if (!otherskybox) throw engine::MissingReference("no sky box for the last lessons");
    engine::RenderSettings::setSkybox(otherskybox->name());
  }
}

void gamemanger::freeDriveSetup() {
  engine::Prefs& prefs = engine().prefs();
  playClip(*gameplaysource, gamesounds, 1);
  // Free driving has no lesson of its own, so later uses of `levelnum`, such as the pause text and
  // the result events, work with number 1.
  levelnum = 1;
  show(freemodelevel, true);
  cameraobject = engine().findObjectOfType<Camerarotation>();
  if (freespawns < 1) throw engine::MissingReference("no free-driving spawn draws (freespawns)");
  randomint = engine().randomRange(0, freespawns);
  CustomAnalytics::eventMessage("free_mode_start");

  if (isOne(prefs, keys::pakistani_style)) {
    show(freepakdrive, true);
    show(freeamericandrive, false);
    // A draw of 0 leaves the car where the scene has it; a draw of 3 puts it on spawn point 3 with
    // the heading of lesson 3.
    if (randomint >= 1) place(*currentplayer, *at(spawnpositons, randomint), lessonHeading(randomint, false));
  }
  if (isOne(prefs, keys::american_style)) {
    show(freepakdrive, false);
    show(freeamericandrive, true);
    if (randomint >= 1) place(*currentplayer, *at(spawnpositons, randomint), lessonHeading(randomint, true));
  }
  applyLayoutControls();
  setAlpha(dashboadbtn, 1);
}

// Settles when the HUD appears. After a choice in the level selection it stays transparent while
// the intro orbit is made ready; after a restart, for which setfunc has cleared the flag, the
// orbit's object goes off and the HUD shows at once.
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

// disableLaodingScreen calls this 5 s after its first frame. It enables the component only, so an
// orbit object that start() deactivated stays inactive.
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

// The three style buttons and the re-apply step of left() and right() all come through here, so
// the label and the style change together.
void gamemanger::chooseStyle(controls::Style s) {
  controlstext->setKey(controls::info(s).label);
  controls::chooseStyle(engine().prefs(), pickers(), s, true);
}

void gamemanger::buttoncontrol() { chooseStyle(controls::Style::Buttons); }
void gamemanger::tilcontrol() { chooseStyle(controls::Style::Tilt); }
void gamemanger::steeringcontrol() { chooseStyle(controls::Style::SteeringWheel); }

void gamemanger::left() {
  engine::Prefs& prefs = engine().prefs();
  // The stored style is applied again before the hands change, through chooseStyle so that the
  // label follows.
  controls::reapplyStoredStyle(prefs, [this](controls::Style s) { chooseStyle(s); });
  controls::handsLeft(prefs, toggles(), [this] { updatecontrols(); });
}

void gamemanger::right() {
  engine::Prefs& prefs = engine().prefs();
  controls::reapplyStoredStyle(prefs, [this](controls::Style s) { chooseStyle(s); });
  controls::handsRight(prefs, toggles(), [this] { updatecontrols(); });
}

void gamemanger::leftside() {
  controls::optionsLeftside(engine().prefs(), toggles(), [this] { updatecontrols(); });
  // Runs after the helper as well, so the panels match the preferences whether or not the helper
  // used its callback. Repeating it is harmless because it sets the same states again.
  updatecontrols();
}

void gamemanger::rightside() {
  controls::optionsRightside(engine().prefs(), toggles(), [this] { updatecontrols(); });
  updatecontrols();
}

void gamemanger::startgame() {
  controls::startgame(engine().prefs(), controlsbtnpakistan, controlsbtnamerican, dashboadbtn);
}

void gamemanger::selectedoption(GameObject* btn) { controls::setInteractable(btn, true); }
void gamemanger::deoption(GameObject* btn) { controls::setInteractable(btn, false); }
// Once 1 is stored, creation() keeps the traffic-side chooser hidden on later loads.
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
      // Lowered last: if hiding one of the two objects throws, the flag stays up and the next
      // frame tries again.
      reveal.disable = false;
    }
  });
}

// Hides the world by drawing a single layer over a plain colour. creation() sets both camera
// values back to the full view.
void gamemanger::showResultScreen() {
  carcam->cullingMask = kResultLayerMask;
  carcam->clearFlags = engine::ClearFlags::SolidColor;
  if (RectangleBannerAd_aa* banner = AdCallerScriptComboObjrect.get()) banner->ShowBanner();
}

// The world goes at once, while the panel and the payout wait 0.2 s; the money is therefore added
// in tutorialcompletefunc and not here.
void gamemanger::completionSteps() {
  dashboard->setEnabled(false);
  show(levelsobjectdisable, false);
  show(cityobject, false);
  level_complete_event(levelnum);
  // Queued before the remaining steps, so the panel is already due if one of them throws.
  invoke(&gamemanger::tutorialcompletefunc, kResultDelay);
  showResultScreen();
  engine().prefs().setInt(keys::LvlCompleteAdCallDB, 1);
  show(controlsbtnamerican, false);
  show(controlsbtnpakistan, false);
}

// Follows the course of a win, but queues levelfailfunc and keeps its own preference flag.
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
  // The key holds the bonus first and then bonus plus score: a score of 30 gives 500 + 30 = 530,
  // and that sum is added to Money.
  prefs.setInt(keys::Reward, addSaturated(prefs.getInt(keys::TotalScore, 0), prefs.getInt(keys::Reward, 0)));
  addToInt(prefs, keys::Money, prefs.getInt(keys::Reward, 0));
  // The text is found by position, as the third child of the panel's third child, so reordering
  // the panel's children breaks this lookup.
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
  // A failure still pays the collected score, without the bonus: a score of 30 adds 30 to Money.
  addToInt(prefs, keys::Money, prefs.getInt(keys::TotalScore, 0));
}

// Runs a button's command by its text; a text that matches none of the branches does nothing. Mind
// the names: "menu" goes on to the next lesson, while "home" loads the menu scene.
void gamemanger::setfunc(const std::string& what) {
  engine::Prefs& prefs = engine().prefs();
  if (what == "rest") {
    // This flag is static and outlives the scene; cleared here, it makes the reloaded scene's
    // start() skip the intro orbit.
    shared::Levelselection::loadfromlevelselection = false;
    engine().reloadActiveScene();
    if (RectangleBannerAd_aa* banner = AdCallerScriptComboObjrect.get()) banner->HideBanner();
    level_restart_event(levelnum);
  }
  if (what == "pause") {
    // Time stops before the texts are looked up, so the game is paused even if a lookup fails.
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
    for (int k = 0; k <= lessonCount() - 2; ++k) {
      if (shared::Levelselection::levelnum == k && once && prefs.getInt("level" + std::to_string(k + 1), 0) == 1) {
        engine().loadSceneAsync(at(lessonscenes, k + 1));
        engine().unloadUnusedAssets();
        shared::Levelselection::levelnum = k + 1;
        once = false;
        // The member `levelnum` still holds the lesson being left, unlike the shared one just
        // advanced: going from 3 to 4 sends "driving_level_next_3".
        level_next_event(levelnum);
      }
    }
  }
  if (what == "home") {
    engine().loadScene(scenes::kMenu);
    if (RectangleBannerAd_aa* banner = AdCallerScriptComboObjrect.get()) banner->HideBanner();
    if (AdsCallerManager* ads = AdCallerScriptComboObj.get()) ads->ShowBanner();
    level_menu_event(levelnum);
    // Leaving from a pause arrives here with the time scale at 0, which would otherwise carry over
    // into the menu.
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

namespace engine {

namespace {
void readSwitches(game::gamemanger::Switches& d, const Value& v, const RefResolver& r) {
  expectKind(v, Value::Kind::Object);
  for (const auto& [key, value] : v.members()) {
    try {
      if (key == "show")
        FieldTraits<std::vector<int>>::assign(d.show, value, r);
      else if (key == "hide")
        FieldTraits<std::vector<int>>::assign(d.hide, value, r);
      else
        throw FieldError("unknown key (show, hide)");
    } catch (const FieldError& e) {
      // Each level of nesting puts its key in front, so a misspelt "shwo" under "left" reads:
      // "left": "shwo": unknown key (show, hide).
      throw FieldError("\"" + key + "\": " + e.what());
    }
  }
}
}  // namespace

// Reads one lesson plan from an object of scene data. Keys may come in any order, and an absent
// key keeps the default of LessonPlan. Values collect in the local `p` and move to `d` after the
// last key, so an error leaves `d` as it was.
void FieldTraits<game::gamemanger::LessonPlan>::assign(game::gamemanger::LessonPlan& d, const Value& v,
                                                       const RefResolver& r) {
  expectKind(v, Value::Kind::Object);
  game::gamemanger::LessonPlan p;
  for (const auto& [key, value] : v.members()) {
    try {
      if (key == "heading") {
        Vec2 h;
        FieldTraits<Vec2>::assign(h, value, r);
        // The pair holds the left-hand heading first: 90 and 270 give headingLeft 90 and
        // headingRight 270.
        p.headingLeft = h.x;
        p.headingRight = h.y;
      } else if (key == "objective") {
        FieldTraits<std::string>::assign(p.objective, value, r);
      } else if (key == "show") {
        FieldTraits<std::vector<int>>::assign(p.both.show, value, r);
      } else if (key == "hide") {
        FieldTraits<std::vector<int>>::assign(p.both.hide, value, r);
      } else if (key == "left") {
        readSwitches(p.left, value, r);
      } else if (key == "right") {
        readSwitches(p.right, value, r);
      } else if (key == "showE") {
        FieldTraits<std::vector<int>>::assign(p.showE, value, r);
      } else if (key == "hideE") {
        FieldTraits<std::vector<int>>::assign(p.hideE, value, r);
      } else if (key == "hintAt") {
        FieldTraits<int>::assign(p.hintAt, value, r);
      } else if (key == "hints") {
        std::vector<std::string> names;
        FieldTraits<std::vector<std::string>>::assign(names, value, r);
        for (const std::string& n : names) {
          // Names are resolved while the plan is read, so a misspelt hint fails here with its name
          // and not later, when the lesson starts.
          auto field = game::gamemanger::hintField(n);
          if (!field) throw FieldError("\"" + n + "\" is not a hint object");
          p.hints.push_back(field);
        }
      } else {
        throw FieldError("unknown key (heading, objective, show, hide, left, right, showE, hideE, hintAt, hints)");
      }
    } catch (const FieldError& e) {
      throw FieldError("\"" + key + "\": " + e.what());
    }
  }
  d = std::move(p);
}

}  // namespace engine
