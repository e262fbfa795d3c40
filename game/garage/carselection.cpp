/*
 * Runs the garage's car choice: browsing, buying, rewarded unlocks, wheel tuning and the hand-over
 * to the paint and livery screens. `carnum` is the car on show; the key `currentcar` follows it
 * while browsing, whereas `whichcar` changes when an owned car is chosen. Ownership is kept in
 * preference keys and copied into the records, which the widgets and the purchase checks read. A
 * video offer spans frames: askForVideo clears the old report and raises a request, the caller
 * notes what was offered, and update() pays once the report key becomes 1.
 */
#include "game/garage/carselection.h"

#include "engine/core/Engine.h"
#include "engine/physics/Collider.h"
#include "engine/prefs/Prefs.h"
#include "engine/services/Gallery.h"
#include "engine/vehicle/VehicleController.h"
#include "game/frontend/AdsCallerManager.h"
#include "game/frontend/MenuManager.h"
#include "game/garage/CarWheels.h"
#include "game/shared/LevelState.h"
#include "game/shared/PrefKeys.h"
#include "game/shared/PrefMath.h"

namespace game {

namespace {

// A handle that resolves to nothing is skipped, so callers need not test whether a widget is
// wired.
void setShown(const engine::Handle<engine::GameObject>& o, bool on) {
  if (engine::GameObject* g = o.get()) g->setActive(on);
}

// Calls `SetCarSelected` with the car on a screen reached by name; nothing
// when the screen is not there or has no such method.
void tellSetCarSelected(const engine::Handle<engine::Component>& screen, int car) {
  engine::Component* c = screen.get();
  if (!c || !c->typeInfo()) return;
  if (const engine::MethodInfo* m = c->typeInfo()->method("SetCarSelected"))
    m->call(*c, engine::MethodArg::of(static_cast<double>(car)));
}

// Every mode writes all five flags, so nothing from the previous mode lingers; freemode is the
// case with all of them false.
void setModes(bool lessons, bool classic, bool oneTap) {
  shared::gamemanger::lernova = lessons;
  shared::gamemanger::parkingmode = false;
  shared::gamemangerparking::lernova = false;
  shared::gamemangerparking::parkingmode = classic;
  shared::gamemangerparking::parkingmodenew = oneTap;
}

}  // namespace

// Returns null outside the list, which callers test before use. The pointer goes into the vector,
// so it must not be kept across a resize.
carselection::VehicleSetting* carselection::record(int n) {
  if (n < 0 || n >= static_cast<int>(vehicleSetting.size())) return nullptr;
  return &vehicleSetting[static_cast<size_t>(n)];
}

bool carselection::owned(int n) const {
  return n >= 0 && n < static_cast<int>(vehicleSetting.size()) && vehicleSetting[static_cast<size_t>(n)].Unlocked;
}

void carselection::start() {
  engine::Prefs& p = engine().prefs();
  menuobj = engine().findObjectOfType<MenuManager>();
  setShown(permissiondailog, false);
  setShown(rewadedvideobtn, false);
  setShown(Buy, false);
  if (p.getInt(keys::firsttime) == 0) setShown(Privacypolicepanel, true);

  TotalCar = static_cast<int>(Cars.size());
  const int chosen = p.getInt(keys::whichcar);
  // A stored number outside `Cars` leaves `carnum` and `CarSelected` at their initial values, and
  // the stored key is not corrected here.
  if (chosen >= 0 && chosen < TotalCar) {
    carnum = chosen;
    CarSelected = chosen;
  } else {
    engine().log().error("carselection: stored car " + std::to_string(chosen) + " is not a car of the garage; showing car 0");
  }
  if (VehicleSetting* r = record(carnum))
    if (engine::Text* t = CarPrice.get()) t->setText(std::to_string(r->price));
  if (carnum < static_cast<int>(Cars.size())) setShown(Cars[static_cast<size_t>(carnum)], true);

  // Must come before Load(), which reads this key: the first car is then owned even on a fresh
  // install.
  p.setInt(keys::carUnlocked(0), 1);
  Load();
  // The starting coins add to what the first day's reward may already have paid.
  if (p.getInt(keys::defaultprice) == 0) {
    addToInt(p, keys::Money, kStartingCoins);
    // Marks the starting coins as paid, so later starts skip them.
    p.setInt(keys::defaultprice, 1);
  }
  if (p.getInt(keys::instructor) == 2) setShown(gametutorialpanel, false);
}

void carselection::Load() {
  engine::Prefs& p = engine().prefs();
  for (int n = 0; n < static_cast<int>(vehicleSetting.size()); ++n)
    vehicleSetting[static_cast<size_t>(n)].Unlocked = p.getInt(keys::carUnlocked(n)) == 1;
}

void carselection::update() {
  engine::Prefs& p = engine().prefs();
  // Starts at 1 because start() has already settled car 0. Rereading each frame picks up keys
  // written by other screens.
  for (int n = 1; n < static_cast<int>(vehicleSetting.size()); ++n)
    vehicleSetting[static_cast<size_t>(n)].Unlocked = p.getInt(keys::carUnlocked(n)) == 1;

  // A report that arrives while no offer from this screen is pending is left standing, not
  // consumed.
  if (p.getInt(keys::RewardWacthed) == 1 && (caritem || coinitem)) {
    if (caritem) {
      caritem = false;
      // Uses the car remembered when the video was requested, since the player may have browsed on
      // and changed `carnum` meanwhile.
      if (offeredCar_ >= 0) unlock(offeredCar_);
      offeredCar_ = -1;
    }
    if (coinitem) {
      coinitem = false;
      addToInt(p, keys::Money, kCoinReward);
    }
    // Cleared after paying, so one report pays once and not again on the next frame.
    p.setInt(keys::RewardWacthed, 0);
  }

  if (engine::Text* t = MoneyText.get()) t->setText(std::to_string(p.getInt(keys::Money)));
  // Runs every frame, so hiding the menu lasts only while `careerbool` or `garage` is set;
  // otherwise it is switched back on here.
  if (p.getInt(keys::firsttime) == 1 && !careerbool && !garage) {
    if (engine::GameObject* m = menu.get()) {
      m->setActive(true);
      if (m->childCount() > 0) m->child(0)->setActive(true);
    }
  }
  const int instructor = p.getInt(keys::instructor);
  if (instructor == 1) setShown(gametutorialpanel, true);
  if (instructor == 2) setShown(gametutorialpanel, false);
}

// ---- browsing

// The garage's cars are the scene's `Cars` (the catalogue's, in its order).
void carselection::next() { browseTo(carnum + 1 >= static_cast<int>(Cars.size()) ? 0 : carnum + 1); }
// Wraps at the front: with five cars, stepping back from 0 shows car 4.
void carselection::prev() { browseTo(carnum - 1 < 0 ? static_cast<int>(Cars.size()) - 1 : carnum - 1); }

void carselection::browseTo(int n) {
  carnum = n;
  for (size_t i = 0; i < Cars.size(); ++i) setShown(Cars[i], static_cast<int>(i) == n);
  // Forgets camber changes made on the previous car; otherwise backupgrade() would store its
  // values under the new car's name.
  frontMoved_ = backMoved_ = false;
  statsfunc();
  refreshWidgets(n);
  engine().prefs().setInt(keys::currentcar, n);
  CarSelected = n;
  // `LatencyTime` merely selects the delayed path; the delay is 0.1 whatever its value. The
  // delayed call reads `CarSelected` when it runs, so after quick browsing it reports the latest
  // car.
  if (LatencyTime != 0)
    invoke(&carselection::tellPaintScreen, 0.1f);
  else
    tellPaintScreen();
}

void carselection::tellPaintScreen() { tellSetCarSelected(carcolormanage, CarSelected); }

void carselection::statsfunc() {
  const VehicleSetting* r = record(carnum);
  if (!r) return;
  for (const auto* panel : {&stats, &stats_cars}) {
    engine::GameObject* o = panel->get();
    if (!o) continue;
    for (int k = 0; k < 3 && k < static_cast<int>(o->childCount()); ++k) {
      engine::GameObject* bar = o->child(static_cast<size_t>(k));
      // The fill image sits two levels below each of the first three children of a panel. A bar
      // built differently is skipped, and one without a value keeps its old fill.
      if (bar->childCount() == 0 || bar->child(0)->childCount() == 0) continue;
      if (auto* image = bar->child(0)->child(0)->getComponent<engine::Image>())
        if (k < static_cast<int>(r->statsvalue.size())) image->setFillAmount(r->statsvalue[static_cast<size_t>(k)]);
    }
  }
}

void carselection::refreshWidgets(int n) {
  const VehicleSetting* r = record(n);
  if (!r) return;
  auto setLabel = [this](bool enabled) {
    if (engine::GameObject* b = Buy.get())
      if (b->childCount() > 0)
        if (auto* label = b->child(0)->getComponent<engine::Text>()) label->setEnabled(enabled);
  };
  if (r->Unlocked) {
    if (engine::Text* t = CarPrice.get()) t->setText("");
    setShown(carpriceObj, false);
    setShown(Buy, false);
    setShown(rewadedvideobtn, false);
    setShown(Select, true);
    setShown(Locked, false);
    return;
  }
  if (engine::Text* t = CarPrice.get()) t->setText(std::to_string(r->price));
  setShown(carpriceObj, true);
  // Shown even when the balance is too small, so that pressing it can bring up the `NotMoney`
  // notice through BuyFunc().
  setShown(Buy, true);
  setShown(rewadedvideobtn, n < kVideoCars);
  setShown(Select, false);
  // Every car not owned is set afresh: the label is live and the lock hidden
  // exactly when the balance pays the price (BuyFunc's own test).
  const bool affordable = engine().prefs().getInt(keys::Money) >= r->price;
  setLabel(affordable);
  setShown(Locked, !affordable);
}

void carselection::showOwned() {
  setShown(carpriceObj, false);
  setShown(Buy, false);
  setShown(rewadedvideobtn, false);
  setShown(Select, true);
}

// Every way into the garage: the car on show is shown with its stat bars and
// the widgets of its ownership.
void carselection::updatecars() {
  // Without a record for the car on show, leaves the scene alone instead of hiding cars.
  if (!record(carnum)) return;
  for (size_t i = 0; i < Cars.size(); ++i) setShown(Cars[i], static_cast<int>(i) == carnum);
  statsfunc();
  refreshWidgets(carnum);
}

void carselection::back() {
  setShown(rewadedvideobtn, false);
  setShown(Buy, false);
  setShown(carpriceObj, false);
}

// Drops the browsed car and shows the one last stored in `whichcar`; a stored number without a
// record changes nothing.
void carselection::BackFunc() {
  const int chosen = engine().prefs().getInt(keys::whichcar);
  if (chosen < 0 || chosen >= static_cast<int>(vehicleSetting.size())) return;
  carnum = chosen;
  for (VehicleSetting& r : vehicleSetting) setShown(r.vehicle, false);
  setShown(vehicleSetting[static_cast<size_t>(chosen)].vehicle, true);
}

// ---- buying and rewarded videos

void carselection::unlock(int n) {
  VehicleSetting* r = record(n);
  if (!r) return;
  r->Unlocked = true;
  // Flag and key must change together: update() copies the key back into the flag each frame, so a
  // flag set alone would be lost.
  engine().prefs().setInt(keys::carUnlocked(n), 1);
  // A video may unlock a car that is no longer on show; the widgets then keep describing the
  // visible one.
  if (n == carnum) showOwned();
}

void carselection::BuyFunc() {
  VehicleSetting* r = record(carnum);
  if (!r || r->Unlocked) return;  // nothing to buy: the widgets may show a car no longer on show
  engine::Prefs& p = engine().prefs();
  if (p.getInt(keys::Money) < r->price) {
    setShown(NotMoney, true);
    return;
  }
  // The test above keeps the balance from going below zero: 1200 coins less a price of 500 leaves
  // 700. The price is widened before it is negated, so the negation is done in long long.
  addToInt(p, keys::Money, -static_cast<long long>(r->price));
  unlock(carnum);
}

// Raises a request key rather than playing the video itself. Callers set their offer flags only
// after true, so being offline starts no new offer.
bool carselection::askForVideo() {
  if (!deviceOnline()) {
    if (MenuManager* m = menuobj.get()) setShown(m->VideoAdNotAvailbleMsg, true);
    return false;
  }
  engine::Prefs& p = engine().prefs();
  // A report still standing from an earlier video is not for this offer.
  p.setInt(keys::RewardWacthed, 0);
  p.setInt(keys::RewardAdCallDB, 1);
  return true;
}

void carselection::unlockcars() {
  if (owned(carnum) || carnum >= kVideoCars) return;  // only cars 0..3, while not owned, offer it
  if (!askForVideo()) return;
  caritem = true;
  // One offer at a time: each kind cancels the other, so a single report cannot pay both a car and
  // coins.
  coinitem = false;
  offeredCar_ = carnum;
}

void carselection::givecoins() {
  if (!askForVideo()) return;
  coinitem = true;
  caritem = false;
  offeredCar_ = -1;
}

// Grants the car without any price or video check; a number without a record is ignored by
// unlock().
void carselection::Givevehicle(int i) { unlock(i); }

// ---- choosing

void carselection::selectcar() {
  if (!owned(carnum)) return;
  engine().prefs().setInt(keys::whichcar, carnum);
  // In the garage the choice goes to the livery painter and the menu is left untouched.
  if (garage) {
    tellSetCarSelected(painter, carnum);
    return;
  }
  if (engine::GameObject* m = menu.get()) {
    if (auto* image = m->getComponent<engine::Image>()) image->setEnabled(false);
    if (m->childCount() > 0) m->child(0)->setActive(false);
  }
  if (shared::gamemanger::lernova) setShown(levelselection, true);
  // Keeps update() from switching the menu just hidden back on in the next frame.
  careerbool = true;
}

void carselection::updatecar() {
  if (owned(carnum)) engine().prefs().setInt(keys::whichcar, carnum);
}

void carselection::garagebtn(bool g) {
  garage = g;
  // Either flag holds the menu back in update(), so it stays suppressed whichever way this is
  // called. menu_home() clears both to let it return.
  if (!g) careerbool = true;
}

void carselection::menu_home() {
  careerbool = false;
  garage = false;
}

// ---- tuning

void carselection::setWheels(bool front, bool rear, float camber, float* suspension) {
  VehicleSetting* r = record(carnum);
  if (!r || !r->vehicle) return;
  auto w = carWheels(*r->vehicle);
  for (int i = 0; i < 4; ++i) {
    // Wheels 0 and 1 are the front pair, 2 and 3 the rear. A non-null `suspension` sets the height
    // and ignores `camber`; null sets the camber instead.
    if (!w[i] || (i < 2 ? !front : !rear)) continue;
    if (suspension)
      w[i]->suspensionDistance = *suspension;
    else
      w[i]->camber = camber;
    w[i]->realign();
  }
}

void carselection::suspension(float f) {
  Frontsuspension = f;
  // Written as a negated comparison so that NaN is refused along with 0.2 and below. The field
  // above has already taken the value by then.
  if (!(f > 0.2f)) return;
  VehicleSetting* r = record(carnum);
  if (!r || !r->vehicle) return;
  // Stored under the vehicle's name, so each car keeps its own height. Despite the key's name, the
  // value goes to both axles.
  engine().prefs().setFloat(r->vehicle->name() + keys::FrontHeight, f);
  setWheels(true, true, 0, &f);
}

// Applies the slider to the first four children of the car's first child, for the car in
// `currentcar`. Unlike suspension(), it stores no key.
void carselection::move() {
  engine::Slider* s = slidersusp.get();
  if (!s) return;
  const float v = s->value();
  if (!(v > 0.2f)) return;
  const int n = engine().prefs().getInt(keys::currentcar);
  if (n < 0 || n >= static_cast<int>(Cars.size()) || !Cars[static_cast<size_t>(n)]) return;
  engine::GameObject& car = *Cars[static_cast<size_t>(n)];
  if (car.childCount() == 0) return;
  engine::GameObject* holder = car.child(0);
  for (size_t i = 0; i < 4 && i < holder->childCount(); ++i)
    if (auto* w = holder->child(i)->getComponent<engine::VehicleWheel>()) w->suspensionDistance = v;
}

void carselection::SetFrontCamber(float f) {
  FrontCamber = f;
  VehicleSetting* r = record(carnum);
  if (!r || !r->vehicle) return;
  const std::string key = r->vehicle->name() + keys::FrontCamber;
  engine().prefs().setFloat(key, f);
  frontMoved_ = true;
  // Reads the value back from the key just written, so the wheels show what was stored.
  setWheels(true, false, engine().prefs().getFloat(key), nullptr);
}

void carselection::SetBackCamber(float f) {
  BackCamber = f;
  VehicleSetting* r = record(carnum);
  if (!r || !r->vehicle) return;
  const std::string key = r->vehicle->name() + keys::BackCamber;
  engine().prefs().setFloat(key, f);
  backMoved_ = true;
  setWheels(false, true, engine().prefs().getFloat(key), nullptr);
}

void carselection::backupgrade() {
  VehicleSetting* r = record(carnum);
  if (!r || !r->vehicle) return;
  const std::string name = r->vehicle->name();
  // Writes only an axle moved since the last browse; otherwise the field, which may hold another
  // car's angle, would overwrite this car's stored one.
  if (frontMoved_) engine().prefs().setFloat(name + keys::FrontCamber, FrontCamber);
  if (backMoved_) engine().prefs().setFloat(name + keys::BackCamber, BackCamber);
}

// ---- the livery painter's preparation

void carselection::meshcolliderforstrickerdetection() {
  // Works on the chosen car, not the one being browsed. Its box collider is switched off while the
  // sticker mesh, which the painter's ray has to hit, is switched on.
  const int n = engine().prefs().getInt(keys::whichcar);
  if (VehicleSetting* r = record(n); r && r->vehicle) {
    if (auto* c = r->vehicle->getComponent<engine::VehicleController>()) c->setEnabled(false);
    if (auto* b = r->vehicle->getComponent<engine::BoxCollider>()) b->setEnabled(false);
  }
  if (n >= 0 && n < static_cast<int>(mesh_for_sticker.size())) setShown(mesh_for_sticker[static_cast<size_t>(n)], true);
}

void carselection::meshcolliderforstrickerback() {
  // Reads `whichcar` again, so it undoes the preparation on the same car only if that key has not
  // changed in between.
  const int n = engine().prefs().getInt(keys::whichcar);
  if (VehicleSetting* r = record(n); r && r->vehicle) {
    if (auto* c = r->vehicle->getComponent<engine::VehicleController>()) c->setEnabled(true);
    if (auto* b = r->vehicle->getComponent<engine::BoxCollider>()) b->setEnabled(true);
  }
  if (n >= 0 && n < static_cast<int>(mesh_for_sticker.size())) setShown(mesh_for_sticker[static_cast<size_t>(n)], false);
}

// ---- the gallery permission

void carselection::showpermissionpanel() {
  engine::Gallery* g = engine::Gallery::find();
  // The dialog also appears when no gallery is found, since only a confirmed grant skips it.
  if (g && g->permission() == engine::GalleryPermission::Granted) return;
  setShown(permissiondailog, true);
}

// Asks while permission is not granted; the real answer is remembered, so a
// refusal is offered again next time rather than taken for a grant.
void carselection::show() {
  engine::Gallery* g = engine::Gallery::find();
  if (!g) {
    engine().log().error("carselection: no photo gallery on this device");
    return;
  }
  if (g->permission() == engine::GalleryPermission::Granted) return;
  // A failed request is logged here, so the gallery's exception does not escape into the caller.
  try {
    g->requestPermission();
  } catch (const engine::GalleryError& err) {
    engine().log().error(std::string("carselection: ") + err.what());
  }
}

// ---- modes and the traffic side

void carselection::driving() { setModes(true, false, false); }
void carselection::parking() { setModes(false, true, false); }
void carselection::parikingnewmode() { setModes(false, false, true); }
void carselection::freemode() { setModes(false, false, false); }

void carselection::driving_select(const std::string& str) {
  engine::Prefs& p = engine().prefs();
  // The two style keys are written as a pair so exactly one is 1; any other string leaves both as
  // they were.
  if (str == "pakistan") {
    p.setInt(keys::pakistani_style, 1);
    p.setInt(keys::american_style, 0);
  } else if (str == "american") {
    p.setInt(keys::american_style, 1);
    p.setInt(keys::pakistani_style, 0);
  }
}

}  // namespace game
