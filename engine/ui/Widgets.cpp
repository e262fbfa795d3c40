/*
 * Carries out what the widgets do: hit tests in screen pixels, values held in range, and change
 * events sent to bindings. Player input comes in through tapped, dragged, setByPlayer or typed;
 * the new state is stored first and then handed to notify, so handlers that read the control see
 * the new value. Ranges are applied on reading as well as on setting, because the registry writes
 * the fields directly. Button::click checks isInteractable itself, while Toggle::tapped leaves
 * that check to its caller.
 */
#include "engine/ui/Widgets.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "engine/core/Engine.h"
#include "engine/ui/UiSystem.h"

namespace engine {

namespace {

// v kept in lo..hi (lo when hi < lo); not a number gives lo.
float clampTo(float v, float lo, float hi) {
  if (hi < lo) hi = lo;
  // Written as a negation because a comparison with not-a-number is false, which sends that case
  // here too.
  if (!(v > lo)) return lo;
  return v < hi ? v : hi;
}

// Calls every binding with the event's value; a failing one is logged and the
// rest still run.
void notify(Component& owner, const char* event, const std::vector<MethodBinding>& bindings,
            const MethodArg* value) {
  if (bindings.empty()) return;
  const std::vector<MethodBinding> calls = bindings;  // a handler may rewire the control
  // A handler may destroy the control. The handle then tests false, and the log entry below names
  // just the event instead of reading a dead owner; the engine is fetched before the loop for the
  // same reason.
  const Handle<Component> self(&owner);
  Engine& engine = owner.engine();
  for (const MethodBinding& b : calls) {
    try {
      b.call(value);
    } catch (const std::exception& e) {
      const std::string where =
          self ? owner.typeName() + "." + event + " on '" + owner.gameObject().path() + "'" : std::string(event);
      engine.log().error(where + ": " + e.what());
    }
  }
}

// Where a point lies along the UiRect of a control, 0 at its left (bottom)
// edge to 1 at its right (top) edge; none without a rectangle.
std::optional<float> fractionAlong(const Component& control, Vec2 p, bool vertical) {
  const UiRect* r = control.getComponent<UiRect>();
  if (!r) return std::nullopt;
  const Vec4& q = r->rect();
  const float start = vertical ? q.y : q.x;
  const float length = vertical ? q.w : q.z;
  // Also turns away a negative or not-a-number length, and keeps the division below from dividing
  // by zero.
  if (!(length > 0)) return std::nullopt;
  // With the left edge at 100 and a width of 200, x = 150 gives 0.25, and x = 400 gives 1.5, held
  // to 1, so a drag past the end stays at the end.
  return clampTo(((vertical ? p.y : p.x) - start) / length, 0, 1);
}

}  // namespace

// ---- widgets

void UiRect::setRotation(float degrees) { rotation_ = std::isfinite(degrees) ? degrees : 0.0f; }

bool UiRect::contains(Vec2 p) const {
  if (rotation_ != 0.0f) {
    // Into the unturned rectangle: turn the point back about the centre.
    const Vec2 c(rect_.x + rect_.z * 0.5f, rect_.y + rect_.w * 0.5f);
    // The negative angle undoes the turn, so the plain edge test below still works. For the
    // rectangle (0, 0, 100, 20) turned by 90, the point (50, 50) is 40 above the centre (50, 10)
    // and maps to (90, 10), which is inside.
    const float a = glm::radians(-rotation_);
    const Vec2 d = p - c;
    p = c + Vec2(d.x * std::cos(a) - d.y * std::sin(a), d.x * std::sin(a) + d.y * std::cos(a));
  }
  // Half-open edges keep two rectangles that share a border from both claiming a point on it, and
  // a rectangle of zero width or height holds no point.
  return p.x >= rect_.x && p.x < rect_.x + rect_.z && p.y >= rect_.y && p.y < rect_.y + rect_.w;
}

std::array<Vec2, 4> UiRect::corners() const {
  std::array<Vec2, 4> out{Vec2(rect_.x, rect_.y), Vec2(rect_.x + rect_.z, rect_.y),
                          Vec2(rect_.x + rect_.z, rect_.y + rect_.w), Vec2(rect_.x, rect_.y + rect_.w)};
  if (rotation_ == 0.0f) return out;
  const Vec2 c(rect_.x + rect_.z * 0.5f, rect_.y + rect_.w * 0.5f);
  // Turns the opposite way to contains(): out to the screen, not back. For (0, 0, 100, 20) at 90
  // degrees the first corner (0, 0) lands on (60, -40).
  const float a = glm::radians(rotation_), cs = std::cos(a), sn = std::sin(a);
  for (Vec2& q : out) {
    const Vec2 d = q - c;
    q = c + Vec2(d.x * cs - d.y * sn, d.x * sn + d.y * cs);
  }
  return out;
}

float CanvasGroup::alpha() const { return clampTo(alpha_, 0, 1); }
void CanvasGroup::setAlpha(float a) { alpha_ = clampTo(a, 0, 1); }

void Text::setText(const std::string& text) {
  if (text == text_) return;
  text_ = text;
  // The text is stored before the observer runs, so an observer that sets the same text again ends
  // at the equality test above.
  if (UiSystem* ui = engine().subsystem<UiSystem>(); ui && ui->onTextChanged) ui->onTextChanged(gameObject().path(), text_);
}

Vec2 ScrollView::contentSize() const {
  const GameObject* c = content_.get();
  const UiRect* r = c ? c->getComponent<UiRect>() : nullptr;
  return r ? Vec2(r->rect().z, r->rect().w) : Vec2(0.0f);
}

Vec2 ScrollView::contentAnchoredPosition() const {
  const GameObject* c = content_.get();
  return c ? Vec2(c->transform().localPosition()) : Vec2(0.0f);
}

void ScrollView::setContentAnchoredPosition(const Vec2& position) {
  GameObject* c = content_.get();
  if (!c) return;
  const Vec3 p = c->transform().localPosition();
  // The depth is carried over, since panning is two-dimensional.
  c->transform().setLocalPosition({position.x, position.y, p.z});
}

Vec2 ScrollView::screenToContentLocal(Vec2 screenPoint) const {
  const UiRect* view = getComponent<UiRect>();
  const Vec2 origin = view ? Vec2(view->rect().x, view->rect().y) : Vec2(0.0f);
  // With the view at (100, 50), the content at (20, 10) and a scale of 2, the screen point (160,
  // 100) is (40, 40) from the pivot and reads (20, 20).
  const Vec2 fromPivot = screenPoint - origin - contentAnchoredPosition();
  auto unscale = [](float d, float s) { return s == 0 ? 0.0f : d / s; };
  return {unscale(fromPivot.x, contentScale_.x), unscale(fromPivot.y, contentScale_.y)};
}

float Image::fillAmount() const { return clampTo(fillAmount_, 0, 1); }
void Image::setFillAmount(float f) { fillAmount_ = clampTo(f, 0, 1); }

bool Selectable::isInteractable() const {
  if (!interactable_ || !isActiveAndEnabled()) return false;
  // Starts at the control's own object and climbs to the root. One locking group is enough, and a
  // group nearer the control cannot unlock it again; disabled groups are passed over.
  for (const GameObject* o = &gameObject(); o; o = o->parent())
    for (const auto& c : o->components())
      if (const auto* g = dynamic_cast<const CanvasGroup*>(c.get()); g && g->isActiveAndEnabled() && !g->interactable())
        return false;
  return true;
}

bool Button::click() {
  if (!isInteractable()) return false;
  notify(*this, "onClick", onClick_, nullptr);
  return true;
}

void Toggle::tapped() { setIsOn(!isOn_); }

void Toggle::setIsOn(bool on) {
  if (on == isOn_) return;
  // Must come before notify: when two toggles set each other, the call that comes back finds the
  // state already set and returns.
  isOn_ = on;
  const MethodArg v = MethodArg::of(isOn_);
  notify(*this, "onValueChanged", onValueChanged_, &v);
}

void Slider::setMinValue(float v) {
  min_ = v;
  // Moves the value without notifying. With range 0..1 and value 0.5, a new minimum of 10 puts the
  // value at 10 even while the maximum is still 1; a later maximum of 20 leaves it there.
  value_ = clampTo(value_, min_, max_);
}

void Slider::setMaxValue(float v) {
  max_ = v;
  value_ = clampTo(value_, min_, max_);
}

float Slider::value() const { return clampTo(value_, min_, max_); }
void Slider::setValue(float v) { value_ = clampTo(v, min_, max_); }

namespace {
// A player's change of a slider or scrollbar: sets the value, and notifies
// when it changed.
template <class W>
bool setValueByPlayer(W& w, float v, std::vector<MethodBinding>& bindings) {
  // Compares values as read, after clamping, so dragging a slider already at its maximum further
  // out does not notify again.
  const float before = w.value();
  w.setValue(v);
  if (w.value() != before) {
    const MethodArg a = MethodArg::of(static_cast<double>(w.value()));
    notify(w, "onValueChanged", bindings, &a);
  }
  // True means the control has a value to set, not that it changed.
  return true;
}
}  // namespace

void Slider::dragged(Vec2 screenPosition) {
  // A quarter of the way along a range of -10..10 gives -10 + 0.25 * 20 = -5. Without a usable
  // rectangle the drag is ignored.
  if (auto f = fractionAlong(*this, screenPosition, vertical_)) setByPlayer(min_ + *f * (max_ - min_));
}

bool Slider::setByPlayer(float v) { return setValueByPlayer(*this, v, onValueChanged_); }

float Scrollbar::value() const { return clampTo(value_, 0, 1); }
void Scrollbar::setValue(float v) { value_ = clampTo(v, 0, 1); }

void Scrollbar::dragged(Vec2 screenPosition) {
  if (auto f = fractionAlong(*this, screenPosition, vertical_)) setByPlayer(*f);
}

bool Scrollbar::setByPlayer(float v) { return setValueByPlayer(*this, v, onValueChanged_); }

void InputField::typed(const std::string& text) {
  text_ += text;
  // Focus is dropped before the handlers run, so they see the edit as ended. They get the whole
  // text, not just the part added: "ab" and then "c" passes "abc".
  focused_ = false;
  const MethodArg a = MethodArg::of(text_);
  notify(*this, "onEndEdit", onEndEdit_, &a);
}

}  // namespace engine
