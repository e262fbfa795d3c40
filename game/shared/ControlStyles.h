#pragma once
// The control styles and layouts that the level managers and the menu's
// control screen let the player choose, and the pieces their handlers share.
//
// Styles: on-screen buttons, tilt, steering wheel. The choice lives in the
// keys "touch_screen", "gyro" and "steer_wheel" (exactly one 1 once chosen)
// and in the vehicle package's mobile-controller setting. A style picker is
// an object with three children, 0 tilt, 1 steering wheel, 2 on-screen
// buttons; the first child of each carries the image whose enabled flag
// highlights that style.
//
// Layouts: the on-screen layout of left-hand traffic ("control_pakistani_style"
// = 1) and the mirrored one of right-hand traffic ("control_american_style" =
// 1). A level manager shows the right-hand traffic layout's pickers as
// `lefthandobject` and `lefthandobjectoption`, the left-hand traffic layout's
// as `righthandobject` and `righthandobjectoption`.
//
// Nothing here catches: a missing object, a picker with fewer than three
// children or a missing widget throws and ends the handler at that point, with
// what was written before it kept.

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"
#include "engine/vehicle/VehicleSettings.h"

namespace engine {
class Prefs;
}

namespace game::controls {

enum class Style : int { Tilt = 0, SteeringWheel = 1, Buttons = 2 };

struct StyleInfo {
  Style style;
  const char* key;                     // the style's preference key
  const char* label;                   // translation key of the style's name
  engine::MobileController controller; // the vehicle's mobile-controller value
  int pickerChild;                     // the picker child that stands for it
};

// In the order the stored style is read: "touch_screen", "gyro", "steer_wheel".
const std::array<StyleInfo, 3>& styles();
const StyleInfo& info(Style s);

// The style's key 1, the other two 0.
void writeStyleKeys(engine::Prefs& prefs, Style s);
// While "defaultcontrols" is 0 (no style chosen in a level yet), back to
// on-screen buttons: "steer_wheel" = 0, "gyro" = 0, "touch_screen" = 1.
void resetStyleUnlessChosen(engine::Prefs& prefs);
void setMobileController(engine::MobileController c);

// The highlight image of child `child` of a picker switched on or off.
void setHighlight(engine::GameObject& picker, int child, bool on);
// Child `child` highlighted, the other two not.
void highlightOnly(engine::GameObject& picker, int child);

// The four pickers of a level manager.
struct StylePickers {
  const engine::Handle<engine::GameObject>& lefthandobject;
  const engine::Handle<engine::GameObject>& lefthandobjectoption;
  const engine::Handle<engine::GameObject>& righthandobject;
  const engine::Handle<engine::GameObject>& righthandobjectoption;
};

// A style button of a level manager, after the style's label was set: for
// each pair of pickers of which either is on screen (the right-hand traffic
// pair first), the style is highlighted in both pickers of the pair, the
// mobile controller set and the three style keys written, and, when
// `markChosen`, "defaultcontrols" = 1. With no picker on screen nothing is
// written.
void chooseStyle(engine::Prefs& prefs, const StylePickers& pickers, Style s, bool markChosen);

// A level's first frame: for each style key in the order of styles(), a key
// at 1 highlights its style in all four pickers and sets the mobile
// controller; a key at 0 clears that style's highlight in all four. So the
// stored style ends highlighted in both layouts' pickers.
void highlightStoredStyle(engine::Prefs& prefs, const StylePickers& pickers);

// Calls `choose` for each stored style key at 1, in the order "steer_wheel",
// "gyro", "touch_screen" (each key tested by itself).
template <class F>
void reapplyStoredStyle(engine::Prefs& prefs, F&& choose);

enum class Layout { LeftHandTraffic, RightHandTraffic };
bool layoutOn(engine::Prefs& prefs, Layout l);
// The layout's key 1, the other 0.
void writeLayoutKeys(engine::Prefs& prefs, Layout l);

// The toggle on a layout toggle object, read and set (setting does not call
// the toggle's bindings).
bool toggleOn(const engine::Handle<engine::GameObject>& o);
void setToggle(const engine::Handle<engine::GameObject>& o, bool on);

// The two pairs of layout toggles of a level manager: `hands` and
// `controlsoptions`, entry 0 the left-hand traffic layout, entry 1 the
// right-hand one.
struct LayoutToggles {
  const std::vector<engine::Handle<engine::GameObject>>& hands;
  const std::vector<engine::Handle<engine::GameObject>>& controlsoptions;
};

// The `hands` handlers after the stored style was re-applied. `left`: with
// hands 1 on, the right-hand traffic layout's keys, hands 1 and options 1 on,
// the 0 entries off, refresh; else with hands 0 on the toggles resynchronised
// to the left-hand traffic layout, refresh. `right` is its mirror image. Both
// end with one more refresh.
void handsLeft(engine::Prefs& prefs, const LayoutToggles& t, const std::function<void()>& refresh);
void handsRight(engine::Prefs& prefs, const LayoutToggles& t, const std::function<void()>& refresh);
// The `controlsoptions` handlers: `leftside` follows options 1 to the
// right-hand traffic layout (keys written, refresh), else resynchronises to
// options 0 (refresh); `rightside` the mirror image. With neither toggle on
// nothing happens. No final refresh: a manager that wants one adds it.
void optionsLeftside(engine::Prefs& prefs, const LayoutToggles& t, const std::function<void()>& refresh);
void optionsRightside(engine::Prefs& prefs, const LayoutToggles& t, const std::function<void()>& refresh);

// `startgame`: the chosen layout and the dashboard buttons at full opacity.
void startgame(engine::Prefs& prefs, const engine::Handle<engine::GameObject>& leftLayout,
               const engine::Handle<engine::GameObject>& rightLayout,
               const engine::Handle<engine::GameObject>& dashboadbtn);
// `selectedoption` / `deoption`: the button on `btn` made (not) interactable.
void setInteractable(engine::GameObject* btn, bool on);

// ---------------------------------------------------------------------------

bool keyOn(engine::Prefs& prefs, const char* key);

template <class F>
void reapplyStoredStyle(engine::Prefs& prefs, F&& choose) {
  if (keyOn(prefs, info(Style::SteeringWheel).key)) choose(Style::SteeringWheel);
  if (keyOn(prefs, info(Style::Tilt).key)) choose(Style::Tilt);
  if (keyOn(prefs, info(Style::Buttons).key)) choose(Style::Buttons);
}

}  // namespace game::controls
