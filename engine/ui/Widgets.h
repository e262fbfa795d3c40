#pragma once
// User-interface widgets: components on objects that have a screen rectangle
// (UiRect). The UiSystem routes the player's taps and drags to them.
//
// The rule for values: Slider::setValue, Scrollbar::setValue and
// InputField::setText change the state WITHOUT calling the onValueChanged /
// onEndEdit bindings; only the player's input (a tap, a drag, typing, all
// through UiSystem) notifies. Toggles differ: Toggle::setIsOn from code runs
// the change bindings when the state really changes, as a tap does (screens
// rely on it: a code-set toggle switches its panel); Toggle::setIsOnQuietly
// changes the state without them, for code whose handlers set the same
// toggles (the lesson layouts). Setting the state a toggle already has never
// notifies, so two toggles wired to set each other stop after one round.
// Button::click is the action itself.
//
// A control takes input when it is interactable, its component is enabled, its
// object is active in the hierarchy, and no canvas group on it or above it has
// interactable off (see Selectable::isInteractable).
//
// Bindings are MethodBindings from the registry: a target component, a method
// and a fixed argument; a dynamic binding gets the control's new value instead
// (a toggle's bool, a slider's number, an input field's text). A binding that
// fails is logged; the others still run.

#include <array>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Math.h"
#include "engine/core/Registry.h"

namespace engine {

class UiSystem;

// Registers every widget type with its fields and the methods scenes may bind.
// Calling it again for the same registry does nothing.
void registerUiTypes(Registry& registry);

// The screen rectangle of an object, which taps hit. Field "rect": [x, y,
// width, height] in pixels from the bottom-left; "raycastTarget" (default
// true): whether taps stop here; "rotation" (default 0): degrees
// counter-clockwise about the rectangle's centre, which turns what it draws
// (a gauge's needle) and where taps hit it. The left and bottom edges are
// inside, the right and top ones are not.
class UiRect : public Component {
 public:
  const Vec4& rect() const { return rect_; }
  void setRect(const Vec4& r) { rect_ = r; }
  bool raycastTarget() const { return raycastTarget_; }
  void setRaycastTarget(bool on) { raycastTarget_ = on; }
  float rotation() const { return rotation_; }
  void setRotation(float degrees);  // not a number or infinite reads as 0
  // Whether the turned rectangle holds the screen point.
  bool contains(Vec2 p) const;
  // The corners on screen, turned: bottom-left, bottom-right, top-right,
  // top-left of the unturned rectangle, in that order.
  std::array<Vec2, 4> corners() const;

 private:
  friend void registerUiTypes(Registry&);
  Vec4 rect_{0.0f};
  bool raycastTarget_ = true;
  float rotation_ = 0;
};

// The root of a piece of interface. Controls under a canvas with a higher
// "sortingOrder" are on top of those under a lower one; the nearest canvas
// above an object counts.
class Canvas : public Component {
 public:
  int sortingOrder() const { return sortingOrder_; }
  void setSortingOrder(int order) { sortingOrder_ = order; }

 private:
  friend void registerUiTypes(Registry&);
  int sortingOrder_ = 0;
};

// Fades and locks the controls on its object and below. "interactable" off:
// they take no input (taps on them stop there). "blocksRaycasts" off: taps
// pass through them to what lies below. "alpha" only fades: at 0 the controls
// still take taps.
class CanvasGroup : public Component {
 public:
  float alpha() const;  // 0..1
  void setAlpha(float a);
  bool interactable() const { return interactable_; }
  void setInteractable(bool on) { interactable_ = on; }
  bool blocksRaycasts() const { return blocksRaycasts_; }
  void setBlocksRaycasts(bool on) { blocksRaycasts_ = on; }

 private:
  friend void registerUiTypes(Registry&);
  float alpha_ = 1;
  bool interactable_ = true;
  bool blocksRaycasts_ = true;
};

// A label. Fields "text", "fontSize", "color".
class Text : public Component {
 public:
  const std::string& text() const { return text_; }
  // Tells the UiSystem's onTextChanged observer when the text differs.
  void setText(const std::string& text);
  int fontSize() const { return fontSize_; }
  void setFontSize(int size) { fontSize_ = size; }
  const Color& color() const { return color_; }
  void setColor(const Color& c) { color_ = c; }

 private:
  friend void registerUiTypes(Registry&);
  std::string text_;
  int fontSize_ = 14;
  Color color_;
};

// A picture. Fields "sprite" (a sprite name), "color", "fillAmount" (0..1, the
// part drawn, for gauges).
class Image : public Component {
 public:
  const std::string& sprite() const { return sprite_; }
  void setSprite(const std::string& name) { sprite_ = name; }
  const Color& color() const { return color_; }
  void setColor(const Color& c) { color_ = c; }
  float fillAmount() const;
  void setFillAmount(float f);  // clamped to 0..1; not a number reads as 0

 private:
  friend void registerUiTypes(Registry&);
  std::string sprite_;
  Color color_;
  float fillAmount_ = 1;
};

// What the player can operate. Field "interactable" (default true).
class Selectable : public Component {
 public:
  bool interactable() const { return interactable_; }
  void setInteractable(bool on) { interactable_ = on; }
  // Interactable, enabled, active in the hierarchy, and no canvas group on the
  // object or above it has interactable off.
  bool isInteractable() const;

