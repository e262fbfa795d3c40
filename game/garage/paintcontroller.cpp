/*
 * Previews, sells and stores body colours for the car chosen for play. A tap in ActiveCurrentColor
 * paints the shared material, then stores an owned colour or shows its price, and colornumber
 * keeps the tap for BuyFunc and unlockpaint. A video request leaves its colour in offer_, which
 * update() claims and passes to grant(). The prefs are the lasting state and CarLook puts them
 * back on the materials, so they must be written before CarLook::apply runs.
 */
#include "game/garage/paintcontroller.h"

#include "engine/core/Engine.h"
#include "engine/prefs/Prefs.h"
#include "game/frontend/MenuManager.h"
#include "game/garage/CarLook.h"
#include "game/garage/GarageKeys.h"
#include "game/garage/textureController.h"
#include "game/shared/LevelState.h"
#include "game/shared/PrefKeys.h"

namespace game {

using shop::setShown;

shop::PriceWidgets paintcontroller::widgets() {
  return {&CarPrice, &paintpriceObj, &Buy, &Select, &Locked, &reward_btn};
}

paintcontroller::VehicleSetting* paintcontroller::record(int car) {
  if (car < 0 || car >= static_cast<int>(vehicleSetting.size())) return nullptr;
  return &vehicleSetting[static_cast<size_t>(car)];
}

// The key holds the palette number and no car, so one purchase counts for every car.
bool paintcontroller::owned(int k) const {
  return engine().prefs().getInt(keys::wordNum(keys::colorselected, k)) >= 1;
}

void paintcontroller::awake() { currentcar = engine().prefs().getInt(keys::whichcar); }

void paintcontroller::start() {
  menuobj = engine().findObjectOfType<MenuManager>();
  instance = this;
  shop::hideAll(widgets());
  setShown(reward_btn, false);
  // Every car wears its stored look from the menu's start on, in the garage and in play.
  CarLook::applyAll(engine(), this, texturescript.get());
  if (const VehicleSetting* r = record(currentcar); r && r->bodymat) mainColor = r->bodymat->color;
}

void paintcontroller::update() {
  // Refreshed before the claim because grant() dresses currentcar, and a browse through
  // SetCarSelected may have left another car there.
  currentcar = engine().prefs().getInt(keys::whichcar);
  if (const shop::Offer o = shop::claim(engine(), offer_); o.pending()) grant(o.item);
}

void paintcontroller::ActiveCurrentColor(int i) {
  currentcar = engine().prefs().getInt(keys::whichcar);  // the screen dresses the car chosen for play
  if (i < 0 || i >= static_cast<int>(color.size())) return;
  engine::Prefs& p = engine().prefs();
  const int car = currentcar;
  mainColor = color[static_cast<size_t>(i)];
  if (sparymat) sparymat->emissionColor = mainColor;
  colornumber = i;
  // Painted before the ownership test, so a colour not yet owned still shows on the car. The
  // texture is emptied so that the material carries the plain colour.
  if (VehicleSetting* r = record(car); r && r->bodymat) {
    r->bodymat->color = mainColor;
    r->bodymat->mainTexture.clear();
  }
  if (!owned(i)) {
    // A palette number past the end of price costs 0: with 10 prices, colour 12 is offered at 0
    // coins.
    const int cost = i < static_cast<int>(price.size()) ? price[static_cast<size_t>(i)] : 0;
    shop::showPrice(engine(), widgets(), cost, std::to_string(cost));
    paintapplied = false;
    if (textureController* t = texturescript.get()) t->textureapplied = false;
    selecteditem = false;
    preview = true;
    return;
  }
  shared::Levelselection::loadfromlevelselection = true;
  shop::showOwned(widgets());
  CarLook::setFinish(engine(), car, 1);
  paintapplied = true;
  p.setInt(keys::numWord(car, keys::customtexture), 0);
  // bodycolor holds either a palette number or an index into the car's factory colours; the
  // defaultcolor value of 1 written next marks it as a palette number.
  p.setInt(keys::wordNum(keys::bodycolor, car), i);
  p.setInt(keys::wordNum(keys::defaultcolor, car), 1);
  selecteditem = true;
  preview = false;
  textureController::selecteditem = false;
}

// Factory colours need no purchase, so ownership is not tested. The index is checked against this
// car's own color_car1, whose length can differ between cars.
void paintcontroller::activedefaultcolor(int i) {
  currentcar = engine().prefs().getInt(keys::whichcar);  // the screen dresses the car chosen for play
  VehicleSetting* r = record(currentcar);
  if (!r || i < 0 || i >= static_cast<int>(r->color_car1.size())) return;
  engine::Prefs& p = engine().prefs();
  p.setInt(keys::wordNum(keys::defaultcolor, currentcar), 0);
  if (sparymat) sparymat->emissionColor = mainColor;
  p.setInt(keys::wordNum(keys::bodycolor, currentcar), i);
  if (r->bodymat) r->bodymat->color = r->color_car1[static_cast<size_t>(i)];
  shop::showOwned(widgets());
}

void paintcontroller::BuyFunc() {
  currentcar = engine().prefs().getInt(keys::whichcar);  // the screen dresses the car chosen for play
  const int k = colornumber;
  // An owned colour stops here, before charge(), so a second tap on Buy costs nothing.
  if (k < 0 || k >= static_cast<int>(color.size()) || owned(k)) return;  // nothing on show to buy
  const int cost = k < static_cast<int>(price.size()) ? price[static_cast<size_t>(k)] : 0;
  if (!shop::charge(engine(), cost, NotMoney, &gameObject(), NotMoneySound)) return;
  engine::Prefs& p = engine().prefs();
  const int car = currentcar;
  shared::Levelselection::loadfromlevelselection = true;
  selecteditem = true;
  p.setInt(keys::wordNum(keys::bodycolor, car), k);
  p.setInt(keys::wordNum(keys::colorselected, k), 1);
  preview = false;
  paintapplied = true;
  p.setInt(keys::wordNum(keys::defaultcolor, car), 1);
  p.setInt(keys::numWord(car, keys::customtexture), 0);
  CarLook::setFinish(engine(), car, 1);
  shop::showOwned(widgets());
  setShown(rewardpenl, true);
  // Comes last because it shows the stored look, which is the new colour only after the writes
  // above.
  CarLook::apply(engine(), this, texturescript.get(), car);
}

void paintcontroller::unlockpaint() {
  currentcar = engine().prefs().getInt(keys::whichcar);  // the screen dresses the car chosen for play
  if (colornumber < 0 || colornumber >= static_cast<int>(color.size()) || owned(colornumber)) return;
  // The colour number travels as the offer's item and comes back to update() as o.item.
  shop::ask(engine(), menuobj, offer_, 0, colornumber);
}

// The colour the video was asked for, whatever is on show now.
void paintcontroller::grant(int k) {
  if (k < 0 || k >= static_cast<int>(color.size())) return;
  engine::Prefs& p = engine().prefs();
  const int car = currentcar;
  selecteditem = true;
  shared::Levelselection::loadfromlevelselection = true;
  p.setInt(keys::wordNum(keys::bodycolor, car), k);
  p.setInt(keys::wordNum(keys::colorselected, k), 1);
  preview = false;
  p.setInt(keys::wordNum(keys::defaultcolor, car), 1);
  CarLook::setFinish(engine(), car, 1);
  // The price widgets describe the colour on show. If the video was for colour 3 and the player
  // has since tapped 5, colour 3 is stored but the widgets stay as set for 5.
  if (colornumber == k) shop::showOwned(widgets());
  CarLook::apply(engine(), this, texturescript.get(), car);
}

void paintcontroller::back() {
  currentcar = engine().prefs().getInt(keys::whichcar);  // the screen dresses the car chosen for play
  shop::hideAll(widgets());
  setShown(spray1, false);
  CarLook::apply(engine(), this, texturescript.get(), currentcar);
  paintapplied = false;
  preview = false;
}

void paintcontroller::checktexture() { CarLook::apply(engine(), this, texturescript.get(), currentcar); }

// currentcar holds the browsed car only until the next update() reads whichcar again, while the
// look put on the car stays. An unknown car number changes nothing.
void paintcontroller::SetCarSelected(int car) {
  if (!record(car)) return;
  currentcar = car;
  CarLook::apply(engine(), this, texturescript.get(), car);
}

void paintcontroller::getcolor() { CarLook::setFinish(engine(), currentcar, 1); }

void paintcontroller::updatecolors() {
  engine().prefs().setInt(keys::wordNum(keys::defaultcolor, engine().prefs().getInt(keys::whichcar)), 1);
}

void paintcontroller::OnDisablebuy() {
  setShown(paintpriceObj, false);
  setShown(reward_btn, false);
  setShown(Buy, false);
  setShown(rewardpenl, true);
}

}  // namespace game

namespace engine {

// A key absent from the record leaves its field as it was. An unknown key throws, so a misspelt
// name is reported and not silently ignored.
void FieldTraits<game::paintcontroller::VehicleSetting>::assign(game::paintcontroller::VehicleSetting& d,
                                                                const Value& v, const RefResolver& r) {
  expectKind(v, Value::Kind::Object);
  for (const auto& [key, value] : v.members()) {
    if (key == "vehicle")
      FieldTraits<Handle<GameObject>>::assign(d.vehicle, value, r);
    else if (key == "color_car1")
      FieldTraits<std::vector<Color>>::assign(d.color_car1, value, r);
    else if (key == "price")
      FieldTraits<int>::assign(d.price, value, r);
    else if (key == "bodymat")
      FieldTraits<Material*>::assign(d.bodymat, value, r);
    else if (key == "Bought")
      FieldTraits<bool>::assign(d.Bought, value, r);
    else
      throw FieldError("unknown key \"" + key + "\" in a paint car record (vehicle, color_car1, price, bodymat, Bought)");
  }
}

}  // namespace engine
