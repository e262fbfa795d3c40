// The interface components' scene fields and bindable methods.

#include "engine/core/Registry.h"
#include "engine/ui/PointerEvents.h"
#include "engine/ui/Widgets.h"

namespace engine {

// Binds the interface components to the registry: each add names a type, then chains the members
// that scene data fills in by name and the methods that bindings may call. A field is bound to the
// data member itself, so a loaded value goes past the setter, with its clamping and its
// notification. The bound members are private or protected, and the binding compiles because the
// component classes declare this function a friend. The names given as strings are what scenes
// refer to, so renaming one breaks the scenes that use it.
void registerUiTypes(Registry& r) {
  // The function itself is the key, so a second call with the same registry returns before it adds
  // any type twice.
  if (!r.once(registerUiTypes)) return;
  registerPointerEventTypes(r);

  // Takes the builder by value and returns it, so the caller can go on chaining the control's own
  // members after the shared ones.
  auto control = []<class T>(Registry::Builder<T> b) {
    // The member belongs to Selectable, so its plain type is bool Selectable::*; the cast restates
    // it as a member of T, the type this builder describes.
    b.field("interactable", static_cast<bool T::*>(&Selectable::interactable_))
        .method("setInteractable", &Selectable::setInteractable)
        .method("setEnabled", &Component::setEnabled);
    return b;
  };

  r.add<UiRect>("UiRect")
      .field("rect", &UiRect::rect_)
      .field("raycastTarget", &UiRect::raycastTarget_)
      .field("rotation", &UiRect::rotation_)
      .method("setRaycastTarget", &UiRect::setRaycastTarget)
      .method("setRotation", &UiRect::setRotation);
  r.add<Canvas>("Canvas").field("sortingOrder", &Canvas::sortingOrder_).method("setEnabled", &Component::setEnabled);
  // A loaded alpha of 1.5 is stored as it stands, and CanvasGroup::alpha() brings it to 1 on
  // reading.
  r.add<CanvasGroup>("CanvasGroup")
      .field("alpha", &CanvasGroup::alpha_)
      .field("interactable", &CanvasGroup::interactable_)
      .field("blocksRaycasts", &CanvasGroup::blocksRaycasts_)
      .method("setAlpha", &CanvasGroup::setAlpha)
      .method("setInteractable", &CanvasGroup::setInteractable)
      .method("setBlocksRaycasts", &CanvasGroup::setBlocksRaycasts);
  r.add<Text>("Text")
      .field("text", &Text::text_)
      .field("fontSize", &Text::fontSize_)
      .field("color", &Text::color_)
      .method("setText", &Text::setText)
      .method("setEnabled", &Component::setEnabled);
  r.add<Image>("Image")
      .field("sprite", &Image::sprite_)
      .field("color", &Image::color_)
      .field("fillAmount", &Image::fillAmount_)
      .method("setSprite", &Image::setSprite)
      .method("setFillAmount", &Image::setFillAmount)
      .method("setEnabled", &Component::setEnabled);
  control(r.add<Button>("Button")).field("onClick", &Button::onClick_).method("click", &Button::click);
  control(r.add<Toggle>("Toggle"))
      .field("isOn", &Toggle::isOn_)
      .field("onValueChanged", &Toggle::onValueChanged_)
      .method("setIsOn", &Toggle::setIsOn)
      .method("setIsOnQuietly", &Toggle::setIsOnQuietly);
  // The order in which min, max and value are loaded does not matter, because the range is applied
  // on reading: 0, 10 and 20 give a value() of 10.
  control(r.add<Slider>("Slider"))
      .field("min", &Slider::min_)
      .field("max", &Slider::max_)
      .field("value", &Slider::value_)
      .field("vertical", &Slider::vertical_)
      .field("onValueChanged", &Slider::onValueChanged_)
      .method("setValue", &Slider::setValue);
  control(r.add<Scrollbar>("Scrollbar"))
      .field("value", &Scrollbar::value_)
      .field("vertical", &Scrollbar::vertical_)
      .field("onValueChanged", &Scrollbar::onValueChanged_)
      .method("setValue", &Scrollbar::setValue);
  control(r.add<InputField>("InputField"))
      .field("text", &InputField::text_)
      .field("onEndEdit", &InputField::onEndEdit_)
      .method("setText", &InputField::setText);
  r.add<ScrollView>("ScrollView")
      .field("content", &ScrollView::content_)
      .field("contentScale", &ScrollView::contentScale_)
      .field("contentPivot", &ScrollView::contentPivot_);
}

}  // namespace engine