 protected:
  friend class UiSystem;
  friend void registerUiTypes(Registry&);
  // Whether a completed tap does something (buttons, toggles, input fields).
  virtual bool takesTaps() const { return false; }
  // A completed tap; UiSystem checks isInteractable first.
  virtual void tapped() {}
  // The pointer pressed or dragged it at a screen position (sliders follow it).
  virtual void dragged(Vec2 screenPosition) {}
  // The player moved it to a value; false for controls without one.
  virtual bool setByPlayer(float value) { return false; }

  bool interactable_ = true;
};

// Field "onClick": bindings called on a click.
class Button : public Selectable {
 public:
  std::vector<MethodBinding>& onClick() { return onClick_; }
  // Calls the onClick bindings when the button takes input (isInteractable).
  // Returns whether it did.
  bool click();

 private:
  friend void registerUiTypes(Registry&);
  bool takesTaps() const override { return true; }
  void tapped() override { click(); }
  std::vector<MethodBinding> onClick_;
};

// Fields "isOn", "onValueChanged" (dynamic bindings get the new bool). A tap
// flips it and notifies; setIsOn notifies when the state changes;
// setIsOnQuietly never does.
class Toggle : public Selectable {
 public:
  bool isOn() const { return isOn_; }
  void setIsOn(bool on);
  void setIsOnQuietly(bool on) { isOn_ = on; }
  std::vector<MethodBinding>& onValueChanged() { return onValueChanged_; }

 private:
  friend void registerUiTypes(Registry&);
  bool takesTaps() const override { return true; }
  void tapped() override;
  bool isOn_ = false;
  std::vector<MethodBinding> onValueChanged_;
};

// Fields "min", "max", "value" (kept in min..max), "vertical" (default false:
// min at the left edge of its UiRect, max at the right; vertical: bottom to
// top), "onValueChanged" (dynamic bindings get the new number). Dragging
// notifies when the value changes; setValue does not notify.
class Slider : public Selectable {
 public:
  float minValue() const { return min_; }
  float maxValue() const { return max_; }
  void setMinValue(float v);
  void setMaxValue(float v);
  float value() const;
  void setValue(float v);  // clamped to min..max; not a number reads as min
  bool vertical() const { return vertical_; }
  void setVertical(bool on) { vertical_ = on; }
  std::vector<MethodBinding>& onValueChanged() { return onValueChanged_; }

 private:
  friend void registerUiTypes(Registry&);
  void dragged(Vec2 screenPosition) override;
  bool setByPlayer(float value) override;
  float min_ = 0, max_ = 1, value_ = 0;
  bool vertical_ = false;
  std::vector<MethodBinding> onValueChanged_;
};

// Fields "value" (0..1), "vertical", "onValueChanged": as a slider over 0..1.
class Scrollbar : public Selectable {
 public:
  float value() const;
  void setValue(float v);  // clamped to 0..1
  bool vertical() const { return vertical_; }
  void setVertical(bool on) { vertical_ = on; }
  std::vector<MethodBinding>& onValueChanged() { return onValueChanged_; }

 private:
  friend void registerUiTypes(Registry&);
  void dragged(Vec2 screenPosition) override;
  bool setByPlayer(float value) override;
  float value_ = 0;
  bool vertical_ = false;
  std::vector<MethodBinding> onValueChanged_;
};

// Fields "text", "onEndEdit" (dynamic bindings get the text). A tap focuses
// it; UiSystem::type types into it as the player would and ends the edit,
// which notifies. setText does not notify.
class InputField : public Selectable {
 public:
  const std::string& text() const { return text_; }
  void setText(const std::string& text) { text_ = text; }
  bool isFocused() const { return focused_; }
  std::vector<MethodBinding>& onEndEdit() { return onEndEdit_; }

 private:
  friend class UiSystem;
  friend void registerUiTypes(Registry&);
  bool takesTaps() const override { return true; }
  void tapped() override { focused_ = true; }
  void typed(const std::string& text);  // appends, ends the edit and notifies
  std::string text_;
  bool focused_ = false;
  std::vector<MethodBinding> onEndEdit_;
};

// A scrolled and zoomed view of a content object. Fields "content" (the
// object moved inside the view), "contentScale" and "contentPivot" (the point
// of the content, 0..1 of its size, that scaling keeps in place).
//
// Geometry: the content's size is the size of its UiRect (unscaled). Its
// pivot sits on screen at the view's bottom-left corner (the view's own
// UiRect; the screen's origin without one) plus the anchored position, which
// is the content's local position (x, y). The content is drawn scaled by
// contentScale about that point. Panning goes through
// setContentAnchoredPosition, which a derived view may refuse.
class ScrollView : public Component {
 public:
  GameObject* content() const { return content_.get(); }
  void setContent(GameObject* o) { content_ = o; }
  const Vec3& contentScale() const { return contentScale_; }
  void setContentScale(const Vec3& s) { contentScale_ = s; }
  const Vec2& contentPivot() const { return contentPivot_; }
  void setContentPivot(const Vec2& p) { contentPivot_ = p; }

  // Width and height of the content's UiRect; zero without content or rect.
  Vec2 contentSize() const;
  // The content's local position (x, y); zero without content.
  Vec2 contentAnchoredPosition() const;
  // Moves the content (nothing without content). What panning calls.
  virtual void setContentAnchoredPosition(const Vec2& position);
  // A screen point in the content's local space: from its pivot, in unscaled
  // units. An axis scaled to zero reads 0.
  Vec2 screenToContentLocal(Vec2 screenPoint) const;

 private:
  friend void registerUiTypes(Registry&);
  Handle<GameObject> content_;
  Vec3 contentScale_{1.0f};
  Vec2 contentPivot_{0.5f};
};

}  // namespace engine
