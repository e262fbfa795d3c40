#include "engine/ui/PointerEvents.h"

#include <exception>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/services/Log.h"

namespace engine {

namespace {

void callAll(PointerEvents& owner, const char* event, const std::vector<MethodBinding>& bindings) {
  if (!owner.enabled() || bindings.empty()) return;
  const std::vector<MethodBinding> calls = bindings;  // a handler may rewire the widget
  const Handle<Component> self(&owner);
  Engine& engine = owner.engine();
  for (const MethodBinding& b : calls) {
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

void PointerEvents::onPointerEnter() { callAll(*this, "onPointerEnter", onEnter); }
void PointerEvents::onPointerExit() { callAll(*this, "onPointerExit", onExit); }

void registerPointerEventTypes(Registry& r) {
  if (!r.once(registerPointerEventTypes)) return;
  r.add<PointerEvents>("PointerEvents")
      .field("onPointerEnter", &PointerEvents::onEnter)
      .field("onPointerExit", &PointerEvents::onExit)
      .method("setEnabled", &Component::setEnabled);
}

}  // namespace engine
