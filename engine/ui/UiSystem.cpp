/*
 * Turns touches, mouse input and scripted taps into hover events and actions on controls.
 * beginFrame hands each touch, then the mouse, to the pointer methods, which use raycast to find
 * the target. They share presses_, which ties a pointer to the control it went down on, and
 * hover_, a single chain for all pointers. A release over the pressed control and a scripted tap
 * both end in activate. Handlers run in the middle of this and may destroy widgets, so both lists
 * hold handles that are looked up again before use.
 */
#include "engine/ui/UiSystem.h"

#include <algorithm>

#include "engine/input/Input.h"

namespace engine {

namespace {

// Walks up from `o`: false when a canvas group lets rays through it; else the
// sorting order of the nearest canvas (0 without one) goes to *sortingOrder.
bool raysReach(const GameObject& o, int* sortingOrder = nullptr) {
  bool canvasSeen = false;
  // The climb goes on past the nearest canvas, because a group further up can still let the rays
  // through.
  for (const GameObject* a = &o; a; a = a->parent()) {
    for (const auto& c : a->components()) {
      if (!c->isActiveAndEnabled()) continue;
      if (const auto* g = dynamic_cast<const CanvasGroup*>(c.get())) {
        if (!g->blocksRaycasts()) return false;
      } else if (const auto* canvas = dynamic_cast<const Canvas*>(c.get()); canvas && !canvasSeen) {
        canvasSeen = true;
        if (sortingOrder) *sortingOrder = canvas->sortingOrder();
      }
    }
  }
  return true;
}

// Calls a pointer event on the enabled components of an object.
void send(GameObject& o, void (Component::*event)(), const char* name) {
  // Indexed, with the size read again on each turn, because a handler may add components and so
  // invalidate iterators. An exception is logged and the remaining components still get the event.
  for (size_t i = 0; i < o.components().size(); ++i) {
    Component* c = o.components()[i].get();
    if (!c->isActiveAndEnabled()) continue;
    try {
      (c->*event)();
    } catch (const std::exception& e) {
      o.engine().log().error(c->typeName() + "." + name + " on '" + o.path() + "' failed: " + e.what());
    }
  }
}

bool inChain(const std::vector<Handle<GameObject>>& chain, const GameObject* o) {
  return std::any_of(chain.begin(), chain.end(), [o](const Handle<GameObject>& h) { return h.get() == o; });
}

}  // namespace

void UiSystem::beginFrame() {
  const Input* input = Engine::get().subsystem<Input>();
  if (!input) return;
  const int touches = input->touchCount();
  const bool down = input->getMouseButtonDown(0);
  const bool up = input->getMouseButtonUp(0);
  const bool moved = input->mouseDelta() != Vec2(0.0f);
  if (touches == 0 && !down && !up && !moved) return;

  for (int i = 0; i < touches; ++i) {
    const Touch& t = input->touch(i);
    switch (t.phase) {
      case TouchPhase::Began: pointerDown(t.fingerId, t.position); break;
      case TouchPhase::Moved: pointerMove(t.fingerId, t.position); break;
      case TouchPhase::Ended: pointerUp(t.fingerId, t.position, true); break;
      case TouchPhase::Canceled: pointerCancel(t.fingerId); break;
      case TouchPhase::Stationary: break;
    }
  }
  const Vec2 mouse = input->mousePosition();
  // A press already updates the hover and drags to the same position, so a move in that frame
  // would be redundant. The release is tested separately, so a press and release within one frame
  // still make a tap.
  if (down) pointerDown(kMouse, mouse);
  else if (moved) pointerMove(kMouse, mouse);
  if (up) pointerUp(kMouse, mouse, false);
}

GameObject* UiSystem::raycast(Vec2 p) const {
  GameObject* best = nullptr;
  int bestOrder = 0;
  for (GameObject* o : Engine::get().objects()) {
    if (o->destroyed() || !o->activeInHierarchy()) continue;
    const UiRect* r = o->getComponent<UiRect>();
    if (!r || !r->raycastTarget() || !r->isActiveAndEnabled() || !r->contains(p)) continue;
    int order = 0;
    if (!raysReach(*o, &order)) continue;
    // With sorting orders 0, 5 and 5 in scene order, the second target replaces the first and the
    // third replaces the second.
    if (!best || order >= bestOrder) {  // later in scene order wins a tie
      best = o;
      bestOrder = order;
    }
  }
  return best;
}

// ---- pointers

void UiSystem::pointerDown(int pointer, Vec2 at) {
  // Drops a press left over from the same pointer, so that presses_ holds at most one entry for
  // each.
  takePress(pointer);
  GameObject* hit = raycast(at);
  setHover(hit);
  Selectable* c = hit ? hit->getComponentInParent<Selectable>() : nullptr;
  if (!c || !c->isInteractable()) return;
  presses_.push_back({pointer, c});
  c->dragged(at);
}

void UiSystem::pointerMove(int pointer, Vec2 at) {
  setHover(raycast(at));
  for (const Press& p : presses_)
    if (p.pointer == pointer)
      if (Selectable* c = p.control.get(); c && c->isInteractable()) c->dragged(at);
}

void UiSystem::pointerUp(int pointer, Vec2 at, bool leaves) {
  // The press is taken out before any handler runs, and it ends here even if the control has gone
  // or no longer takes input.
  const Handle<Selectable> pressed = takePress(pointer);
  GameObject* hit = raycast(at);
  setHover(leaves ? nullptr : hit);
  Selectable* c = pressed.get();
  if (!c || !c->isInteractable()) return;
  c->dragged(at);
  // The handle is tested again because dragged may have led to the control's destruction.
  if (pressed && hit && hit->getComponentInParent<Selectable>() == c) activate(*c);
}

// Forgets the press without activating, so a cancelled touch never counts as a tap.
void UiSystem::pointerCancel(int pointer) {
  takePress(pointer);
  setHover(nullptr);
}

Handle<Selectable> UiSystem::takePress(int pointer) {
  auto it = std::find_if(presses_.begin(), presses_.end(), [pointer](const Press& p) { return p.pointer == pointer; });
  if (it == presses_.end()) return {};
  Handle<Selectable> control = it->control;
  presses_.erase(it);
  return control;
}

void UiSystem::setHover(GameObject* target) {
  hoverScratch_.clear();
  for (GameObject* o = target; o; o = o->parent()) hoverScratch_.emplace_back(o);
  // Chains run from the target up to the root, so equal chains mean the same target under the same
  // parents, and no event is due.
  if (hoverScratch_ == hover_) return;
  // After the swap hover_ holds the new chain and the scratch list the old one; both keep their
  // storage for the next call.
  hover_.swap(hoverScratch_);
  const std::vector<Handle<GameObject>>& left = hoverScratch_;
  // Only the difference between the chains is told: going from a button's label to its icon, the
  // label exits and the icon enters, while the button above both hears nothing.
  for (const auto& h : left)
    if (GameObject* o = h.get(); o && !inChain(hover_, o)) send(*o, &Component::onPointerExit, "onPointerExit");
  for (const auto& h : hover_)
    if (GameObject* o = h.get(); o && !inChain(left, o)) send(*o, &Component::onPointerEnter, "onPointerEnter");
}

// ---- taps from scripts

bool UiSystem::activate(Selectable& control) {
  if (!control.takesTaps() || !control.isInteractable()) return false;
  // onClicked runs before the control acts and may destroy it; the handle then yields null and
  // tapped is skipped, yet the tap still counts as taken.
  const Handle<Selectable> keep(&control);
  if (onClicked) onClicked(control.gameObject());
  if (Selectable* c = keep.get()) c->tapped();
  return true;
}

bool UiSystem::tap(GameObject& o) {
  // No raycast is made here, so a widget covered by another can still be tapped; only inactive
  // objects and groups that let rays through refuse.
  if (o.destroyed() || !o.activeInHierarchy() || !raysReach(o)) return false;
  Selectable* c = o.getComponentInParent<Selectable>();
  return c && activate(*c);
}

bool UiSystem::drag(GameObject& o, float value) {
  if (o.destroyed() || !o.activeInHierarchy() || !raysReach(o)) return false;
  Selectable* c = o.getComponentInParent<Selectable>();
  return c && c->isInteractable() && c->setByPlayer(value);
}

bool UiSystem::type(GameObject& o, const std::string& text) {
  if (o.destroyed() || !o.activeInHierarchy() || !raysReach(o)) return false;
  // The cast gives null both when no control is found and when the nearest one is not an input
  // field, so one test covers both.
  auto* field = dynamic_cast<InputField*>(o.getComponentInParent<Selectable>());
  if (!field || !field->isInteractable()) return false;
  field->typed(text);
  return true;
}

}  // namespace engine
