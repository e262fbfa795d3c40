#pragma once
// The garage's upgrade screen: the camber and suspension panels (each bought
// once for every car; a lock overlay covers the car screen's sliders until
// then), engine cards 1 to 7 (0 the stock engine) and horn cards 1 to 14, with
// coins or a rewarded video. The horn played in the levels ("hornnumber") is
// the highest horn owned.
//
// A panel's lock overlay is the object `camberLock` / `suspensionLock`.

#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"
#include "engine/ui/Widgets.h"
#include "game/garage/GarageShop.h"

namespace game {

class MenuManager;

class upgradestore : public engine::Component {
 public:
  enum Kind { Camber = 0, Suspension = 1, Horn = 2, Engine = 3 };
  static constexpr int kEngines = 8;  // 0 the stock engine
  static constexpr int kHorns = 15;   // 0 the stock horn

  bool camberbool = false, suspensionbool = false, enginebool = false, hornbool = false;
  std::vector<int> price;        // the panels, by panel number
  std::vector<int> EnginePrice;  // by engine
  std::vector<int> horanprice;   // by horn
  int selected = 0;
  int enginenumber = 0;
  int hornnumberinput = 0;
  engine::Handle<engine::GameObject> CamberPanel, suspensionpanel, camberLock, suspensionLock;
  engine::Handle<engine::GameObject> engineset1, engineset2;  // cards 0-3 and 4-7; a card's first child its highlight
  engine::Handle<engine::GameObject> rewardpenl;  // children of its first child: 1 engine, 2 horn, 3 camber, 4 suspension
  engine::Handle<engine::Text> CarPrice;
  engine::Handle<engine::GameObject> Locked, paintpriceObj, Buy, Select, reward_btn, NotMoneyupgrade;
  engine::Handle<MenuManager> menuobj;
  std::string NotMoneySound = "not_enough";
  static inline engine::Handle<upgradestore> instance;

  void start() override;
  void update() override;

  void setcamberbool() { open(Camber); }
  void setsuspensionbool() { open(Suspension); }
  void sethornbool() { open(Horn); }
  void setenginebool() { open(Engine); }
  void openCamberPanel(int i);
  void opensuspenion(int i);
  void Enginenumber(int k);
  void hornnumber(int h);
  void selectengine();
  void BuyFunc();
  void upgrade_unlock();
  void back();
  // "hornnumber" = the highest horn owned (0 when none).
  void recomputeHorn();

  int openKind() const;

 private:
  void open(Kind k);
  void openPanel(Kind k, int i);
  void showCard(int cost, bool isOwned);
  void give(Kind k, int item);
  void showReceived(int child);
  shop::PriceWidgets widgets();
  shop::Offer offer_;
};

}  // namespace game
