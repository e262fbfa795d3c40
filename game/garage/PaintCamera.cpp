/*
 * Moves the paint screen's camera, cursor object and pivot towards chosen places, and swaps the
 * mouse picture. Choosing a view only stores a target; the late update then covers a fraction of
 * the remaining distance each frame, while the normal update handles a requested cursor reset and
 * switches the controller off on arrival at view 1. Cursor placement is separate and immediate: it
 * looks up the saved car's preset and writes it to the painter's cursor. The pivot follows the
 * same store-then-ease scheme, starting from its own initial position.
 */
#include "game/garage/PaintCamera.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/prefs/Prefs.h"
#include "engine/render/RenderState.h"
#include "engine/time/Time.h"
#include "game/garage/TexturePainter.h"
#include "game/shared/PrefKeys.h"

namespace game {

namespace {

struct Side {
  float x, y;
};
// Per car: top, right, left, front, back.
constexpr Side kPresets[CameraController1::kCars][5] = {
    {{0, 0}, {-0.38f, 0}, {0.38f, 0}, {0, -0.17f}, {0, 0.43f}},
    {{0, 0}, {-0.27f, 0}, {0.27f, 0}, {0, -0.17f}, {0, 0.43f}},
    {{0.08f, 0.01f}, {-0.2f, -0.01f}, {0.41f, -0.01f}, {0.09f, -0.3f}, {0.09f, 0.43f}},
    {{0.12f, 0.1f}, {-0.13f, 0.04f}, {0.388f, 0.0363f}, {0.12f, -0.2f}, {-0.01f, -0.38f}},
    {{0, 0}, {-0.288f, -0.0622f}, {0.283f, -0.06f}, {-0.01f, -0.3f}, {-0.0017f, 0.233f}},
    {{0.06f, 0.06f}, {-0.22f, 0}, {0.33f, 0}, {0.06f, -0.29f}, {0.06f, 0.37f}},
    {{0.09f, 0}, {-0.22f, 0}, {0.41f, 0}, {0.09f, -0.4f}, {0.08f, 0.41f}},
    {{0.07f, 0}, {-0.26f, -0.05f}, {0.37f, -0.06f}, {0.05f, -0.21f}, {-0.03f, 0.4f}},
    {{0.08f, 0.004f}, {-0.23f, -0.06f}, {0.407f, -0.07f}, {0.08f, -0.31f}, {-0.37f, 0.19f}},
    {{0.13f, 0.1f}, {-0.15f, 0.044f}, {0.4f, 0.016f}, {0.23f, -0.4f}, {-0.27f, 0.33f}},
    {{0.001f, 0.09f}, {-0.29f, -0.06f}, {0.29f, -0.06f}, {0.003f, -0.27f}, {0.085f, 0.4f}},
    {{0.004f, 0.03f}, {0.2f, 0.09f}, {-0.2f, 0.05f}, {-0.002f, 0.32f}, {0.007f, -0.3f}},
    {{0.0004f, 0.04f}, {0.2f, 0.12f}, {-0.2f, 0.12f}, {-0.0024f, 0.36f}, {0.038f, -0.2f}},
    {{0.005f, 0.04f}, {0.2f, 0.12f}, {-0.2f, 0.12f}, {-0.013f, 0.39f}, {0.0008f, -0.29f}},
    {{0.0006f, -0.009f}, {0.202f, 0.05f}, {-0.202f, 0.05f}, {0.002f, 0.31f}, {0.005f, -0.37f}},
    {{0.009f, 0.016f}, {0.2f, 0.088f}, {-0.2f, 0.088f}, {0.0006f, 0.33f}, {0.002f, -0.27f}},
    {{-0.22f, 0.51f}, {0.21f, 0.04f}, {-0.21f, 0.04f}, {-0.0014f, 0.349f}, {-0.06f, -0.3f}},
    {{0.0033f, 0.03f}, {0.19f, 0.08f}, {-0.19f, 0.08f}, {0.0055f, 0.29f}, {0.0069f, -0.29f}},
    {{0.001f, 0.017f}, {0.202f, 0.06f}, {-0.202f, 0.06f}, {0.0002f, 0.32f}, {0.0014f, -0.28f}},
    {{0.011f, 0.012f}, {0.2f, 0.08f}, {-0.2f, 0.08f}, {-0.00027f, 0.32f}, {0.005f, -0.3f}},
    {{0.0039f, 0.013f}, {0.21f, 0.06f}, {-0.21f, 0.06f}, {0.0014f, 0.31f}, {0.0016f, -0.37f}},
};
// Same order as the columns of kPresets: preset() uses the index found here to pick the column.
const char* const kSides[5] = {"top", "right", "left", "front", "back"};

// The shortest turn from `from` to `to`, in degrees, -180..180.
float deltaAngle(float from, float to) {
  // fmod keeps the sign of its input, hence the lift into 0..360 first. From 350 to 10 gives -340,
  // then 20; from 10 to 350 gives 340, then -20.
  float d = std::fmod(to - from, 360.0f);
  if (d < 0) d += 360;
  return d > 180 ? d - 360 : d;
}

}  // namespace

// Writes x and y only on success; side names must match exactly, including case.
bool CameraController1::preset(int car, const std::string& side, float& x, float& y) {
  if (car < 0 || car >= kCars) return false;
  for (int i = 0; i < 5; ++i)
    if (side == kSides[i]) {
      x = kPresets[car][i].x;
      y = kPresets[car][i].y;
      return true;
    }
  return false;
}

void CameraController1::delay1(int i) {
  // A bad index keeps the current target. The list's size is checked too, since the scene may fill
  // in fewer than kViews entries.
  if (i < 0 || i >= kViews || i >= static_cast<int>(views.size())) return;
  currentView = views[static_cast<size_t>(i)];
  // View 0 sets the flag that makes a later delay() leave the controller running.
  if (i == 0) platebool = true;
}

void CameraController1::camposition(const std::string& side) {
  // For an unknown car or side, xpos and ypos keep their earlier values and the cursor is placed
  // there. They are updated even when there is no cursor to move.
  preset(engine().prefs().getInt(keys::whichcar), side, xpos, ypos);
  TexturePainter* p = pointer.get();
  engine::GameObject* c = p ? p->Cursor.get() : nullptr;
  if (!c) return;
  const engine::Vec3 at = c->transform().localPosition();
  c->transform().setLocalPosition({xpos, ypos, at.z});
}

void CameraController1::camposition_Y(float y) {
  TexturePainter* p = pointer.get();
  engine::GameObject* c = p ? p->Cursor.get() : nullptr;
  if (!c) return;
  const engine::Vec3 at = c->transform().localPosition();
  c->transform().setLocalPosition({at.x, y, at.z});
}

void CameraController1::delay() {
  if (!platebool) setEnabled(false);
}

void CameraController1::delaynew() {
  // Clearing the flag first makes this switch-off unconditional, unlike delay().
  platebool = false;
  setEnabled(false);
}

void CameraController1::update() {
  // A one-shot request from boolset(): the flag is cleared so the cursor is not pulled back to the
  // top side every frame.
  if (initbool) {
    camposition("top");
    initbool = false;
  }
  if (views.size() > 1)
    if (engine::GameObject* v = views[1].get()) {
      const engine::Vec3 d = transform().position() - v->transform().position();
      // Easing only approaches its target, so arrival means within 0.00001 units (the squared
      // distance is compared). Rotation is not part of the test.
      if (glm::dot(d, d) < 1e-10f) setEnabled(false);
    }
}

void CameraController1::lateUpdate() {
  engine::GameObject* v = currentView.get();
  if (!v) return;
  // The clamp stops a long frame from overshooting: at speed 2, a 0.016 s frame moves 3.2% of the
  // way, while a 0.6 s frame would give 1.2 and lands exactly on the view.
  const float t = std::clamp(engine().time().deltaTime() * transitionSpeed, 0.0f, 1.0f);
  transform().setPosition(glm::mix(transform().position(), v->transform().position(), t));
  const engine::Vec3 from = transform().eulerAngles(), to = v->transform().eulerAngles();
  transform().setEulerAngles({from.x + deltaAngle(from.x, to.x) * t, from.y + deltaAngle(from.y, to.y) * t,
                              from.z + deltaAngle(from.z, to.z) * t});
}

// Each handler sets a fixed picture and remembers nothing, so the last one called decides what
// shows.
void CursorScript::start() { engine::Cursor::setCursor(Default); }
void CursorScript::onMouseOver() { engine::Cursor::setCursor(Over); }
void CursorScript::onMouseExit() { engine::Cursor::setCursor(Default); }
void CursorScript::OnUIEnter() { engine::Cursor::setCursor(OverUI); }
void CursorScript::OnUIExit() { engine::Cursor::setCursor(Default); }

void MoveCameraPivot::MoveCamPivot(int i) {
  if (i >= 0 && i < static_cast<int>(Positions.size())) target_ = Positions[static_cast<size_t>(i)];
}

void MoveCameraPivot::start() {
  // The target starts at the pivot's own position; otherwise update() would drag it to the origin.
  // A target chosen before this runs is overwritten.
  if (engine::GameObject* p = CameraPivot.get()) initial_ = target_ = p->transform().localPosition();
}

void MoveCameraPivot::update() {
  engine::GameObject* p = CameraPivot.get();
  if (!p) return;
  const float t = std::clamp(engine().time().deltaTime() * Smooth, 0.0f, 1.0f);
  p->transform().setLocalPosition(glm::mix(p->transform().localPosition(), target_, t));
}

}  // namespace game
