/*
 * Runs a shop with two tabs, skins and flags, on top of the stored preferences. Tapping an item
 * first puts its texture on the chosen car's material, then either stores it, if owned, or shows
 * its price. Coins go through BuyFunc and videos through skinunlock, whose request waits in offer_
 * until update claims it; both paths end in grant. Ownership is stored per item and the worn
 * choice per car, so one purchase serves the whole garage.
 */
#include "game/garage/textureController.h"

#include "engine/core/Engine.h"
#include "engine/prefs/Prefs.h"
#include "game/frontend/MenuManager.h"
#include "game/garage/CarLook.h"
#include "game/garage/GarageKeys.h"
#include "game/garage/paintcontroller.h"
#include "game/shared/LevelState.h"
#include "game/shared/PrefKeys.h"

namespace game {

using shop::setShown;

namespace {

template <class T>
int sizeOf(const std::vector<T>& v) {
  // The cast to int lets callers compare the size with signed indices, so a negative index fails
  // its range test instead of wrapping to a huge number.
  return static_cast<int>(v.size());
}

// An item without a price entry costs 0: with three prices, item 5 gives 0 instead of reading past
// the vector.
int priceOf(const std::vector<int>& prices, int i) { return i >= 0 && i < sizeOf(prices) ? prices[static_cast<size_t>(i)] : 0; }

}  // namespace

// Both tabs share every widget except the video button, so the argument must match the tab being
// drawn. One set names only one of the two buttons, which is why start and back switch both off
// themselves.
shop::PriceWidgets textureController::widgets(bool flagTab) {
  return {&CarPrice, &paintpriceObj, &Buy, &Select, &Locked, flagTab ? &reward_btn_2 : &reward_btn};
}

// Returns null for a car outside the table, which callers must test. The pointer leads into
// vehicleSetting and is valid only until that vector is resized.
textureController::VehicleSetting* textureController::record(int car) {
  if (car < 0 || car >= sizeOf(vehicleSetting)) return nullptr;
  return &vehicleSetting[static_cast<size_t>(car)];
}

void textureController::OnAwake() { currentcar = engine().prefs().getInt(keys::whichcar); }

void textureController::start() {
  menuobj = engine().findObjectOfType<MenuManager>();
  instance = this;
  shop::hideAll(widgets(false));
  setShown(reward_btn, false);
  setShown(reward_btn_2, false);
  OnAwake();
  CarLook::applyAll(engine(), paintscript.get(), this);
}

void textureController::update() {
  if (!runonce) runonce = true;
  const int chosen = engine().prefs().getInt(keys::whichcar);
  // This comes before the claim because grant writes to currentcar. If a video was asked for with
  // car 2 and car 4 is chosen by the time it is claimed, car 4 wears the item.
  if (currentcar != chosen) currentcar = chosen;
  if (const shop::Offer o = shop::claim(engine(), offer_); o.pending()) grant(o);
}

// The material changes before ownership is looked at, so an unowned skin can be seen on the car.
// texturenumber remembers the tapped skin for BuyFunc and skinunlock.
void textureController::ActiveCurrentColor(int i) {
  currentcar = engine().prefs().getInt(keys::whichcar);  // the screen dresses the car chosen for play
  if (i < 0 || i >= sizeOf(texturecar)) return;
  engine::Prefs& p = engine().prefs();
  const int car = currentcar;
  texturenumber = i;
  if (VehicleSetting* r = record(car); r && r->bodymat) {
    // Entry 0 is the same tint index that an owned skin stores below under bodytexturecolor, so
    // the screen and the stored look agree.
    if (!color.empty()) r->bodymat->color = color[0];
    r->bodymat->mainTexture = texturecar[static_cast<size_t>(i)];
  }
  const bool own = p.getInt(keys::wordNum(keys::textureselected, i)) >= 1;
  if (!own) {
    const int cost = priceOf(price, i);
    shop::showPrice(engine(), widgets(false), cost, std::to_string(cost) + " $");
    // With a cost of 300, 500 coins set this flag, while 200 coins leave it as it was.
    if (p.getInt(keys::Money) >= cost) shared::Levelselection::loadfromlevelselection = true;
    textureapplied = false;
    selecteditem = false;
    preview = true;
    // Nothing about the car's look has been stored at this point, so back can drop the preview by
    // applying the stored look again.
    return;
  }
  p.setInt(keys::wordNum(keys::bodytexturecolor, car), 0);
  CarLook::setFinish(engine(), car, 2);
  textureapplied = true;
  p.setInt(keys::numWord(car, keys::customtexture), 0);
  shared::Levelselection::loadfromlevelselection = true;
  shop::showOwned(widgets(false));
  p.setInt(keys::wordNum(keys::bodytexture, car), i);
  // This key tells which list bodytexture indexes: with 1, a stored 3 means texturecar[3]; with 0,
  // as nulltexture writes it, the car's own Texture_car1[3]. The two keys must change together.
  p.setInt(keys::wordNum(keys::defaultmaterial, car), 1);
  selecteditem = false;
  preview = true;
  paintcontroller::selecteditem = false;
}

// Puts on one of the car's own textures, with no price or ownership test. Unlike a catalogue skin,
// this needs the car's record, since the list itself lives there.
void textureController::nulltexture(int i) {
  currentcar = engine().prefs().getInt(keys::whichcar);  // the screen dresses the car chosen for play
  VehicleSetting* r = record(currentcar);
  if (!r || i < 0 || i >= sizeOf(r->Texture_car1)) return;
  engine::Prefs& p = engine().prefs();
  p.setInt(keys::wordNum(keys::defaultmaterial, currentcar), 0);
  p.setInt(keys::wordNum(keys::bodytexture, currentcar), i);
  if (r->bodymat) r->bodymat->mainTexture = r->Texture_car1[static_cast<size_t>(i)];
  p.setInt(keys::numWord(currentcar, keys::customtexture), 0);
  shop::showOwned(widgets(false));
}

// Follows the same path as ActiveCurrentColor, but with the flag lists, the flag material and the
// second video button.
void textureController::Activeflag(int i) {
  currentcar = engine().prefs().getInt(keys::whichcar);  // the screen dresses the car chosen for play
  if (i < 0 || i >= sizeOf(flagstexture)) return;
  engine::Prefs& p = engine().prefs();
  flagnumber = i;
  if (VehicleSetting* r = record(currentcar); r && r->flagmat) r->flagmat->mainTexture = flagstexture[static_cast<size_t>(i)];
  if (p.getInt(keys::wordNum(keys::textureflagselected, i)) <= 0) {
    const int cost = priceOf(flagprice, i);
    shop::showPrice(engine(), widgets(true), cost, std::to_string(cost));
  } else {
    shop::showOwned(widgets(true));
    p.setInt(keys::wordNum(keys::bodyflag, currentcar), i);
    // A flag leaves the body as it is, a saved livery included.
    selecteditem = false;
    preview = true;
    // This key carries no car number, so it is one switch shared by all cars, unlike bodyflag just
    // above.
    p.setInt(keys::defaultflag, 1);
  }
}

// Every car back to its own flag.
void textureController::nullflag() {
  engine::Prefs& p = engine().prefs();
  for (int car = 0; car < sizeOf(vehicleSetting); ++car) {
    // The key is deleted, not set to 0, because 0 is itself a valid index into flagstexture.
    p.deleteKey(keys::wordNum(keys::bodyflag, car));
    const VehicleSetting& r = vehicleSetting[static_cast<size_t>(car)];
    if (r.flagmat && !r.flag.empty()) r.flagmat->mainTexture = r.flag[0];
  }
}

void textureController::showBought() {
  if (engine::GameObject* panel = rewardpenl.get()) {
    panel->setActive(true);
    // Each level is checked before going deeper, so a panel built differently still opens, only
    // without the picture. The sprite is the one spriteget last took from a button.
    if (panel->childCount() > 0 && panel->child(0)->childCount() > 1 && panel->child(0)->child(1)->childCount() > 0)
      if (auto* image = panel->child(0)->child(1)->child(0)->getComponent<engine::Image>()) image->setSprite(sprite_getfrombtn);
  }
}

// Buys the item last tapped on the open tab. The ownership test comes before the charge, so a
// second press on an owned item costs nothing, and a failed charge returns before anything is
// granted.
void textureController::BuyFunc() {
  currentcar = engine().prefs().getInt(keys::whichcar);  // the screen dresses the car chosen for play
  engine::Prefs& p = engine().prefs();
  const int car = currentcar;
  if (!flagbool) {
    const int k = texturenumber;
    if (k < 0 || k >= sizeOf(texturecar) || p.getInt(keys::wordNum(keys::textureselected, k)) >= 1) return;
    if (!shop::charge(engine(), priceOf(price, k), NotMoney, &gameObject(), NotMoneySound)) return;
    grant({Skin, k});
    textureapplied = true;
    return;
  }
  // Flags keep their own selection, so switching tabs does not lose the skin picked on the other
  // one.
  const int k = flagnumber;
  if (k < 0 || k >= sizeOf(flagstexture) || p.getInt(keys::wordNum(keys::textureflagselected, k)) >= 1) return;
  if (!shop::charge(engine(), priceOf(flagprice, k), NotMoney, &gameObject(), NotMoneySound)) return;
  (void)car;
  grant({Flag, k});
}

// Only places the request for a video; the item becomes owned later, when update claims the offer.
// Items already owned are turned away first.
void textureController::skinunlock() {
  currentcar = engine().prefs().getInt(keys::whichcar);  // the screen dresses the car chosen for play
  engine::Prefs& p = engine().prefs();
  if (!flagbool) {
    if (texturenumber < 0 || texturenumber >= sizeOf(texturecar) ||
        p.getInt(keys::wordNum(keys::textureselected, texturenumber)) >= 1)
      return;
    shop::ask(engine(), menuobj, offer_, Skin, texturenumber);
  } else {
    if (flagnumber < 0 || flagnumber >= sizeOf(flagstexture) ||
        p.getInt(keys::wordNum(keys::textureflagselected, flagnumber)) >= 1)
      return;
    shop::ask(engine(), menuobj, offer_, Flag, flagnumber);
  }
}

// The skin or flag paid for or watched for: owned for every car, worn by this one.
void textureController::grant(const shop::Offer& o) {
  engine::Prefs& p = engine().prefs();
  const int car = currentcar;
  selecteditem = true;
  shared::Levelselection::loadfromlevelselection = true;
  if (o.kind == Skin) {
    // The item is checked again here because it may come from a claimed offer and not straight
    // from the screen.
    if (o.item < 0 || o.item >= sizeOf(texturecar)) return;
    p.setInt(keys::wordNum(keys::bodytexture, car), o.item);
    p.setInt(keys::wordNum(keys::bodytexturecolor, car), 0);
    p.setInt(keys::wordNum(keys::textureselected, o.item), 1);
    preview = false;
    p.setInt(keys::wordNum(keys::defaultmaterial, car), 1);
    CarLook::setFinish(engine(), car, 2);
    p.setInt(keys::numWord(car, keys::customtexture), 0);
    // A claimed offer can arrive after another item was tapped. If skin 4 is granted while skin 7
    // is showing, the price of skin 7 stays.
    if (o.item == texturenumber) shop::showOwned(widgets(false));
  } else {
    if (o.item < 0 || o.item >= sizeOf(flagstexture)) return;
    p.setInt(keys::wordNum(keys::bodyflag, car), o.item);
    p.setInt(keys::wordNum(keys::textureflagselected, o.item), 1);
    p.setInt(keys::defaultflag, 1);
    if (o.item == flagnumber) shop::showOwned(widgets(true));
  }
  showBought();
  // Comes last because it draws the car from the stored choice, which the lines above have just
  // written.
  CarLook::apply(engine(), paintscript.get(), this, car);
}

// Drops any unbought preview by putting the stored look back on the chosen car, then clears the
// shop widgets of both tabs.
void textureController::back() {
  currentcar = engine().prefs().getInt(keys::whichcar);  // the screen dresses the car chosen for play
  CarLook::apply(engine(), paintscript.get(), this, currentcar);
  textureapplied = false;
  shop::hideAll(widgets(false));
  setShown(reward_btn, false);
  setShown(reward_btn_2, false);
}

void textureController::checktexture() { CarLook::apply(engine(), paintscript.get(), this, currentcar); }

// Changes currentcar without storing the choice, so while whichcar names another car, the next
// update sets currentcar back to that one.
void textureController::SetCarSelected(int car) {
  if (!record(car)) return;
  currentcar = car;
  CarLook::apply(engine(), paintscript.get(), this, car);
}

// Keeps the button's picture for showBought. A button without an image leaves the previous sprite
// in place.
void textureController::spriteget(engine::GameObject* button) {
  if (!button) return;
  if (auto* image = button->getComponent<engine::Image>()) sprite_getfrombtn = image->sprite();
}

void textureController::defaulttexture() {
  engine().prefs().setInt(keys::numWord(engine().prefs().getInt(keys::whichcar), keys::customtexture), 0);
}

void textureController::closecustome() { shop::hideAll(widgets(false)); }

}  // namespace game

