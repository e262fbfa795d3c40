/*
 * Sells camber, suspension, engines and horns, and keeps what is owned in the preferences. Four
 * flags say which kind is open; open sets one and clears the rest, and openKind turns them back
 * into a kind for BuyFunc and upgrade_unlock. A coin purchase goes from BuyFunc straight to give,
 * while a video request waits in offer_ until update claims it and calls give.
 */
#include "game/garage/upgradestore.h"

#include "engine/core/Engine.h"
#include "engine/prefs/Prefs.h"
#include "game/frontend/MenuManager.h"
#include "game/garage/GarageKeys.h"
#include "game/shared/LevelState.h"
#include "game/shared/PrefKeys.h"

namespace game {

using shop::setShown;

namespace {

// An index outside the list gives a price of 0 instead of reading past its end.
int priceAt(const std::vector<int>& v, int i) { return i >= 0 && i < static_cast<int>(v.size()) ? v[static_cast<size_t>(i)] : 0; }

}  // namespace

shop::PriceWidgets upgradestore::widgets() { return {&CarPrice, &paintpriceObj, &Buy, &Select, &Locked, &reward_btn}; }

void upgradestore::start() {
  menuobj = engine().findObjectOfType<MenuManager>();
  instance = this;
  engine::Prefs& p = engine().prefs();
  // The panels' locks follow what is owned from the first frame on.
  setShown(camberLock, p.getInt(keys::camberunlocked) != 1);
  setShown(suspensionLock, p.getInt(keys::suspenionunlocked) != 1);
}

// Returns -1 while no kind has been opened, as at the start. Should several flags be set from
// outside, the first in this order wins.
int upgradestore::openKind() const {
  return camberbool ? Camber : suspensionbool ? Suspension : hornbool ? Horn : enginebool ? Engine : -1;
}

void upgradestore::open(Kind k) {
  camberbool = k == Camber;
  suspensionbool = k == Suspension;
  hornbool = k == Horn;
  enginebool = k == Engine;
}

// Serves camber and suspension only: a kind other than Camber is treated as suspension. Both take
// their cost from the same price list by panel number, and selected keeps that number for BuyFunc.
void upgradestore::openPanel(Kind k, int i) {
  selected = i;
  open(k);
  const bool unlocked = engine().prefs().getInt(k == Camber ? keys::camberunlocked : keys::suspenionunlocked) == 1;
  setShown(k == Camber ? CamberPanel : suspensionpanel, true);
  setShown(k == Camber ? camberLock : suspensionLock, !unlocked);
  if (unlocked) {
    shop::hideAll(widgets());
    setShown(reward_btn, false);
    return;
  }
  const int cost = priceAt(price, i);
  shop::showPrice(engine(), widgets(), cost, std::to_string(cost));
  setShown(reward_btn, true);
}

void upgradestore::openCamberPanel(int i) { openPanel(Camber, i); }
void upgradestore::opensuspenion(int i) { openPanel(Suspension, i); }

void upgradestore::showCard(int cost, bool isOwned) {
  if (isOwned) {
    shop::hideAll(widgets());
    setShown(reward_btn, false);
    return;
  }
  shop::showPrice(engine(), widgets(), cost, std::to_string(cost));
  setShown(reward_btn, true);
}

void upgradestore::Enginenumber(int k) {
  if (k < 0 || k >= kEngines) return;
  enginenumber = k;
  open(Engine);
  for (int card = 0; card < kEngines; ++card) {
    // Cards are split four to a set: card 6 is child 6 % 4 = 2 of engineset2. Every card is
    // visited so that the old highlight goes out as the new one lights; a missing set or card is
    // skipped.
    engine::GameObject* set = (card < 4 ? engineset1 : engineset2).get();
    if (!set || static_cast<int>(set->childCount()) <= card % 4) continue;
    engine::GameObject* c = set->child(card % 4);
    if (c->childCount() > 0) c->child(0)->setActive(card == k);
  }
  if (k < 1) {
    shop::hideAll(widgets());
    setShown(reward_btn, false);
    return;
  }
  // Engineselected marks an engine as owned, while engineselectedingame holds the one put to use;
  // despite the similar names they are separate keys.
  showCard(priceAt(EnginePrice, k), engine().prefs().getInt(keys::wordNum(keys::Engineselected, k)) == 1);
}

// Horn 0 is refused here, whereas engine 0 has a card. Tapping an owned horn does not pick that
// horn, since recomputeHorn stores the highest one owned.
void upgradestore::hornnumber(int h) {
  if (h < 1 || h >= kHorns) return;
  hornnumberinput = h;
  open(Horn);
  const bool isOwned = engine().prefs().getInt(keys::wordNum(keys::hornselected, h)) == 1;
  if (isOwned) recomputeHorn();
  showCard(priceAt(horanprice, h), isOwned);
}

void upgradestore::selectengine() {
  if (enginenumber >= 1 && enginenumber < kEngines)
    engine().prefs().setInt(keys::wordNum(keys::engineselectedingame, enginenumber), enginenumber);
}

// Counting upwards leaves the highest owned horn in best: owning 2, 5 and 9 stores 9. With none
// owned, best stays -1 and the stored number is left as it is.
void upgradestore::recomputeHorn() {
  engine::Prefs& p = engine().prefs();
  int best = -1;
  for (int h = 1; h < kHorns; ++h)
    if (p.getInt(keys::wordNum(keys::hornselected, h)) == 1) best = h;
  if (best > 0) p.setInt(keys::hornnumber, best);
}

void upgradestore::showReceived(int child) {
  engine::GameObject* panel = rewardpenl.get();
  if (!panel) return;
  panel->setActive(true);
  if (panel->childCount() == 0) return;
  engine::GameObject* kinds = panel->child(0);
  // Goes through all the children so that a picture left from an earlier reward is switched off.
  for (size_t i = 0; i < kinds->childCount(); ++i) kinds->child(i)->setActive(static_cast<int>(i) == child);
}

// What a purchase or a grant gives, without the charge.
void upgradestore::give(Kind k, int item) {
  engine::Prefs& p = engine().prefs();
  switch (k) {
    case Camber:
      p.setInt(keys::camberunlocked, 1);
      setShown(camberLock, false);
      shared::Levelselection::loadfromlevelselection = true;
      showReceived(3);
      break;
    case Suspension:
      p.setInt(keys::suspenionunlocked, 1);
      setShown(suspensionLock, false);
      showReceived(4);
      break;
    case Engine:
      if (item < 1 || item >= kEngines) return;
      p.setInt(keys::wordNum(keys::engineselectedingame, item), item);
      p.setInt(keys::wordNum(keys::Engineselected, item), 1);
      showReceived(1);
      break;
    case Horn:
      if (item < 1 || item >= kHorns) return;
      p.setInt(keys::wordNum(keys::hornselected, item), 1);
      // Must follow the write above, because it reads the ownership keys to find the highest horn.
      recomputeHorn();
      showReceived(2);
      break;
  }
  // A claimed video can arrive while another kind is open. If camber is granted while a horn card
  // is showing, the horn's price stays on screen.
  if (openKind() == k) {
    shop::hideAll(widgets());
    setShown(reward_btn, false);
  }
}

// Each case tests ownership before charging, so an owned upgrade is not paid for twice, and give
// runs only if the charge succeeds.
void upgradestore::BuyFunc() {
  engine::Prefs& p = engine().prefs();
  switch (openKind()) {
    case Camber:
      if (p.getInt(keys::camberunlocked) == 1) return;
      if (shop::charge(engine(), priceAt(price, selected), NotMoneyupgrade, &gameObject(), "")) give(Camber, 0);
      break;
    case Suspension:
      if (p.getInt(keys::suspenionunlocked) == 1) return;
      if (shop::charge(engine(), priceAt(price, selected), NotMoneyupgrade, &gameObject(), "")) give(Suspension, 0);
      break;
    case Engine:
      if (enginenumber < 1 || enginenumber >= kEngines || p.getInt(keys::wordNum(keys::Engineselected, enginenumber)) == 1)
        return;
      if (shop::charge(engine(), priceAt(EnginePrice, enginenumber), NotMoneyupgrade, &gameObject(), NotMoneySound))
        give(Engine, enginenumber);
      break;
    case Horn:
      if (hornnumberinput < 1 || hornnumberinput >= kHorns ||
          p.getInt(keys::wordNum(keys::hornselected, hornnumberinput)) == 1)
        return;
      if (shop::charge(engine(), priceAt(horanprice, hornnumberinput), NotMoneyupgrade, &gameObject(), NotMoneySound))
        give(Horn, hornnumberinput);
      break;
    default:
      break;
  }
}

void upgradestore::upgrade_unlock() {
  const int k = openKind();
  if (k < 0) return;
  // Engines and horns are identified by their card; for the two panels the number only travels
  // along, as give does not use it.
  const int item = k == Engine ? enginenumber : k == Horn ? hornnumberinput : selected;
  if (k == Engine && item < 1) return;
  shop::ask(engine(), menuobj, offer_, k, item);
}

void upgradestore::update() {
  // The cast is the reverse of upgrade_unlock, which stored the value of openKind as a plain int.
  if (const shop::Offer o = shop::claim(engine(), offer_); o.pending()) give(static_cast<Kind>(o.kind), o.item);
}

// Leaves the kind flags alone, so openKind still reports the last one opened.
void upgradestore::back() { setShown(reward_btn, false); }

}  // namespace game
