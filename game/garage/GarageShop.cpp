/*
 * Shared steps for selling garage items: set the price widgets, take coins, or hand out one item
 * for a watched video. For a video, ask() clears the old report, raises the request flag and notes
 * the item; a later claim() matches a report to that note and empties both. charge() touches only
 * the balance on success, so recording ownership is left to its caller.
 */
#include "game/garage/GarageShop.h"

#include "engine/audio/AudioSource.h"
#include "engine/prefs/Prefs.h"
#include "engine/services/Device.h"
#include "game/frontend/AdsCallerManager.h"
#include "game/frontend/MenuManager.h"
#include "game/shared/PrefKeys.h"
#include "game/shared/PrefMath.h"

namespace game::shop {

void setShown(const engine::Handle<engine::GameObject>& o, bool on) {
  if (engine::GameObject* g = o.get()) g->setActive(on);
}

bool onAndroid() {
  engine::Device* d = engine::Engine::get().subsystem<engine::Device>();
  return d && d->platform() == engine::Platform::Android;
}

void showPrice(engine::Engine& e, const PriceWidgets& w, int price, const std::string& priceText) {
  // The pointers in w must be set, but the handles they point to may be empty.
  if (engine::Text* t = w.CarPrice->get()) t->setText(priceText);
  setShown(*w.pricePanel, true);
  setShown(*w.Buy, true);
  setShown(*w.Select, false);
  // The same test as in charge(), so a live label means the balance pays the price.
  const bool affordable = e.prefs().getInt(keys::Money) >= price;
  if (engine::GameObject* b = w.Buy->get())
    if (b->childCount() > 0)
      if (auto* label = b->child(0)->getComponent<engine::Text>()) label->setEnabled(affordable);
  setShown(*w.Locked, !affordable);
  if (onAndroid()) setShown(*w.reward_btn, true);
}

void showOwned(const PriceWidgets& w) {
  setShown(*w.pricePanel, false);
  setShown(*w.Buy, false);
  setShown(*w.Locked, false);
  if (onAndroid()) setShown(*w.reward_btn, false);
}

void hideAll(const PriceWidgets& w) {
  // showOwned() does not touch Select, so it is hidden separately.
  showOwned(w);
  setShown(*w.Select, false);
}

bool charge(engine::Engine& e, int price, const engine::Handle<engine::GameObject>& notMoney, engine::GameObject* source,
            const std::string& clip) {
  engine::Prefs& p = e.prefs();
  if (p.getInt(keys::Money) < price) {
    setShown(notMoney, true);
    if (!clip.empty() && source)
      if (auto* a = source->getComponent<engine::AudioSource>()) a->playOneShot(clip);
    return false;
  }
  // Widened before the minus, so the negation cannot overflow.
  addToInt(p, keys::Money, -static_cast<long long>(price));
  return true;
}

bool ask(engine::Engine& e, const engine::Handle<MenuManager>& menu, Offer& offer, int kind, int item) {
  if (!deviceOnline()) {
    if (MenuManager* m = menu.get()) setShown(m->VideoAdNotAvailbleMsg, true);
    return false;
  }
  engine::Prefs& p = e.prefs();
  p.setInt(keys::RewardWacthed, 0);  // a report still standing is not for this offer
  p.setInt(keys::RewardAdCallDB, 1);
  offer = {kind, item};
  return true;
}

Offer claim(engine::Engine& e, Offer& offer) {
  if (!offer.pending() || e.prefs().getInt(keys::RewardWacthed) != 1) return {};
  e.prefs().setInt(keys::RewardWacthed, 0);
  // Copied before the reset; a second call finds no offer and grants nothing.
  const Offer granted = offer;
  offer = {};
  return granted;
}

int index(engine::Engine& e, const std::string& key, int size, int fallback) {
  const int v = e.prefs().getInt(key);
  if (v >= 0 && v < size) return v;
  e.log().error("garage: stored " + key + " = " + std::to_string(v) + " is outside 0.." + std::to_string(size - 1));
  // Returned unchecked: with size 0 even the default 0 is not a valid index.
  return fallback;
}

}  // namespace game::shop
