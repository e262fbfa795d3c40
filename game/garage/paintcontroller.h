#pragma once
// The paint screen of the garage: a palette of colours, each bought once for
// every car with coins or a rewarded video, and each car's free factory
// colours. A tap previews the colour on the chosen car's body material (shared
// with the level scenes); an owned colour is applied and stored at once:
// "bodycolor" + car, "defaultcolor" + car = 1 (0 for a factory colour), "set"
// and "set" + car = 1, car + "customtexture" = 0.
//
// Leaving the screen, starting the menu and browsing the car screen show each
// car's stored look (CarLook): a preview never reaches play.

#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"
#include "engine/render/Material.h"
#include "engine/core/Registry.h"
#include "engine/ui/Widgets.h"
#include "game/garage/GarageShop.h"

namespace game {

class MenuManager;
class textureController;

class paintcontroller : public engine::Component {
 public:
  struct VehicleSetting {
    engine::Handle<engine::GameObject> vehicle;
    std::vector<engine::Color> color_car1;  // the factory colours; entry 0 the car's own
    int price = 0;
    engine::Material* bodymat = nullptr;  // shared with the level scenes
    bool Bought = false;
  };

  std::vector<engine::Color> color;  // the palette
  std::vector<int> price;            // coins, by palette number
  std::vector<VehicleSetting> vehicleSetting;
  int currentcar = 0;
  int colornumber = 0;
  int SelectedLivery = 0;
  engine::Color mainColor{1, 1, 1, 1};
  engine::Material* sparymat = nullptr;
  engine::Handle<engine::GameObject> spray1;
  bool preview = false;
  bool paintapplied = false;
  static inline bool selecteditem = false;
  static inline engine::Handle<paintcontroller> instance;

  engine::Handle<textureController> texturescript;
  engine::Handle<MenuManager> menuobj;
  std::string NotMoneySound = "not_enough";

  engine::Handle<engine::Text> CarPrice;
  engine::Handle<engine::GameObject> paintpriceObj, Buy, reward_btn, Select, Locked, NotMoney, rewardpenl;
  engine::Handle<engine::Text> checkprefebvalue;

  void awake() override;
  void start() override;
  void update() override;

  void ActiveCurrentColor(int i);
  void activedefaultcolor(int i);
  void BuyFunc();
  void unlockpaint();
  void back();
  void checktexture();
  void SetCarSelected(int car);
  void getcolor();
  void updatecolors();
  void Activespray(int) { shop::setShown(spray1, true); }
  void OnDisablebuy();

  bool paintitem() const { return offer_.pending(); }
  bool owned(int k) const;

 private:
  shop::PriceWidgets widgets();
  VehicleSetting* record(int car);
  void grant(int k);
  shop::Offer offer_;
};

}  // namespace game

namespace engine {
template <>
struct FieldTraits<game::paintcontroller::VehicleSetting> {
  static void assign(game::paintcontroller::VehicleSetting& d, const Value& v, const RefResolver& r);
};
}  // namespace engine
