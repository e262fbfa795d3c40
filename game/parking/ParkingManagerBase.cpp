/*
 * Carries a parking level from set-up through driving to its result panel, for two kinds of
 * manager told apart by older(). awake resets the shared flags and runs creation, which picks the
 * car, the level row and the control layout; start then shows or hides the controls by whether the
 * level selection led here. update polls takeResult each frame and hands a win or failure to steps
 * that strip the scene and, after a short delay, open the panel. Button names reach setfunc, which
 * can move the shared level number on once an unlock key is set.
 */
#include "game/parking/ParkingManagerBase.h"

#include <algorithm>

#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/physics/Collision.h"
#include "engine/prefs/Prefs.h"
#include "engine/render/RenderState.h"
#include "engine/services/Device.h"
#include "game/frontend/AdsCallerManager.h"
#include "game/frontend/CustomAnalytics.h"
#include "game/frontend/RectangleBannerAd_aa.h"
#include "game/shared/DropErrors.h"
#include "game/shared/LevelState.h"
#include "game/shared/PrefKeys.h"
#include "game/shared/PrefMath.h"
#include "game/shared/SceneIndex.h"
#include "game/shared/SceneOps.h"

namespace game {

using engine::at;
using engine::GameObject;
using scene::setAlpha;
using scene::show;
using scene::showAt;

namespace {

constexpr int kResultLayerMask = static_cast<int>(1u << 31);  // the result screen shows layer 31 only
constexpr float kResultDelay = 0.2f;
constexpr int kWinBonus = 500;

bool isOne(engine::Prefs& prefs, const char* key) { return prefs.getInt(key, 0) == 1; }

}  // namespace

// The first row with the number wins if a level is listed twice. Null means the table has no such
// level, and creation then leaves the scene without row set-up. The pointer refers into the table,
// so it holds only while the table isn't changed.
const ParkingManagerBase::LevelRow* ParkingManagerBase::rowOf(const std::vector<LevelRow>& table, int level) {
  for (const LevelRow& r : table)
    if (r.level == level) return &r;
  return nullptr;
}

// Rows may come in any order, as the highest number is sought. An empty table gives 0, which makes
// the one-tap "menu" step go to the menu scene and leaves the classic loop in setfunc with no
// passes.
int ParkingManagerBase::lastLevel(const std::vector<LevelRow>& table) {
  int last = 0;
  for (const LevelRow& r : table) last = std::max(last, r.level);
  return last;
}

engine::VehicleSettings& ParkingManagerBase::settings() {
  if (!settings_) settings_ = &engine::VehicleSettings::global();
  return *settings_;
}

bool ParkingManagerBase::oneTapScene() const { return engine().activeSceneBuildIndex() == scenes::kOneTapParking; }

// ---------------------------------------------------------------------------
// Creation and the first frame

void ParkingManagerBase::awake() {
  engine::Prefs& prefs = engine().prefs();
  if (!older()) {
    // The style reset is tied to the classic scene and a defaultcontrols value of 0, so any other
    // value stored there keeps the player's style.
    if (prefs.getInt(keys::defaultcontrols, 0) == 0 && engine().activeSceneBuildIndex() == scenes::kClassicParking)
      controls::resetStyleUnlessChosen(prefs);
    levelcomplete = false;
    levelfail = false;
    registerInstance();
    levelrewind = false;
  }
  // Comes ahead of creation, which can throw: time runs and the busy indicator stops even if the
  // set-up ends early.
  engine().time().setTimeScale(1);
  if (auto* device = engine().subsystem<engine::Device>()) device->stopBusyIndicator();
  dropErrors(older() ? "gamemangerparkingsteering creation" : "gamemangerparking creation", [this] { creation(); });
}

// Steps run in order and a missing reference throws, leaving the rest undone. Whatever later steps
// depend on therefore comes first, such as currentplayer, which applyRow places at the spawn
// point.
void ParkingManagerBase::creation() {
  engine::Prefs& prefs = engine().prefs();
  prefs.setInt(keys::TotalScore, 0);
  AdCallerScriptComboObj = engine().findObjectOfType<AdsCallerManager>();
  AdCallerScriptComboObjrect = engine().findObjectOfType<RectangleBannerAd_aa>();
  engine::AudioSource* music = getComponent<engine::AudioSource>();
  if (!music) throw engine::MissingReference("no music source on " + gameObject().path());
  music->setVolume(prefs.getFloat(keys::MusicVolume, keys::MusicVolumeDefault));
  // Undoes resultScreen, which narrows the camera to a single layer on a plain background.
  carcam->cullingMask = engine::kAllLayers;
  carcam->clearFlags = engine::ClearFlags::Skybox;
  if (older())
    show(choose_driving_side, prefs.getInt(keys::chooseside, 0) == 0);
  else
    show(choose_driving_side, false);
  prefs.setInt(keys::showbtn, 0);
  setAlpha(controlsbtnamerican, 0);
  setAlpha(controlsbtnpakistan, 0);
  setAlpha(HUD, 0);
  prefs.setInt(keys::tutorial, 2);
  if (older()) levelcomplete = false;
  if (manullevel) editorSwitch();
  updatecontrols();
  engine().time().setTimeScale(1);

  currentplayer = at(playervehicels, prefs.getInt(keys::whichcar, 0));
  show(currentplayer, true);
  show(Tutorialcomplete, false);
  show(levelfailpanel, false);
  // A copy: "menu" moves the shared number on, while analytics and the pause panel keep using the
  // number of the level that was set up here.
  levelnum = shared::Levelselection::levelnum;

  // Index 0 of the toggle lists goes with this layout and index 1 with the other. If both keys
  // hold 1, the block below runs last and decides. With neither, the toggles stay untouched here.
  if (isOne(prefs, keys::control_pakistani_style)) {
    controls::setToggle(at(hands, 0), true);
    controls::setToggle(at(controlsoptions, 0), true);
    controls::setToggle(at(hands, 1), false);
    controls::setToggle(at(controlsoptions, 1), false);
    show(controlsbtnamerican, false);
    show(controlsbtnpakistan, true);
  }
  if (isOne(prefs, keys::control_american_style)) {
    controls::setToggle(at(hands, 1), true);
    controls::setToggle(at(controlsoptions, 1), true);
    controls::setToggle(at(hands, 0), false);
    controls::setToggle(at(controlsoptions, 0), false);
    show(controlsbtnamerican, true);
    show(controlsbtnpakistan, false);
  }

  if (oneTapMode()) {
    // One-tap parking drives on the steering wheel. The player's stored
    // style keys are left as they are, so lessons and classic parking keep it.
    controls::setMobileController(engine::MobileController::SteeringWheel);
    if (const LevelRow* row = rowOf(onetaptable, levelnum)) applyRow(*row, true);
  }
  if (classicMode())
    if (const LevelRow* row = rowOf(classictable, levelnum)) applyRow(*row, false);
}

// Applies one table row to the scene: its root, objective, spawn point and, for one-tap, sky.
// currentplayer must be set before the call, since it is dereferenced for the placement.
void ParkingManagerBase::applyRow(const LevelRow& row, bool oneTap) {
  engine::Prefs& prefs = engine().prefs();
  cameraobject = engine().findObjectOfType<shared::IntroCamera>();
  if (oneTap)
    level_starteventnew(levelnum);
  else
    level_startevent(levelnum);
  // The how-to-drive panel needs three things together: level 0, HTD still at 0, and an entry that
  // did not come from the level selection. Restart clears that selection flag, so level 0 can show
  // the panel then.
  if (oneTap && row.level == 0 && prefs.getInt(keys::HTD, 0) == 0 && !shared::Levelselection::loadfromlevelselection)
    show(howtodrive, true);
  showAt(parkinglevels, row.root, true);
  engine::LocalizedText* key = objective->gameObject().getComponent<engine::LocalizedText>();
  if (!key) throw engine::MissingReference("no localised text on the objective line");
  key->setKey(row.key);
  objective->setText(row.objective);
  // Placement follows the style keys rather than the control_ ones that choose the button layout.
  // The left spawn and heading go with pakistani_style, the right with american_style; with
  // neither at 1 the car stays where it is.
  if (isOne(prefs, keys::pakistani_style))
    scene::place(*currentplayer, *at(spawnpositonsparking, row.spawnLeft), row.headingLeft);
  if (isOne(prefs, keys::american_style))
    scene::place(*currentplayer, *at(spawnpositonsparking, row.spawnRight), row.headingRight);
  applyLayoutControls();
  show(loadingscreen, true);
  if (oneTap && !row.sky.empty()) {
    engine::Material* sky = row.sky == "defaultskybox"    ? defaultskybox
                            : row.sky == "mountainskybox" ? mountainskybox
                            : row.sky == "cityskybox"     ? cityskybox
                            : row.sky == "otherskybox"    ? otherskybox
                                                          : nullptr;
    // Reached for an unknown name and also for a known one whose material is unset, so the message
    // carries the name and the level.
    if (!sky) throw engine::MissingReference("no sky box \"" + row.sky + "\" for level " + std::to_string(row.level));
    engine::RenderSettings::setSkybox(sky->name());
  }
}

void ParkingManagerBase::applyLayoutControls() {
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

void ParkingManagerBase::start() {
  engine::Prefs& prefs = engine().prefs();
  if (!older()) {
    hideResultBanner();
    if (AdsCallerManager* ads = AdCallerScriptComboObj.get()) ads->HideBanner();
    reapplyStyle();
  }
  dropErrors(older() ? "gamemangerparkingsteering first frame" : "gamemangerparking first frame", [&] {
    // applyRow looks the camera up only when the level has a row, so levels without one depend on
    // this search.
    cameraobject = engine().findObjectOfType<shared::IntroCamera>();
    // Coming from the level selection, the intro camera runs and the controls wait with showbtn at
    // 0. Otherwise, as after "rest" clears the flag, the player gets them at once.
    if (shared::Levelselection::loadfromlevelselection) {
      cameraobject->gameObject().setActive(true);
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
    // These flags are shared rather than held by this component, so a scene reload doesn't reset
    // them by itself. Left set, they would count as a car already standing in the bay.
    shared::lastwaypoint::p1 = shared::lastwaypoint::p2 = shared::lastwaypoint::p3 = shared::lastwaypoint::p4 = false;
    const std::string score = std::to_string(prefs.getInt(keys::TotalScore, 0)) + "XP";
    totalxp->setText(score);
    american_totalxp->setText(score);
    controls::highlightStoredStyle(prefs, pickers());
    // The highlight wrote the stored style to the vehicle; one-tap stays on the wheel.
    if (oneTapMode()) controls::setMobileController(engine::MobileController::SteeringWheel);
  });
}

void ParkingManagerBase::reapplyStyle() {
  controls::reapplyStoredStyle(engine().prefs(), [this](controls::Style s) { chooseStyle(s); });
}

void ParkingManagerBase::enablecam() {
  cameraobject->setEnabled(true);
  if (AdsCallerManager* ads = AdCallerScriptComboObj.get()) ads->HideBanner();
}

// ---------------------------------------------------------------------------
// Analytics

void ParkingManagerBase::event(const char* action, int n) {
  // With action "clear_" and level 7 the message is "parking_level_clear_7" when older() holds and
  // "classic_parking_level_clear_7" otherwise. The action carries its own underscore.
  CustomAnalytics::eventMessage(std::string(older() ? "parking_level_" : "classic_parking_level_") + action +
                                std::to_string(n));
}
namespace {
void challenging(const char* action, int n) {
  CustomAnalytics::eventMessage(std::string("challenging_parking_level_") + action + std::to_string(n));
}
}  // namespace

void ParkingManagerBase::level_startevent(int n) { event("start_", n); }
void ParkingManagerBase::level_complete_event(int n) { event("clear_", n); }
void ParkingManagerBase::level_fail_event(int n) { event("fail_", n); }
void ParkingManagerBase::level_restart_event(int n) { event("restart_", n); }
void ParkingManagerBase::level_next_event(int n) { event("next_", n); }
void ParkingManagerBase::level_menu_event(int n) { event("menu_", n); }
void ParkingManagerBase::level_starteventnew(int n) { challenging("start_", n); }
void ParkingManagerBase::level_complete_eventnew(int n) { challenging("clear_", n); }
void ParkingManagerBase::level_fail_eventnew(int n) { challenging("fail_", n); }
void ParkingManagerBase::level_restart_eventnew(int n) { challenging("restart_", n); }
void ParkingManagerBase::level_next_eventnew(int n) { challenging("next_", n); }
void ParkingManagerBase::level_menu_eventnew(int n) { challenging("menu_", n); }

// ---------------------------------------------------------------------------
// Control styles and layouts

void ParkingManagerBase::updatecontrols() {
  engine::Prefs& prefs = engine().prefs();
  // The two blocks mirror each other: each shows its own buttons and hand objects and hides the
  // other's, and both hide the pair in autotoggleboth. With neither key at 1 nothing changes, so
  // the scene's own state remains.
  if (isOne(prefs, keys::control_american_style)) {
    show(controlsbtnamerican, true);
    show(lefthandobject, true);
    show(lefthandobjectoption, true);
    show(controlsbtnpakistan, false);
    show(righthandobject, false);
    show(righthandobjectoption, false);
    showAt(autotoggleboth, 0, false);
    showAt(autotoggleboth, 1, false);
  }
  if (isOne(prefs, keys::control_pakistani_style)) {
    showAt(autotoggleboth, 0, false);
    showAt(autotoggleboth, 1, false);
    show(controlsbtnpakistan, true);
    show(righthandobject, true);
    show(righthandobjectoption, true);
    show(controlsbtnamerican, false);
    show(lefthandobject, false);
    show(lefthandobjectoption, false);
  }
}

void ParkingManagerBase::chooseStyle(controls::Style s) {
  // kNames is indexed by the style's enum value, so its order has to follow controls::Style.
  static constexpr const char* kNames[] = {"TILt Controls", "steering Controls", "button Controls"};
  controlstext->setKey(controls::info(s).label);
  controltextobject->setText(kNames[static_cast<int>(s)]);
  // The parking style buttons leave "defaultcontrols" as it is.
  controls::chooseStyle(engine().prefs(), pickers(), s, false);
}

void ParkingManagerBase::steeringcontrol() { chooseStyle(controls::Style::SteeringWheel); }
void ParkingManagerBase::tilcontrol() { chooseStyle(controls::Style::Tilt); }
void ParkingManagerBase::buttoncontrol() { chooseStyle(controls::Style::Buttons); }

// Unless older() holds, the stored style is put back before the layout changes; the three methods
// below follow the same pattern.
void ParkingManagerBase::left() {
  if (!older()) reapplyStyle();
  controls::handsLeft(engine().prefs(), toggles(), [this] { updatecontrols(); });
}
void ParkingManagerBase::right() {
  if (!older()) reapplyStyle();
  controls::handsRight(engine().prefs(), toggles(), [this] { updatecontrols(); });
}
void ParkingManagerBase::leftside() {
  if (!older()) reapplyStyle();
  controls::optionsLeftside(engine().prefs(), toggles(), [this] { updatecontrols(); });
}
void ParkingManagerBase::rightside() {
  if (!older()) reapplyStyle();
  controls::optionsRightside(engine().prefs(), toggles(), [this] { updatecontrols(); });
}
void ParkingManagerBase::startgame() {
  controls::startgame(engine().prefs(), controlsbtnpakistan, controlsbtnamerican, dashboadbtn);
}
void ParkingManagerBase::selectedoption(GameObject* btn) { controls::setInteractable(btn, true); }
void ParkingManagerBase::deoption(GameObject* btn) { controls::setInteractable(btn, false); }
// Once this is 1, creation no longer shows the driving-side choice.
void ParkingManagerBase::selectedcontrol() { engine().prefs().setInt(keys::chooseside, 1); }

// ---------------------------------------------------------------------------
// The result flow

void ParkingManagerBase::update() {
  if (!older() && oneTapScene()) walkthroughPrompts();
  const std::string score = std::to_string(engine().prefs().getInt(keys::TotalScore, 0)) + "XP";
  totalxp->setText(score);
  american_totalxp->setText(score);
  dropErrors(older() ? "gamemangerparkingsteering result" : "gamemangerparking result", [this] {
    // Handled after the score texts are written, so a throw in the result steps doesn't hold back
    // the score display.
    switch (takeResult()) {
      case Outcome::Won: completionSteps(); break;
      case Outcome::Failed: failureSteps(); break;
      case Outcome::None: break;
    }
  });
}

// The ad objects come from creation's search and may be absent, in which case these three helpers
// do nothing.
void ParkingManagerBase::hideResultBanner() {
  if (RectangleBannerAd_aa* banner = AdCallerScriptComboObjrect.get()) banner->HideBanner();
}
void ParkingManagerBase::showResultBanner() {
  if (RectangleBannerAd_aa* banner = AdCallerScriptComboObjrect.get()) banner->ShowBanner();
}
void ParkingManagerBase::showTopBanner() {
  if (AdsCallerManager* ads = AdCallerScriptComboObj.get()) ads->ShowBanner();
}

void ParkingManagerBase::resultScreen() {
  carcam->cullingMask = kResultLayerMask;
  carcam->clearFlags = engine::ClearFlags::SolidColor;
}

// Clears the scene down at once and leaves the panel to a delayed call. The loaded scene, rather
// than the mode, picks the analytics name here.
void ParkingManagerBase::completionSteps() {
  const bool s8 = oneTapScene();
  dashboard->setEnabled(false);
  if (!older() && s8) show(levelcompletesound, true);
  if (!older() && s8)
    level_complete_eventnew(levelnum);
  else
    level_complete_event(levelnum);
  invoke(&ParkingManagerBase::tutorialcompletefunc, kResultDelay);
  show(levelsobjectdisable, false);
  show(cityobject, false);
  showResultBanner();
  resultScreen();
  // One-tap mode sets the same key later, in tutorialcompletefunc.
  if (older() || classicMode()) engine().prefs().setInt(keys::LvlCompleteAdCallDB, 1);
  show(controlsbtnamerican, false);
  show(controlsbtnpakistan, false);
}

void ParkingManagerBase::failureSteps() {
  dashboard->setEnabled(false);
  show(levelsobjectdisable, false);
  show(cityobject, false);
  if (!older() && oneTapScene())
    level_fail_eventnew(levelnum);
  else
    level_fail_event(levelnum);
  invoke(&ParkingManagerBase::levelfailfunc, kResultDelay);
  resultScreen();
  showResultBanner();
  engine().prefs().setInt(keys::LvlFailedAdCallDB, 1);
  show(controlsbtnamerican, false);
  show(controlsbtnpakistan, false);
}

// Unless older() holds, onceads lets a single result panel through: tutorialcompletefunc and
// levelfailfunc both test it and both clear it, so whichever runs first shuts out the other.
void ParkingManagerBase::tutorialcompletefunc() {
  if (!older() && !onceads) return;
  engine::Prefs& prefs = engine().prefs();
  const bool s7 = engine().activeSceneBuildIndex() == scenes::kClassicParking;
  if (!older()) {
    if (s7) show(levelcompletesound, true);
    if (engine::AudioSource* music = getComponent<engine::AudioSource>()) music->setEnabled(false);
  }
  show(Tutorialcomplete, true);
  show(HUD, false);
  show(controlsbtnamerican, false);
  show(controlsbtnpakistan, false);
  if (!older() && oneTapMode()) {
    prefs.setInt(keys::LvlCompleteAdCallDB, 1);
    showResultBanner();
  }
  prefs.setInt(keys::Reward, kWinBonus);
  if (older() || s7) {
    // Reward is overwritten with score plus bonus before Money reads it. A score of 120 gives a
    // Reward of 620, and that whole amount goes to Money.
    prefs.setInt(keys::Reward, addSaturated(prefs.getInt(keys::TotalScore, 0), prefs.getInt(keys::Reward, 0)));
    addToInt(prefs, keys::Money, prefs.getInt(keys::Reward, 0));
  } else if (oneTapScene()) {
    // One-tap pays the flat 500, whatever the score. In other scenes Reward is still shown but
    // Money stays as it was.
    addToInt(prefs, keys::Money, prefs.getInt(keys::Reward, 0));
  }
  // Finds the text by position in the panel's hierarchy, so reordering those children breaks the
  // reward line.
  scene::textOn(*Tutorialcomplete->child(2)->child(2)).setText("Reward=" + std::to_string(prefs.getInt(keys::Reward, 0)));
  levelcomplete = false;
  onceads = false;
}

void ParkingManagerBase::levelfailfunc() {
  if (!older() && !onceads) return;
  show(levelfailpanel, true);
  show(HUD, false);
  show(controlsbtnamerican, false);
  show(controlsbtnpakistan, false);
  onceads = false;
}

void ParkingManagerBase::setfunc(const std::string& what) {
  engine::Prefs& prefs = engine().prefs();
  const bool s8 = !older() && oneTapScene();
  if (what == "rest") {
    if (!older()) engine().time().setTimeScale(1);
    // With the flag cleared, start skips the intro camera in the reloaded scene and shows the
    // controls at once.
    shared::Levelselection::loadfromlevelselection = false;
    hideResultBanner();
    engine().reloadActiveScene();
    if (s8)
      level_restart_eventnew(levelnum);
    else
      level_restart_event(levelnum);
  }
  if (what == "pause") {
    if (s8) showResultBanner();
    prefs.setInt(keys::PauseAdCallDB, 1);
    engine().time().setTimeScale(0);
    if (older() && (shared::gamemanger::lernova || shared::gamemangerparking::lernova)) {
      pausetextobject->setText(at(pauseobjective, levelnum));
      levetextnumber->setText("Level  " + std::to_string(levelnum));
    }
    // Comes second, so when both conditions hold its fixed wording replaces the level's own
    // objective.
    if (classicMode() || shared::gamemanger::parkingmode) {
      pausetextobject->setText("CAR parking");
      levetextnumber->setText("Level  " + std::to_string(levelnum));
    }
  }
  if (what == "resume") {
    if (!older()) hideResultBanner();
    engine().time().setTimeScale(1);
  }
  if (what == "menu") {
    hideResultBanner();
    showTopBanner();
    shared::Levelselection::loadfromlevelselection = false;
    levelcomplete = false;
    // Pausing sets the scale to 0, so leaving by "menu" has to bring it back.
    engine().time().setTimeScale(1);
    // A reference to the shared number, not a copy: step advances it through this name, and
    // creation reads it at the next set-up.
    int& chosen = shared::Levelselection::levelnum;
    if (older()) {
      engine().reloadActiveScene();
    } else if (classicMode()) {
      engine().reloadActiveScene();
    } else if (oneTapMode()) {
      // With a last level of 20, level 19 reloads the scene and level 20 goes to the menu.
      if (chosen <= lastLevel(onetaptable) - 1)
        engine().reloadActiveScene();
      else
        engine().loadScene(scenes::kMenu);
    }
    shared::Levelselection::frommenu = false;
    auto step = [&](int k, const std::string& key, bool oneTap) {
      // once is what stops the loops below from running on: after level 3 becomes 4, the pass for
      // k = 4 would match too, and with its key at 1 would skip a level. levelnum still names the
      // level just played, so the event reports that one.
      if (chosen == k && once && prefs.getInt(key, 0) == 1) {
        chosen = k + 1;
        once = false;
        if (oneTap)
          level_next_eventnew(levelnum);
        else
          level_next_event(levelnum);
      }
    };
    if (older()) {
      // The key prefix changes after level 20: k = 20 reads levelpm with 21, while k = 21 reads
      // levelp with 22.
      if (classicMode())
        for (int k = 0; k <= 39; ++k)
          step(k, (k <= 20 ? std::string(keys::levelpm) : std::string(keys::levelp)) + std::to_string(k + 1), false);
      // Runs in either mode, and its number is k + 2, so level 0 looks at levelpm with 2. If the
      // loop above has advanced the level, once is already false and this does nothing.
      for (int k = 0; k <= 2; ++k) step(k, std::string(keys::levelpm) + std::to_string(k + 2), false);
    } else {
      // Stops one short of the last row, so the last classic level has no successor. Level 4 reads
      // levelp with 5.
      if (classicMode())
        for (int k = 0; k <= lastLevel(classictable) - 1; ++k)
          step(k, std::string(keys::levelp) + std::to_string(k + 1), false);
      if (oneTapMode())
        for (int k = 1; k <= lastLevel(onetaptable); ++k)
          step(k, std::string(keys::levelpm) + std::to_string(k + 1), true);
    }
  }
  if (what == "home") {
    engine().loadScene(scenes::kMenu);
    hideResultBanner();
    showTopBanner();
    if (s8)
      level_menu_eventnew(levelnum);
    else
      level_menu_event(levelnum);
    engine().time().setTimeScale(1);
  }
}

// ---------------------------------------------------------------------------

void registerParkingManagerBase(engine::Registry& r) {
  using C = ParkingManagerBase;
  // The strings are the names the registry knows these members by, apart from the C++ identifiers,
  // so a renamed member keeps its old name here until the string is changed too. Entries of
  // classictable and onetaptable are LevelRow values, which the FieldTraits below fill.
  r.add<C>("ParkingManagerBase")
      .field("Tutorialcomplete", &C::Tutorialcomplete)
      .field("levelfailpanel", &C::levelfailpanel)
      .field("playervehicels", &C::playervehicels)
      .field("currentplayer", &C::currentplayer)
      .field("spawnpositonsparking", &C::spawnpositonsparking)
      .field("levelnum", &C::levelnum)
      .field("parkinglevels", &C::parkinglevels)
      .field("Tutorialpanel", &C::Tutorialpanel)
      .field("Tutorialpanelleft", &C::Tutorialpanelleft)
      .field("controlsbtnpakistan", &C::controlsbtnpakistan)
      .field("controlsbtnamerican", &C::controlsbtnamerican)
      .field("dashboadbtn", &C::dashboadbtn)
      .field("once", &C::once)
      .field("totalxp", &C::totalxp)
      .field("american_totalxp", &C::american_totalxp)
      .field("loadingscreen", &C::loadingscreen)
      .field("objective", &C::objective)
      .field("hand", &C::hand)
      .field("levecounter", &C::levecounter)
      .field("manullevel", &C::manullevel)
      .field("str", &C::str)
      .field("autotoggleboth", &C::autotoggleboth)
      .field("indicatorbtn", &C::indicatorbtn)
      .field("otherskybox", &C::otherskybox)
      .field("mountainskybox", &C::mountainskybox)
      .field("defaultskybox", &C::defaultskybox)
      .field("cityskybox", &C::cityskybox)
      .field("lefthandobject", &C::lefthandobject)
      .field("righthandobject", &C::righthandobject)
      .field("lefthandobjectoption", &C::lefthandobjectoption)
      .field("righthandobjectoption", &C::righthandobjectoption)
      .field("hands", &C::hands)
      .field("controlsoptions", &C::controlsoptions)
      .field("pausepanel", &C::pausepanel)
      .field("pauseobjective", &C::pauseobjective)
      .field("pausetextobject", &C::pausetextobject)
      .field("levetextnumber", &C::levetextnumber)
      .field("controltextobject", &C::controltextobject)
      .field("HUD", &C::HUD)
      .field("dashboard", &C::dashboard)
      .field("drive", &C::drive)
      .field("parking", &C::parking)
      .field("parkingonetap", &C::parkingonetap)
      .field("choose_driving_side", &C::choose_driving_side)
      .field("controlstext", &C::controlstext)
      .field("levelsobjectdisable", &C::levelsobjectdisable)
      .field("cityobject", &C::cityobject)
      .field("carcam", &C::carcam)
      .field("levelcompletesound", &C::levelcompletesound)
      .field("howtodrive", &C::howtodrive)
      .field("releasetobrake", &C::releasetobrake)
      .field("rewindgameplay", &C::rewindgameplay)
      .field("releasetobraketrigger", &C::releasetobraketrigger)
      .field("onceads", &C::onceads)
      .field("classictable", &C::classictable)
      .field("onetaptable", &C::onetaptable)
      .method("updatecontrols", &C::updatecontrols)
      .method("steeringcontrol", &C::steeringcontrol)
      .method("tilcontrol", &C::tilcontrol)
      .method("buttoncontrol", &C::buttoncontrol)
      .method("left", &C::left)
      .method("right", &C::right)
      .method("leftside", &C::leftside)
      .method("rightside", &C::rightside)
      .method("startgame", &C::startgame)
      .method("selectedoption", &C::selectedoption)
      .method("deoption", &C::deoption)
      .method("selectedcontrol", &C::selectedcontrol)
      .method("enablecam", &C::enablecam)
      .method("tutorialcompletefunc", &C::tutorialcompletefunc)
      .method("levelfailfunc", &C::levelfailfunc)
      .method("setfunc", &C::setfunc);
}

}  // namespace game

namespace engine {

// Fills a local row and moves it into d at the end, so a bad value leaves d untouched. Keys that
// are absent take LevelRow's defaults, not what d held before.
void FieldTraits<game::ParkingManagerBase::LevelRow>::assign(game::ParkingManagerBase::LevelRow& d, const Value& v,
                                                             const RefResolver& r) {
  expectKind(v, Value::Kind::Object);
  game::ParkingManagerBase::LevelRow row;
  for (const auto& [key, value] : v.members()) {
    try {
      if (key == "level") {
        FieldTraits<int>::assign(row.level, value, r);
      } else if (key == "root") {
        FieldTraits<int>::assign(row.root, value, r);
      } else if (key == "spawn") {
        Vec2 s;
        FieldTraits<Vec2>::assign(s, value, r);
        // The pair (3, 4) gives left index 3 and right index 4; the casts drop any fraction, so
        // 3.9 also becomes 3.
        row.spawnLeft = static_cast<int>(s.x);
        row.spawnRight = static_cast<int>(s.y);
      } else if (key == "heading") {
        Vec2 h;
        FieldTraits<Vec2>::assign(h, value, r);
        row.headingLeft = h.x;
        row.headingRight = h.y;
      } else if (key == "key") {
        FieldTraits<std::string>::assign(row.key, value, r);
      } else if (key == "objective") {
        FieldTraits<std::string>::assign(row.objective, value, r);
      } else if (key == "sky") {
        FieldTraits<std::string>::assign(row.sky, value, r);
        // Has to stay in step with the chain in applyRow: a name accepted here but missing there
        // would fail when the level is set up. The empty string stands for no change of sky.
        static const char* kSkies[] = {"", "defaultskybox", "mountainskybox", "cityskybox", "otherskybox"};
        if (std::find(std::begin(kSkies), std::end(kSkies), row.sky) == std::end(kSkies))
          throw FieldError("\"" + row.sky + "\" is not a sky box (defaultskybox, mountainskybox, cityskybox, otherskybox)");
      } else {
        throw FieldError("unknown key (level, root, spawn, heading, key, objective, sky)");
      }
    } catch (const FieldError& e) {
      // Also catches the errors thrown in this loop itself, so an unknown key "rot" is reported
      // with "rot" in front of the list of accepted keys.
      throw FieldError("\"" + key + "\": " + e.what());
    }
  }
  d = std::move(row);
}

}  // namespace engine
