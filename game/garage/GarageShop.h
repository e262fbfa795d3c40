#pragma once
// What the garage's look screens share: the price widgets of the item on show,
// buying with coins and the one rewarded-video offer of a screen.
//
// Prices: an item not owned shows its price panel and `Buy`; the buy label is
// live and the lock hidden exactly when the balance pays the price (the buy
// then goes through); the video button shows on Android only. An owned item
// hides them all.
//
// Offers: a screen keeps one offer, the item it asked a video for. Asking
// clears a report still standing from an earlier video, a report grants that
// one item once, and a report with no offer grants nothing.

#include <string>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"
#include "engine/ui/Widgets.h"

namespace game {

class MenuManager;

namespace shop {

// The widgets of one screen's price panel, by their scene names.
struct PriceWidgets {
  engine::Handle<engine::Text>* CarPrice;
  engine::Handle<engine::GameObject>* pricePanel;
  engine::Handle<engine::GameObject>* Buy;  // its first child is its label
  engine::Handle<engine::GameObject>* Select;
  engine::Handle<engine::GameObject>* Locked;
  engine::Handle<engine::GameObject>* reward_btn;
};

void setShown(const engine::Handle<engine::GameObject>& o, bool on);
bool onAndroid();
void showPrice(engine::Engine& e, const PriceWidgets& w, int price, const std::string& priceText);
void showOwned(const PriceWidgets& w);
void hideAll(const PriceWidgets& w);

// Charges `price` when the balance pays it; otherwise shows `notMoney`, plays
// `clip` (when given) on `source`'s object's audio source and answers false.
bool charge(engine::Engine& e, int price, const engine::Handle<engine::GameObject>& notMoney,
            engine::GameObject* source, const std::string& clip);

struct Offer {
  int kind = -1;  // the screen's own numbering; -1 none
  int item = -1;
  bool pending() const { return kind >= 0; }
};
// Asks for a video: offline, shows the menu's no-video panel and answers false.
bool ask(engine::Engine& e, const engine::Handle<MenuManager>& menu, Offer& offer, int kind, int item);
// The offer a standing report grants (and clears with the report), or none.
Offer claim(engine::Engine& e, Offer& offer);

// A stored number used as an index: the value when it is in 0..size-1, else
// `fallback` (and a log line naming the key).
int index(engine::Engine& e, const std::string& key, int size, int fallback = 0);

}  // namespace shop
}  // namespace game
