/*
 * Tracks one pointer, a finger or the mouse, for each on-screen control, from the press that hits
 * it to the release. refresh() does the work at most once a frame: it follows or drops the held
 * pointer, looks for a new press, and for a steering wheel eases the value back and turns the
 * object. Enabled controls sit in a shared live list for readers to walk.
 */
#include "engine/vehicle/VehicleOnScreenControl.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/input/Input.h"
#include "engine/ui/UiSystem.h"
#include "engine/ui/Widgets.h"
#include "engine/vehicle/LiveList.h"

namespace engine {

std::vector<VehicleOnScreenControl*> VehicleOnScreenControl::live() { return LiveList<VehicleOnScreenControl>::all(); }

void VehicleOnScreenControl::onEnable() { LiveList<VehicleOnScreenControl>::add(this); }

void VehicleOnScreenControl::onDisable() {
  LiveList<VehicleOnScreenControl>::remove(this);
  pointer_ = kNone;  // a finger on a hidden control is lost; `pressed` stays as it was
}

bool VehicleOnScreenControl::hits(Vec2 p) const {
  if (const UiSystem* ui = engine().subsystem<UiSystem>()) {
    // Only the topmost object under the point counts, so a panel drawn over the control blocks the
    // press.
    const GameObject* top = ui->raycast(p);
    return top && top->isChildOf(&gameObject());
  }
  const UiRect* r = getComponent<UiRect>();
  return r && r->contains(p);
}

void VehicleOnScreenControl::follow(Vec2 p) {
  if (kind != Kind::SteeringWheel) return;
  const UiRect* r = getComponent<UiRect>();
  if (!r || r->rect().z <= 0) return;
  const float centre = r->rect().x + r->rect().z * 0.5f;
  // On a wheel 200 wide starting at x 100, a pointer at 250 gives (250 - 200) / 100 = 0.5; beyond
  // the edges it stays at full lock.
  steer_ = std::clamp((p.x - centre) / (r->rect().z * 0.5f), -1.0f, 1.0f);
}

void VehicleOnScreenControl::handlePointers() {
  const Input* in = engine().subsystem<Input>();
  if (!in) return;
  if (pointer_ == kMouse) {
    if (!in->getMouseButton(0)) {
      pointer_ = kNone;
      pressed = false;
    } else {
      follow(in->mousePosition());
    }
  } else if (pointer_ != kNone) {
    bool found = false;
    for (int i = 0; i < in->touchCount(); ++i) {
      const Touch& t = in->touch(i);
      if (t.fingerId != pointer_) continue;
      found = true;
      if (t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled) {
        pointer_ = kNone;
        pressed = false;
      } else {
        follow(t.position);
      }
      break;
    }
    // A finger can leave the list without its end being seen here; without this the control would
    // stay pressed.
    if (!found) {
      pointer_ = kNone;
      pressed = false;
    }
  }
  // A control released above falls through, so a new press can take it in the same frame.
  if (pointer_ != kNone) return;
  for (int i = 0; i < in->touchCount(); ++i) {
    const Touch& t = in->touch(i);
    if (t.phase == TouchPhase::Began && hits(t.position)) {
      pointer_ = t.fingerId;
      pressed = true;
      follow(t.position);
      return;
    }
  }
  if (in->getMouseButtonDown(0) && hits(in->mousePosition())) {
    pointer_ = kMouse;
    pressed = true;
    follow(in->mousePosition());
  }
}

void VehicleOnScreenControl::refresh() {
  const std::int64_t frame = engine().time().frameCount();
  // A second pass in one frame would apply the wheel's return twice.
  if (frame == refreshedFrame_) return;
  refreshedFrame_ = frame;
  beforeInput();
  handlePointers();
  if (kind != Kind::SteeringWheel) return;
  if (pointer_ == kNone) {
    const float back = returnSpeed * engine().time().deltaTime();
    // Each side stops at 0, so a long frame cannot carry the wheel past the centre.
    steer_ = steer_ > 0 ? std::max(steer_ - back, 0.0f) : std::min(steer_ + back, 0.0f);
  }
  transform().setLocalEulerAngles(Vec3(0, 0, -steer_ * wheelTurn));
}

}  // namespace engine