namespace engine {

// Fills a record from keys in whatever order they come; a key that is absent leaves its field
// untouched. An unknown key throws, so a misspelt name is reported instead of ignored, though
// fields read before it keep their new values.
void FieldTraits<game::textureController::VehicleSetting>::assign(game::textureController::VehicleSetting& d,
                                                                  const Value& v, const RefResolver& r) {
  expectKind(v, Value::Kind::Object);
  for (const auto& [key, value] : v.members()) {
    if (key == "vehicle")
      FieldTraits<Handle<GameObject>>::assign(d.vehicle, value, r);
    else if (key == "Texture_car1")
      FieldTraits<std::vector<std::string>>::assign(d.Texture_car1, value, r);
    else if (key == "flag")
      FieldTraits<std::vector<std::string>>::assign(d.flag, value, r);
    else if (key == "bodymat")
      FieldTraits<Material*>::assign(d.bodymat, value, r);
    else if (key == "flagmat")
      FieldTraits<Material*>::assign(d.flagmat, value, r);
    else if (key == "Bought")
      FieldTraits<bool>::assign(d.Bought, value, r);
    else
      throw FieldError("unknown key \"" + key +
                       "\" in a skin car record (vehicle, Texture_car1, flag, bodymat, flagmat, Bought)");
  }
}

}  // namespace engine
