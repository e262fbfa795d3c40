/*
 * Runs a showroom over its own car list: keys or buttons change CarSelected, and update() redraws
 * the widgets from it each frame, so next() and prev() only move the number and play a sound.
 * Browsing stores nothing; SelectFunc() saves the car on show and BackFunc() returns to the saved
 * one. Ownership lives both in the preferences and in each record's Unlocked flag, which start()
 * merges and BuyFunc() writes together.
 */
#include "game/garage/CarSelector.h"

#include <algorithm>

#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/input/Input.h"
#include "engine/prefs/Prefs.h"
#include "game/garage/GarageKeys.h"
#include "game/shared/PrefKeys.h"

namespace game {

namespace {

void setShown(const engine::Handle<engine::GameObject>& o, bool on) {
  if (engine::GameObject* g = o.get()) g->setActive(on);
}

void setText(const engine::Handle<engine::Text>& t, const std::string& s) {
  if (engine::Text* w = t.get()) w->setText(s);
}

// Moves the bar a share k of the remaining way: from 0.2 towards 0.8 with k = 0.06 it reaches
// 0.236. The cap at 1 keeps a long frame from overshooting the target.
void ease(const engine::Handle<engine::Image>& bar, float target, float k) {
  if (engine::Image* i = bar.get()) i->setFillAmount(i->fillAmount() + (target - i->fillAmount()) * std::min(k, 1.0f));
}

}  // namespace

// TotalCar can shorten the list but not lengthen it: with 5 cars, 3 gives 3 and 9 gives 5.
int CarSelector::total() const {
  const int n = static_cast<int>(cars.size());
  return TotalCar > 0 ? std::min(TotalCar, n) : n;
}

CarSelector::Cars* CarSelector::car(int n) {
  if (n < 0 || n >= total()) return nullptr;
  return &cars[static_cast<size_t>(n)];
}

void CarSelector::play(const std::string& clip) {
  if (clip.empty()) return;
  if (auto* a = getComponent<engine::AudioSource>()) a->playOneShot(clip);
}

void CarSelector::start() {
  engine::Prefs& p = engine().prefs();
  const int stored = p.getInt(keys::CarSelected);
  CarSelected = car(stored) ? stored : 0;
  // This only ever sets the flag, so a car unlocked in the scene stays owned with nothing stored.
  for (int n = 0; n < total(); ++n)
    if (p.getInt(keys::carUnlocked(n)) == 1) cars[static_cast<size_t>(n)].Unlocked = true;
}

void CarSelector::update() {
  engine::Input* in = engine().subsystem<engine::Input>();
  if (in && in->getKeyDown("RightArrow")) next();
  if (in && in->getKeyDown("LeftArrow")) prev();
  Cars* c = car(CarSelected);
  if (!c) return;
  for (int n = 0; n < total(); ++n) setShown(cars[static_cast<size_t>(n)].carObj, n == CarSelected);
  if (c->Unlocked) {
    setText(LockText, "Unloked");
    setText(PriceText, "");
    setShown(Buy, false);
    setShown(Select, true);
  } else {
    setText(LockText, "Locked");
    setText(PriceText, std::to_string(c->price) + " $");
    setShown(Buy, true);
    setShown(Select, false);
  }
  setText(NameText, c->name);
  setText(MoneyText, std::to_string(engine().prefs().getInt(keys::Money, StartMoney)) + " $");
  const float k = 3 * engine().time().deltaTime();
  ease(TorqueBar, c->Torque, k);
  ease(HorsePowerBar, c->HorsePower, k);
  ease(BrakeTorqueBar, c->BrakeTorque, k);
}

void CarSelector::next() {
  if (total() == 0) return;
  CarSelected = CarSelected + 1 >= total() ? 0 : CarSelected + 1;
  play(ButtonSound);
}

void CarSelector::prev() {
  // Without this an empty list would wrap 0 to -1.
  if (total() == 0) return;
  CarSelected = CarSelected - 1 < 0 ? total() - 1 : CarSelected - 1;
  play(ButtonSound);
}

void CarSelector::BuyFunc() {
  Cars* c = car(CarSelected);
  if (!c || c->Unlocked) return;  // nothing to buy
  engine::Prefs& p = engine().prefs();
  // The same default as the balance update() shows, so a first purchase is paid from it: 50000
  // less 12000 stores 38000.
  const int money = p.getInt(keys::Money, StartMoney);
  if (money < c->price) {
    setShown(NotMoney, true);
    if (engine::Component* blur = BlurEffect.get()) blur->setEnabled(true);
    play(NotMoneySound);
    return;
  }
  p.setInt(keys::Money, money - c->price);
  p.setInt(keys::carUnlocked(CarSelected), 1);
  c->Unlocked = true;
  setShown(Buy, false);
  setShown(Select, true);
  play(BuySound);
}

void CarSelector::SelectFunc() {
  Cars* c = car(CarSelected);
  if (!c || !c->Unlocked) return;  // only an owned car is chosen
  engine().prefs().setInt(keys::CarSelected, CarSelected);
  for (int n = 0; n < total(); ++n) setShown(cars[static_cast<size_t>(n)].carObj, n == CarSelected);
  play(ButtonSound);
}

void CarSelector::BackFunc() {
  const int stored = engine().prefs().getInt(keys::CarSelected);
  CarSelected = car(stored) ? stored : 0;
  play(ButtonSound);
}

void CarSelector::NotMoneyBack() {
  // Undoes what a refused purchase in BuyFunc() switched on.
  if (engine::Component* blur = BlurEffect.get()) blur->setEnabled(false);
  setShown(NotMoney, false);
  play(ButtonSound);
}

}  // namespace game
