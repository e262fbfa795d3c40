/*
 * Runs the main menu: progress labels, the choice of layout and steering style, panels, and the
 * way into free driving or out of the game. The control settings live in the preference store;
 * start fills in first-run defaults, the button handlers rewrite the keys, and updatecontrols
 * brings the toggles of both layout panels and the global controller in line with them. Each
 * frame, update refreshes the score, watches for Escape and turns this object around the vehicle.
 */
#include "game/frontend/MenuManager.h"

#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Transform.h"
#include "engine/input/Input.h"
#include "engine/prefs/Prefs.h"
#include "engine/services/Device.h"
#include "engine/vehicle/VehicleSettings.h"
#include "game/frontend/AdsCallerManager.h"
#include "game/frontend/Levelselection.h"
#include "game/shared/DropErrors.h"
#include "game/shared/PrefKeys.h"

namespace game {

namespace {

engine::Toggle* toggleOf(const engine::Handle<engine::GameObject>& o) {
  engine::GameObject* g = o.get();
  return g ? g->getComponent<engine::Toggle>() : nullptr;
}

// The toggle of a style in a layout's panel: child `style`, its first child.
engine::Toggle* styleToggle(const engine::Handle<engine::GameObject>& panel, int style) {
  engine::GameObject* p = panel.get();
  // Missing panels, missing children and a child without content all give null, which switchToggle
  // and isOn accept.
  if (!p || static_cast<int>(p->childCount()) <= style) return nullptr;
  engine::GameObject* c = p->child(static_cast<size_t>(style));
  if (c->childCount() == 0) return nullptr;
  return c->child(0)->getComponent<engine::Toggle>();
}

// Switches a toggle; a real change runs its change bindings, as a tap would.
void switchToggle(engine::Toggle* t, bool on) {
  if (t) t->setIsOn(on);
}

bool isOn(engine::Toggle* t) { return t && t->isOn(); }

void show(const engine::Handle<engine::GameObject>& o, bool on) {
  if (engine::GameObject* g = o.get()) g->setActive(on);
}

void setController(engine::MobileController c) { engine::VehicleSettings::global().mobileController = c; }

}  // namespace

void MenuManager::awake() {
  Levelselection::loadfromlevelselection = false;
  AdCallerScriptComboObj = AdsCallerManager::Instance();
}

void MenuManager::start() {
  dropErrors("MenuManager start", [&] {
    engine::Prefs& p = engine().prefs();
    engine().time().setTimeScale(1);
    if (engine::Device* d = engine().subsystem<engine::Device>()) {
      d->stopBusyIndicator();
      // The key is only ever set here; a device at or below the limit keeps whatever value is
      // stored.
      if (d->totalMemoryMB() > kLoadAdMemoryMB) p.setInt(keys::LoadAdCallDB, 1);
    }
    if (AdsCallerManager* ads = AdCallerScriptComboObj.get()) ads->HideBanner();

    const int lessons = p.getInt(keys::level);
    const int classic = p.getInt(keys::parkinglevel);
    const int oneTap = p.getInt(keys::parkinglevelonetap);
    if (engine::Text* t = levelnumber_text.get()) t->setText(std::to_string(lessons) + "/30");
    if (engine::Image* i = levels.get()) i->setFillAmount(static_cast<float>(lessons) * kLessonFill);
    if (engine::Text* t = parkinglevelnumber_text.get()) t->setText(std::to_string(classic) + "/40");
    if (engine::Image* i = parkinglevels_progress.get()) i->setFillAmount(static_cast<float>(classic) * kClassicFill);
    if (engine::Text* t = parkinglevelsteeringnumber_text.get()) t->setText(std::to_string(oneTap) + "/20");
    if (engine::Image* i = parkinglevels_steeringProgess.get())
      i->setFillAmount(static_cast<float>(oneTap) * kOneTapFill);

    // Comes before the controls test, so a wiped store goes through the first-run set-up below.
    if (clearpref) p.deleteAll();

    // A 0 means the controls were never set up: the player gets the right-hand layout with
    // on-screen buttons. The key is written last, so later starts skip this block and keep the
    // player's choice.
    if (p.getInt(keys::controls) == 0) {
      p.setInt(keys::pakistani_style, 1);
      p.setInt(keys::control_pakistani_style, 1);
      p.setInt(keys::touch_screen, 1);
      switchToggle(styleToggle(righthandobject, kButtons), true);
      updatecontrols();
      p.setInt(keys::controls, 1);
    }
    if (p.getInt(keys::control_pakistani_style) == 1) switchToggle(toggleOf(righthnadtoggle), true);
    if (p.getInt(keys::control_american_style) == 1) switchToggle(toggleOf(lefthandtoggle), true);
    updatecontrols();
  });
}

void MenuManager::update() {
  if (closedecalbool) {
    show(decalpanel, false);
    // While closedecalbool is set the panel is hidden every frame, but clearing_ lets only one
    // routine start. After 0.1 seconds that routine resets both flags, and the panel can be shown
    // again.
    if (!clearing_) {
      clearing_ = true;
      startRoutine(clearDecalRequest());
    }
  }
  // Read from the store each frame, so coins paid while the menu is open appear without a call to
  // this class.
  if (engine::Text* t = scoretext.get()) t->setText(std::to_string(engine().prefs().getInt(keys::TotalScore)));
  if (engine::GameObject* m = menuobj.get(); m && m->activeInHierarchy())
    if (auto* input = engine().subsystem<engine::Input>(); input && input->getKey("Escape")) show(quitdialog, true);
  // The angle x is applied once per update; no frame time enters it.
  if (engine::GameObject* car = vehicleRoot.get())
    transform().rotateAround(car->transform().position(), engine::Vec3(0, 1, 0), x);
}

engine::Routine MenuManager::clearDecalRequest() {
  co_await engine::WaitForSeconds(0.1);
  closedecalbool = false;
  clearing_ = false;
}

void MenuManager::updatecontrols() {
  const engine::Prefs& p = engine().prefs();
  struct Row {
    const char* key;
    Style style;
    engine::MobileController controller;
  };
  // The order matters if several keys hold 1: each matching row sets the controller, so the last
  // one wins, with the wheel over tilt over buttons.
  const Row rows[] = {{keys::touch_screen, kButtons, engine::MobileController::OnScreenButtons},
                      {keys::gyro, kTilt, engine::MobileController::Tilt},
                      {keys::steer_wheel, kWheel, engine::MobileController::SteeringWheel}};
  for (const auto* panel : {&lefthandobject, &righthandobject}) {
    for (const Row& r : rows) {
      const int v = p.getInt(r.key);
      // Values other than 0 and 1 leave the toggle alone. With gyro at 1 and the others at 0, both
      // panels show tilt on and the rest off, and the controller becomes Tilt.
      if (v == 1) {
        switchToggle(styleToggle(*panel, r.style), true);
        setController(r.controller);
      } else if (v == 0) {
        switchToggle(styleToggle(*panel, r.style), false);
      }
    }
  }
}

void MenuManager::left() {
  engine::Prefs& p = engine().prefs();
  // The toggles decide, not the store. If the left one is on, the left-hand layout is saved and
  // shown; if only the right one is on, the right-hand panel is shown and no key changes; if
  // neither is on, nothing happens.
  if (isOn(toggleOf(lefthandtoggle))) {
    p.setInt(keys::american_style, 1);
    p.setInt(keys::pakistani_style, 0);
    p.setInt(keys::control_pakistani_style, 0);
    p.setInt(keys::control_american_style, 1);
    switchToggle(toggleOf(lefthandtoggle), true);
    show(lefthandobject, true);
    // Switching the other toggle off can run its change bindings, so the keys above are written
    // first.
    switchToggle(toggleOf(righthnadtoggle), false);
  } else if (isOn(toggleOf(righthnadtoggle))) {
    switchToggle(toggleOf(lefthandtoggle), false);
    show(lefthandobject, false);
    show(righthandobject, true);
    switchToggle(toggleOf(righthnadtoggle), true);
  }
}

void MenuManager::right() {
  engine::Prefs& p = engine().prefs();
  // Mirror image of left(), with the same order: keys first, then the toggles.
  if (isOn(toggleOf(righthnadtoggle))) {
    p.setInt(keys::american_style, 0);
    p.setInt(keys::pakistani_style, 1);
    p.setInt(keys::control_pakistani_style, 1);
    p.setInt(keys::control_american_style, 0);
    switchToggle(toggleOf(righthnadtoggle), true);
    show(righthandobject, true);
    switchToggle(toggleOf(lefthandtoggle), false);
  } else if (isOn(toggleOf(lefthandtoggle))) {
    switchToggle(toggleOf(righthnadtoggle), false);
    show(righthandobject, false);
    show(lefthandobject, true);
    switchToggle(toggleOf(lefthandtoggle), true);
  }
}

void MenuManager::flipStyle(Style style) {
  engine::Prefs& p = engine().prefs();
  const char* key = style == kTilt ? keys::gyro : style == kWheel ? keys::steer_wheel : keys::touch_screen;
  const engine::MobileController controller = style == kTilt    ? engine::MobileController::Tilt
                                              : style == kWheel ? engine::MobileController::SteeringWheel
                                                                : engine::MobileController::OnScreenButtons;
  // The panels are handled one after the other, right-hand last. If their toggles differ, the
  // right-hand one settles the stored keys, and updatecontrols below makes both panels agree.
  for (const auto* panel : {&lefthandobject, &righthandobject}) {
    engine::Toggle* t = styleToggle(*panel, style);
    if (isOn(t)) {
      switchToggle(t, false);
      // Only this style's key is cleared; the global controller keeps its last value until another
      // style is chosen.
      p.setInt(key, 0);
    } else {
      switchToggle(t, true);
      setController(controller);
      // Writes all three keys, so choosing one style clears the other two. Their toggles follow in
      // updatecontrols.
      p.setInt(keys::gyro, style == kTilt ? 1 : 0);
      p.setInt(keys::touch_screen, style == kButtons ? 1 : 0);
      p.setInt(keys::steer_wheel, style == kWheel ? 1 : 0);
      p.setInt(keys::defaultcontrols, 1);
    }
  }
  updatecontrols();
}

void MenuManager::tilcontrol() { flipStyle(kTilt); }
void MenuManager::steeringcontrol() { flipStyle(kWheel); }
void MenuManager::buttoncontrol() { flipStyle(kButtons); }

void MenuManager::loadfreemode() {
  // A negative build index means the scene data supplied none.
  if (freedrivingscene < 0) {
    engine().log().error("MenuManager on " + gameObject().path() + ": freedrivingscene is not set, free driving cannot load");
    return;
  }
  engine().loadSceneAsync(freedrivingscene);
}

void MenuManager::privacypolicey() {
  AdsCallerManager* ads = AdCallerScriptComboObj.get();
  // The handle from awake may be empty by now, so the manager is looked up once more.
  if (!ads) ads = AdsCallerManager::Instance();
  const std::string url = ads ? ads->adsSettings().privacyPolicyUrl : std::string();
  // Covers both a missing manager and an address left empty in its settings.
  if (url.empty()) {
    engine().log().error("MenuManager: no privacy-policy address is set");
    return;
  }
  if (engine::Device* d = engine().subsystem<engine::Device>()) d->openUrl(url);
}

// The binding supplies the panel; with none given, the press does nothing.
void MenuManager::next(engine::GameObject* panel) {
  if (panel) panel->setActive(true);
}

void MenuManager::previous(engine::GameObject* panel) {
  if (panel) panel->setActive(false);
}

void MenuManager::Quit_YesBtn() {
  // The device ends the process on Android and quits elsewhere; the store is
  // written before either.
  if (engine::Device* d = engine().subsystem<engine::Device>())
    d->quit();
  else
    engine().quit();
}

void MenuManager::back() {
  // The three lists may differ in length, and show passes over entries whose object is gone.
  for (const auto* list : {&rewardbtn, &buybtn, &pricetag})
    for (const auto& o : *list) show(o, false);
}

}  // namespace game
