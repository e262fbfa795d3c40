#pragma once
// Small scene steps the level managers share. Each throws MissingReference on
// a missing object or widget (and IndexOutOfRange on an index outside a wired
// array), so a manager's error-dropping step ends right there.

#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"
#include "engine/core/Math.h"
#include "engine/ui/Widgets.h"

namespace game::scene {

using ObjectRef = engine::Handle<engine::GameObject>;
using Objects = std::vector<ObjectRef>;

inline engine::CanvasGroup& group(const ObjectRef& o) {
  engine::CanvasGroup* g = o->getComponent<engine::CanvasGroup>();
  if (!g) throw engine::MissingReference("no canvas group on " + o->path());
  return *g;
}
inline void setAlpha(const ObjectRef& o, float a) { group(o).setAlpha(a); }
inline void show(const ObjectRef& o, bool on) { o->setActive(on); }
inline void showAt(const Objects& v, long long i, bool on) { engine::at(v, i)->setActive(on); }

// The car to the spawn point's world position, turned to (0, heading, 0).
inline void place(engine::GameObject& car, const engine::GameObject& spawn, float heading) {
  car.transform().setPosition(spawn.transform().position());
  car.transform().setEulerAngles(engine::Vec3(0, heading, 0));
}

// The text component on an object.
inline engine::Text& textOn(engine::GameObject& o) {
  engine::Text* t = o.getComponent<engine::Text>();
  if (!t) throw engine::MissingReference("no text on " + o.path());
  return *t;
}

}  // namespace game::scene
