/*
 * Runs a widget's enter and exit bindings and keeps the two paired. inside_ is set on entering and
 * cleared by whichever comes first, the pointer's exit or the component's disabling, so one visit
 * gives one exit.
 */
#include "engine/ui/PointerEvents.h"

#include <exception>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

namespace engine {

namespace {

// `leaving`: the widget goes away; targets that are gone with it are skipped.
void callAll(PointerEvents& owner, const char* event, const std::vector<MethodBinding>& bindings, bool leaving = false) {
  if (bindings.empty()) return;
  const std::vector<MethodBinding> calls = bindings;  // a handler may rewire the widget
  // A handler may destroy the widget. The handle then tests false, and the error is logged under
  // the bare event name without touching owner; engine is fetched beforehand for the same reason.
  const Handle<Component> self(&owner);
  Engine& engine = owner.engine();
  for (const MethodBinding& b : calls) {
    if (leaving && !b.target && !b.activeTarget) continue;
    try {
      b.call();
    } catch (const std::exception& e) {
      const std::string where =
          self ? std::string("PointerEvents.") + event + " on '" + owner.gameObject().path() + "'" : std::string(event);
      engine.log().error(where + ": " + e.what());
    }
  }
}

}  // namespace

void PointerEvents::onPointerEnter() {
  if (!enabled()) return;
  inside_ = true;
  callAll(*this, "onPointerEnter", onEnter);
}

void PointerEvents::onPointerExit() {
  if (!inside_) return;
  inside_ = false;
  callAll(*this, "onPointerExit", onExit);
}

void PointerEvents::onDisable() {
  if (!inside_) return;
  // Cleared before the handlers run, so one that brings about another exit or disable finds
  // nothing left to report.
  inside_ = false;
  callAll(*this, "onPointerExit", onExit, true);
}

void registerPointerEventTypes(Registry& r) {
  if (!r.once(registerPointerEventTypes)) return;
  r.add<PointerEvents>("PointerEvents")
      .field("onPointerEnter", &PointerEvents::onEnter)
      .field("onPointerExit", &PointerEvents::onExit)
      .method("setEnabled", &Component::setEnabled);
}

}  // namespace engine
