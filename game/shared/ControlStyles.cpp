/*
 * Keeps the control style and the traffic-side layout in the prefs store and brings pickers,
 * toggles and the vehicle controller into line with them. One table ties each style to its key,
 * controller and picker entry, and choosing and restoring a style both work from it. The toggle
 * handlers read which toggle is on, write the layout keys if the side changes, and call the given
 * refresh, which therefore finds the new keys stored. A missing image, toggle, canvas group or
 * button throws.
 */
#include "game/shared/ControlStyles.h"

#include "engine/prefs/Prefs.h"
#include "engine/ui/Widgets.h"
#include "game/shared/PrefKeys.h"

namespace game::controls {

using engine::GameObject;
using engine::Handle;
using engine::MobileController;

// Row order is not picker order: the last column gives the picker entry, so buttons are child 2,
// tilt child 0 and the steering wheel child 1.
const std::array<StyleInfo, 3>& styles() {
  static const std::array<StyleInfo, 3> table{{
      {Style::Buttons, keys::touch_screen, "buttons", MobileController::OnScreenButtons, 2},
      {Style::Tilt, keys::gyro, "Tilt", MobileController::Tilt, 0},
      {Style::SteeringWheel, keys::steer_wheel, "steering", MobileController::SteeringWheel, 1},
  }};
  return table;
}

const StyleInfo& info(Style s) {
  for (const StyleInfo& i : styles())
    if (i.style == s) return i;
  // A style without a row falls back to the buttons, so the returned reference is valid for any
  // value.
  return styles()[0];
}

bool keyOn(engine::Prefs& prefs, const char* key) { return prefs.getInt(key, 0) == 1; }

void writeStyleKeys(engine::Prefs& prefs, Style s) {
  // Every key is written, so one style at most stays at 1: choosing Tilt stores touch 0, gyro 1,
  // wheel 0.
  for (const StyleInfo& i : styles()) prefs.setInt(i.key, i.style == s ? 1 : 0);
}

void resetStyleUnlessChosen(engine::Prefs& prefs) {
  // A missing key reads as 0, so a new store gets the buttons. Once chooseStyle has marked a
  // choice, the stored style is left alone. Only keys change here, not the live controller.
  if (prefs.getInt(keys::defaultcontrols, 0) != 0) return;
  prefs.setInt(keys::steer_wheel, 0);
  prefs.setInt(keys::gyro, 0);
  prefs.setInt(keys::touch_screen, 1);
}

void setMobileController(MobileController c) { engine::VehicleSettings::global().mobileController = c; }

void setHighlight(GameObject& picker, int child, bool on) {
  // The picker needs an entry at this index, and the entry a first child carrying the image. Only
  // the image is switched; the entry itself stays active.
  GameObject* entry = picker.child(child);
  GameObject* mark = entry->child(0);
  engine::Image* image = mark->getComponent<engine::Image>();
  if (!image) throw engine::MissingReference("no highlight image on " + mark->path());
  image->setEnabled(on);
}

void highlightOnly(GameObject& picker, int child) {
  // Covers the three picker entries, one per row of the style table.
  for (int c = 0; c < 3; ++c) setHighlight(picker, c, c == child);
}

namespace {

// A picker that is on under a hidden parent does not count as on screen.
bool onScreen(const Handle<GameObject>& o) { return o->activeInHierarchy(); }

void choosePair(engine::Prefs& prefs, const Handle<GameObject>& a, const Handle<GameObject>& b, const StyleInfo& s,
                bool markChosen) {
  // Both pickers of the side are marked although one visible picker is enough to get here, so the
  // hidden one already matches when it appears.
  highlightOnly(*a, s.pickerChild);
  highlightOnly(*b, s.pickerChild);
  setMobileController(s.controller);
  writeStyleKeys(prefs, s.style);
  if (markChosen) prefs.setInt(keys::defaultcontrols, 1);
}

}  // namespace

void chooseStyle(engine::Prefs& prefs, const StylePickers& p, Style style, bool markChosen) {
  const StyleInfo& s = info(style);
  // With no picker on screen nothing is stored or changed. If both sides are on screen, the second
  // pass writes the same style again.
  if (onScreen(p.lefthandobject) || onScreen(p.lefthandobjectoption))
    choosePair(prefs, p.lefthandobject, p.lefthandobjectoption, s, markChosen);
  if (onScreen(p.righthandobject) || onScreen(p.righthandobjectoption))
    choosePair(prefs, p.righthandobject, p.righthandobjectoption, s, markChosen);
}

void highlightStoredStyle(engine::Prefs& prefs, const StylePickers& p) {
  const Handle<GameObject>* all[] = {&p.lefthandobject, &p.lefthandobjectoption, &p.righthandobject,
                                     &p.righthandobjectoption};
  // Rows are applied in table order, so if two keys are 1 the later row wins: with buttons and
  // wheel both stored, the wheel ends highlighted and active. If all are 0, every highlight goes
  // off and the controller stays as it was.
  for (const StyleInfo& s : styles()) {
    const int stored = prefs.getInt(s.key, 0);
    if (stored == 1) {
      for (const auto* picker : all) highlightOnly(**picker, s.pickerChild);
      setMobileController(s.controller);
    } else if (stored == 0) {
      for (const auto* picker : all) setHighlight(**picker, s.pickerChild, false);
    }
  }
}

bool layoutOn(engine::Prefs& prefs, Layout l) {
  // Each layout has its own key, so in a new store both layouts read as off.
  return keyOn(prefs, l == Layout::LeftHandTraffic ? keys::control_pakistani_style : keys::control_american_style);
}

void writeLayoutKeys(engine::Prefs& prefs, Layout l) {
  prefs.setInt(keys::control_pakistani_style, l == Layout::LeftHandTraffic ? 1 : 0);
  prefs.setInt(keys::control_american_style, l == Layout::RightHandTraffic ? 1 : 0);
}

namespace {
engine::Toggle& toggleOf(const Handle<GameObject>& o) {
  engine::Toggle* t = o->getComponent<engine::Toggle>();
  if (!t) throw engine::MissingReference("no toggle on " + o->path());
  return *t;
}
}  // namespace

bool toggleOn(const Handle<GameObject>& o) { return toggleOf(o).isOn(); }
// Quietly: the layout handlers that set these toggles are the toggles' own
// change bindings, and each lists the toggles' final states itself.
void setToggle(const Handle<GameObject>& o, bool on) { toggleOf(o).setIsOnQuietly(on); }

namespace {
const Handle<GameObject>& at2(const std::vector<Handle<GameObject>>& v, int i) { return engine::at(v, i); }
}  // namespace

void handsLeft(engine::Prefs& prefs, const LayoutToggles& t, const std::function<void()>& refresh) {
  // Element 1 is the right-hand traffic toggle, element 0 the left-hand one. Element 1 is tested
  // first, so it decides when both are on; the other branch writes no keys and only puts the
  // toggles in order.
  if (toggleOn(at2(t.hands, 1))) {
    writeLayoutKeys(prefs, Layout::RightHandTraffic);
    setToggle(at2(t.hands, 1), true);
    setToggle(at2(t.hands, 0), false);
    setToggle(at2(t.controlsoptions, 1), true);
    setToggle(at2(t.controlsoptions, 0), false);
    refresh();
  } else if (toggleOn(at2(t.hands, 0))) {
    setToggle(at2(t.hands, 1), false);
    setToggle(at2(t.hands, 0), true);
    setToggle(at2(t.controlsoptions, 1), false);
    setToggle(at2(t.controlsoptions, 0), true);
    refresh();
  }
  // Runs even when neither toggle is on, and for a second time after either branch, so refresh
  // must bear repetition.
  refresh();
}

void handsRight(engine::Prefs& prefs, const LayoutToggles& t, const std::function<void()>& refresh) {
  // The mirror of handsLeft: here element 0 decides when both are on.
  if (toggleOn(at2(t.hands, 0))) {
    writeLayoutKeys(prefs, Layout::LeftHandTraffic);
    setToggle(at2(t.hands, 0), true);
    setToggle(at2(t.hands, 1), false);
    // This refresh runs before the options toggles are set and must not rely on them; the one at
    // the end sees them settled.
    refresh();
    setToggle(at2(t.controlsoptions, 0), true);
    setToggle(at2(t.controlsoptions, 1), false);
  } else if (toggleOn(at2(t.hands, 1))) {
    setToggle(at2(t.hands, 0), false);
    setToggle(at2(t.hands, 1), true);
    setToggle(at2(t.controlsoptions, 0), false);
    setToggle(at2(t.controlsoptions, 1), true);
    refresh();
  }
  refresh();
}

void optionsLeftside(engine::Prefs& prefs, const LayoutToggles& t, const std::function<void()>& refresh) {
  // Unlike the `hands` handlers, this one leaves the other toggle pair alone and does not refresh
  // when neither toggle is on.
  if (toggleOn(at2(t.controlsoptions, 1))) {
    writeLayoutKeys(prefs, Layout::RightHandTraffic);
    setToggle(at2(t.controlsoptions, 1), true);
    setToggle(at2(t.controlsoptions, 0), false);
    refresh();
  } else if (toggleOn(at2(t.controlsoptions, 0))) {
    setToggle(at2(t.controlsoptions, 1), false);
    setToggle(at2(t.controlsoptions, 0), true);
    refresh();
  }
}

void optionsRightside(engine::Prefs& prefs, const LayoutToggles& t, const std::function<void()>& refresh) {
  if (toggleOn(at2(t.controlsoptions, 0))) {
    writeLayoutKeys(prefs, Layout::LeftHandTraffic);
    refresh();
    // Element 0 is already on in this branch, so only its partner needs clearing.
    setToggle(at2(t.controlsoptions, 1), false);
  } else if (toggleOn(at2(t.controlsoptions, 1))) {
    setToggle(at2(t.controlsoptions, 0), false);
    setToggle(at2(t.controlsoptions, 1), true);
    refresh();
  }
}

void startgame(engine::Prefs& prefs, const Handle<GameObject>& leftLayout, const Handle<GameObject>& rightLayout,
               const Handle<GameObject>& dashboadbtn) {
  auto alpha1 = [](const Handle<GameObject>& o) {
    engine::CanvasGroup* g = o->getComponent<engine::CanvasGroup>();
    if (!g) throw engine::MissingReference("no canvas group on " + o->path());
    g->setAlpha(1);
  };
  // The dashboard button serves both layouts, so either key makes it opaque. Nothing is faded out
  // here, and with both keys off all alphas stay as they are.
  if (layoutOn(prefs, Layout::LeftHandTraffic)) {
    alpha1(leftLayout);
    alpha1(dashboadbtn);
  }
  if (layoutOn(prefs, Layout::RightHandTraffic)) {
    alpha1(rightLayout);
    alpha1(dashboadbtn);
  }
}

void setInteractable(GameObject* btn, bool on) {
  // The object comes as a plain pointer, so null is tested before the component lookup.
  if (!btn) throw engine::MissingReference("no button object given");
  engine::Button* b = btn->getComponent<engine::Button>();
  if (!b) throw engine::MissingReference("no button on " + btn->path());
  b->setInteractable(on);
}

}  // namespace game::controls
