#pragma once
// Routes the player's pointer input to the widgets (see Widgets.h).
//
// Each frame, after Input's snapshot (add Input to the engine before this), a
// finger that began or mouse button 0 going down presses the control under the
// pointer; releasing over the same control taps it (a button clicks, a toggle
// flips, an input field takes focus). A pressed slider or scrollbar follows
// the pointer until it is released. A frame without touches or mouse activity
// costs nothing.
//
// What is under the pointer: the topmost raycast target - a UiRect with
// raycastTarget on, enabled on an object active in the hierarchy, with no
// canvas group above it that lets rays through (blocksRaycasts off) - whose
// rectangle holds the point. Under a canvas with a higher sortingOrder is on
// top; among equals, later in scene order is on top. The control it operates is
// the nearest Selectable on that object or above it, so a tap on a button's
// label reaches the button; a target with no control above it (a panel)
// swallows the tap.
//
// Pointer events: when the target under a pointer changes, the components of
// the objects it leaves (the target and the objects above it) get
// onPointerExit and those of the objects it enters get onPointerEnter. A
// lifted finger leaves. The target is looked up only when a pointer moves.

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/ui/Widgets.h"

namespace engine {

class UiSystem : public Subsystem {
 public:
  void beginFrame() override;

  // The player's tap on the control of `o` (or the nearest one above it),
  // wherever it is on screen: a button clicks, a toggle flips and notifies, an
  // input field takes focus. Returns whether it was clickable: a button, toggle
  // or input field that takes input (Selectable::isInteractable), on an object
  // active in the hierarchy that rays reach (no canvas group above it with
  // blocksRaycasts off).
  bool tap(GameObject& o);
  // The player's drag of the slider or scrollbar on `o` to `value`; notifies
  // when the value changes. Returns whether it could be dragged.
  bool drag(GameObject& o, float value);
  // The player types `text` at the end of the input field on `o` and ends the
  // edit, which notifies. Returns whether it took the text.
  bool type(GameObject& o, const std::string& text);

  // The topmost raycast target at a screen position, or null.
  GameObject* raycast(Vec2 screenPosition) const;

  // Observers for what the player sees, for the app's printout.
  std::function<void(const std::string& path, const std::string& text)> onTextChanged;  // by Text::setText
  std::function<void(GameObject& control)> onClicked;  // a tap on a control that took it, before it acts

 private:
  struct Press {
    int pointer;  // a finger id, or kMouse
    Handle<Selectable> control;
  };
  static constexpr int kMouse = -1000000;

  void pointerDown(int pointer, Vec2 at);
  void pointerMove(int pointer, Vec2 at);
  void pointerUp(int pointer, Vec2 at, bool leaves);
  void pointerCancel(int pointer);
  Handle<Selectable> takePress(int pointer);
  bool activate(Selectable& control);
  void setHover(GameObject* target);

  std::vector<Press> presses_;
  std::vector<Handle<GameObject>> hover_;  // the target under the pointer, then the objects above it
  std::vector<Handle<GameObject>> hoverScratch_;
};

}  // namespace engine
