#pragma once
// The pointer over 3D colliders: enter, over and exit callbacks for the
// objects the mouse (or the first finger) points at through the main camera.
//
// Each frame, after the input snapshot and the widgets' pointer routing, a ray
// from the main camera (Camera::main) through the pointer's screen position
// (in interface canvas units, as the window gives them, turned into the
// screen's pixels) finds the nearest collider within the camera's far clip; triggers are not
// hit, and a widget that takes rays under the pointer hides what is behind
// it. The pointer is the first finger while one is down, else the mouse.
// When the object under the pointer changes, the listeners on the object it
// leaves get onMouseExit and those on the one it enters onMouseEnter; every
// frame it stays, onMouseOver (the entering frame too, after onMouseEnter).
// The object is the collider's own. Nothing is cast while no listener is
// enabled, so scenes without one pay nothing.

#include <cstddef>

#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/core/Handle.h"

namespace engine {

// A component that hears the pointer over its object's collider. A subclass
// that overrides onEnable or onDisable calls these.
class ColliderPointerListener : public Component {
 public:
  virtual void onMouseEnter() {}
  virtual void onMouseOver() {}
  virtual void onMouseExit() {}

  void onEnable() override;
  void onDisable() override;
};

class ColliderPointer : public Subsystem {
 public:
  static ColliderPointer& install(Engine& engine);
  void beginFrame() override;

  // The object under the pointer after this frame's cast; null for none.
  GameObject* hovered() const { return hovered_.get(); }

 private:
  friend class ColliderPointerListener;
  struct Listeners {
    std::size_t enabled = 0;
  };
  Handle<GameObject> hovered_;
};

}  // namespace engine
