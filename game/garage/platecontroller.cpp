/*
 * Sells number-plate designs and shows the text written on the plates. A tap previews a design on
 * the chosen car, and platetexturenumber keeps it for BuyFunc and plateunlock; both lead to
 * grant(), the first at once, the second through offer_ and update(). One stored design serves all
 * cars: start() puts it on each car's material, and coloscheck() brings it back after a preview.
 * The plate text has a pref of its own, which TextController saves and both TextController and
 * numberplate show.
 */
#include "game/garage/platecontroller.h"

#include "engine/core/Engine.h"
#include "engine/prefs/Prefs.h"
#include "engine/render/Camera.h"
#include "game/frontend/MenuManager.h"
#include "game/garage/GarageKeys.h"
#include "game/shared/LevelState.h"
#include "game/shared/PrefKeys.h"

namespace game {

using shop::setShown;

// White lettering for the listed designs and black for the rest: 5 gives white, 6 gives black. A
// number outside 0 to kDesigns - 1 gives no colour, and the callers then leave the text as it is.
std::optional<engine::Color> plateTextColor(int d) {
  if (d < 0 || d >= platecontroller::kDesigns) return std::nullopt;
  switch (d) {
    case 5: case 8: case 11: case 16: case 17: case 19: case 21:
      return engine::Color{1, 1, 1, 1};
    default:
      return engine::Color{0, 0, 0, 1};
  }
}

shop::PriceWidgets platecontroller::widgets() { return {&CarPrice, &paintpriceObj, &Buy, &Select, &Locked, &reward_btn}; }

platecontroller::VehicleSetting* platecontroller::record(int car) {
  if (car < 0 || car >= static_cast<int>(vehicleSetting.size())) return nullptr;
  return &vehicleSetting[static_cast<size_t>(car)];
}

bool platecontroller::owned(int d) const {
  return engine().prefs().getInt(keys::wordNum(keys::textureplateselected, d)) > 0;
}

// A plate object that is missing, or has no TextMesh, is passed over, so a car may have a single
// plate.
void platecontroller::colourText(int car, int design) {
  const auto c = plateTextColor(design);
  const VehicleSetting* r = record(car);
  if (!c || !r || !r->vehicle) return;
  for (const char* path : {"PlateRear/Text", "PlateFront/Text"})
    if (engine::GameObject* o = r->vehicle->findChild(path))
      if (auto* t = o->getComponent<engine::TextMesh>()) t->color = *c;
}

void platecontroller::start() {
  menuobj = engine().findObjectOfType<MenuManager>();
  instance = this;
  shop::hideAll(widgets());
  setShown(reward_btn, false);
  engine::Prefs& p = engine().prefs();
  currentcar = p.getInt(keys::whichcar);
  if (p.getInt(keys::defaultplatecolor) != 0) {
    engine().log().debug("defaultplatcolor=1");
    // Every car wears the chosen design: the plate is one choice for all cars.
    const int saved = currentcar;
    // coloscheck() works on currentcar, so the loop lends it each car number in turn and the
    // chosen car is restored afterwards.
    for (int car = 0; car < static_cast<int>(vehicleSetting.size()); ++car) {
      currentcar = car;
      coloscheck();
    }
    currentcar = saved;
  } else {
    // With no design chosen, each car wears the first entry of its own texture list; an empty list
    // leaves the material alone.
    for (VehicleSetting& r : vehicleSetting)
      if (r.bodymat && !r.Texture_car1.empty()) r.bodymat->mainTexture = r.Texture_car1[0];
  }
  for (int car = 0; car < static_cast<int>(vehicleSetting.size()); ++car) colourText(car, p.getInt(keys::platebodycolor));
}

void platecontroller::coloscheck() {
  engine::Prefs& p = engine().prefs();
  // With any value but 1 the material keeps what it has, so the stored design number is not even
  // read.
  if (p.getInt(keys::defaultplatecolor) != 1) return;
  const int d = p.getInt(keys::platebodycolor);
  VehicleSetting* r = record(currentcar);
  if (!r || !r->bodymat) return;
  if (d < 0 || d >= static_cast<int>(textureplate.size())) {
    engine().log().error("platecontroller: stored platebodycolor " + std::to_string(d) + " is not a design");
    return;
  }
  r->bodymat->mainTexture = textureplate[static_cast<size_t>(d)];
}

void platecontroller::update() {
  currentcar = engine().prefs().getInt(keys::whichcar);
  // The design comes from the claimed offer, so tapping another one in the meantime does not
  // change which design is given.
  if (const shop::Offer o = shop::claim(engine(), offer_); o.pending()) grant(o.item);
}

void platecontroller::updatecolors() {
  engine().prefs().setInt(keys::defaultplatecolor, 1);
  if (engine::Camera* c = cam.get()) c->setEnabled(true);
}

void platecontroller::ActiveCurrentColor(int d) {
  currentcar = engine().prefs().getInt(keys::whichcar);  // the screen dresses the car chosen for play
  if (d < 0 || d >= static_cast<int>(textureplate.size())) return;
  colourText(currentcar, d);
  maintexture = textureplate[static_cast<size_t>(d)];
  updatecolors();
  platetexturenumber = d;
  // The material shows the design whether it is owned or not, but platebodycolor is written only
  // in the owned branch below, so a preview does not replace the stored number.
  if (VehicleSetting* r = record(currentcar); r && r->bodymat) r->bodymat->mainTexture = maintexture;
  shared::Levelselection::loadfromlevelselection = true;
  if (owned(d)) {
    shop::showOwned(widgets());
    setShown(reward_btn, false);
    engine().prefs().setInt(keys::platebodycolor, d);
    return;
  }
  // A design without an entry in price costs 0: with 20 prices, design 20 is the first such.
  const int cost = d < static_cast<int>(price.size()) ? price[static_cast<size_t>(d)] : 0;
  shop::showPrice(engine(), widgets(), cost, std::to_string(cost));
}

// Keeps the tapped button's picture for the reward panel that grant() opens. A button without an
// Image leaves the earlier picture in place.
void platecontroller::spriteget(engine::GameObject* button) {
  if (!button) return;
  if (auto* image = button->getComponent<engine::Image>()) sprite_getfrombtn = image->sprite();
}

void platecontroller::BuyFunc() {
  currentcar = engine().prefs().getInt(keys::whichcar);  // the screen dresses the car chosen for play
  const int d = platetexturenumber;
  if (d < 0 || d >= static_cast<int>(textureplate.size()) || owned(d)) return;
  const int cost = d < static_cast<int>(price.size()) ? price[static_cast<size_t>(d)] : 0;
  if (!shop::charge(engine(), cost, NotMoney, &gameObject(), NotMoneySound)) return;
  grant(d);
}

void platecontroller::plateunlock() {
  currentcar = engine().prefs().getInt(keys::whichcar);  // the screen dresses the car chosen for play
  const int d = platetexturenumber;
  if (d < 0 || d >= static_cast<int>(textureplate.size()) || owned(d)) return;
  shop::ask(engine(), menuobj, offer_, 0, d);
}

void platecontroller::grant(int d) {
  if (d < 0 || d >= static_cast<int>(textureplate.size())) return;
  engine::Prefs& p = engine().prefs();
  shared::Levelselection::loadfromlevelselection = true;
  // These prefs are written before coloscheck() runs below, since it reads platebodycolor and
  // defaultplatecolor to pick the texture.
  p.setInt(keys::platebodycolor, d);
  p.setInt(keys::wordNum(keys::textureplateselected, d), 1);
  p.setInt(keys::defaultplatecolor, 1);
  if (d == platetexturenumber) shop::showOwned(widgets());
  setShown(reward_btn, false);
  if (engine::GameObject* panel = rewardpenl.get()) {
    panel->setActive(true);
    if (panel->childCount() > 0 && panel->child(0)->childCount() > 1 && panel->child(0)->child(1)->childCount() > 0)
      if (auto* image = panel->child(0)->child(1)->child(0)->getComponent<engine::Image>()) image->setSprite(sprite_getfrombtn);
  }
  // Dresses currentcar alone; the other cars get the design from the prefs when start() runs.
  coloscheck();
  colourText(currentcar, d);
}

// The design on show goes back to the one chosen, text colour included.
void platecontroller::back() {
  currentcar = engine().prefs().getInt(keys::whichcar);  // the screen dresses the car chosen for play
  shop::hideAll(widgets());
  setShown(reward_btn, false);
  coloscheck();
  colourText(currentcar, engine().prefs().getInt(keys::platebodycolor));
  if (engine::Camera* c = cam.get()) c->setEnabled(false);
}

// Hides part of the price display only: reward_btn, the previewed design and the camera stay as
// they are, unlike in back().
void platecontroller::reset() {
  setShown(Locked, false);
  setShown(Buy, false);
  setShown(Select, false);
  setShown(paintpriceObj, false);
}

// ---- the plate text

void TextController::showAll(const std::string& text) {
  for (auto* list : {&numberplates, &frontplate})
    for (auto& h : *list)
      if (engine::TextMesh* t = h.get()) t->setText(text);
}

void TextController::start() {
  display();
  showAll(engine().prefs().getString(keys::numberplatetext, keys::numberplateDefault));
}

void TextController::update() {
  // While editing, the plates are rewritten from the pref on each update, not from the input
  // field, so typed text appears once done() has saved it.
  if (editnumberplate) showAll(engine().prefs().getString(keys::numberplatetext, keys::numberplateDefault));
}

void TextController::done() {
  // Saved before display(), which reads the pref back. Without an input field nothing is stored,
  // but editing still ends.
  if (engine::InputField* f = input.get()) engine().prefs().setString(keys::numberplatetext, f->text());
  shop::setShown(inputfield, false);
  editnumberplate = false;
  display();
}

void TextController::display() {
  engine::Prefs& p = engine().prefs();
  if (!p.hasKey(keys::numberplatetext)) return;  // the default word stays until a text is saved
  showAll(p.getString(keys::numberplatetext));
}

void numberplate::start() {
  engine::Prefs& p = engine().prefs();
  const std::string text = p.getString(keys::numberplatetext, keys::numberplateDefault);
  engine::TextMesh* t = numberplatetxt.get();
  // With no text assigned in numberplatetxt, the TextMesh on this component's own object is used;
  // with neither, nothing is shown.
  if (!t) t = getComponent<engine::TextMesh>();
  if (!t) return;
  t->setText(text);
  if (const auto c = plateTextColor(p.getInt(keys::platebodycolor))) t->color = *c;
  engine().log().debug("numberplate" + text);
}

}  // namespace game

namespace engine {

// Keys left out keep the field's present value, and an unknown key throws with the list of
// accepted names.
void FieldTraits<game::platecontroller::VehicleSetting>::assign(game::platecontroller::VehicleSetting& d,
                                                                const Value& v, const RefResolver& r) {
  expectKind(v, Value::Kind::Object);
  for (const auto& [key, value] : v.members()) {
    if (key == "vehicle")
      FieldTraits<Handle<GameObject>>::assign(d.vehicle, value, r);
    else if (key == "Texture_car1")
      FieldTraits<std::vector<std::string>>::assign(d.Texture_car1, value, r);
    else if (key == "bodymat")
      FieldTraits<Material*>::assign(d.bodymat, value, r);
    else
      throw FieldError("unknown key \"" + key + "\" in a plate car record (vehicle, Texture_car1, bodymat)");
  }
}

}  // namespace engine
