#pragma once
// Scene bindings for the pointer entering and leaving a widget.
//
// `PointerEvents` on an object with a screen rectangle (or above one) calls
// its "onPointerEnter" bindings when the pointer comes over the object (the
// raycast target under the pointer, or one of its descendants) and its
// "onPointerExit" bindings when it leaves, as UiSystem reports them: a finger
// that begins on the widget enters it, a lifted finger leaves. Bindings take
// their fixed argument (`CanMoveVoid` with false, `EnableDisablePointer` with
// true); a failing one is logged and the others still run. A disabled
// component calls nothing. A widget that goes away (hidden, disabled or
// destroyed) while the pointer is on it calls its exit bindings then: the
// pointer has left it, though it never moved.

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Registry.h"

namespace engine {

class PointerEvents : public Component {
 public:
  std::vector<MethodBinding> onEnter;  // scene field "onPointerEnter"
  std::vector<MethodBinding> onExit;   // scene field "onPointerExit"

  void onPointerEnter() override;
  void onPointerExit() override;
  void onDisable() override;

  bool pointerInside() const { return inside_; }

 private:
  bool inside_ = false;
};

void registerPointerEventTypes(Registry& registry);

}  // namespace engine
