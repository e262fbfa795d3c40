#pragma once
// The skin screen of the garage, with two tabs (`flagbool`): skins, a
// catalogue of body textures each bought once for every car, plus each car's
// own textures for free; and flags, shown on the car's flag material. A tap
// previews on the chosen car; an owned skin is applied and stored at once
// ("bodytexture" + car, "bodytexturecolor" + car = 0, "defaultmaterial" + car
// = 1, "set" and "set" + car = 2, car + "customtexture" = 0), an owned flag
// too ("bodyflag" + car, "defaultflag" = 1; a flag leaves the body alone).
//
// Leaving the screen shows the stored look again, flag included (CarLook).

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
class paintcontroller;

class textureController : public engine::Component {
 public:
  enum Kind { Skin = 0, Flag = 1 };
  struct VehicleSetting {
    engine::Handle<engine::GameObject> vehicle;
    std::vector<std::string> Texture_car1;  // the car's own textures ("" the plain body)
    std::vector<std::string> flag;          // the car's own flags
    engine::Material* bodymat = nullptr;
    engine::Material* flagmat = nullptr;
    bool Bought = false;
  };

  std::vector<std::string> texturecar;  // the skins (texture names)
  std::vector<engine::Color> color;     // the tints
  std::vector<std::string> flagstexture;
  std::vector<int> price, flagprice;
  std::vector<VehicleSetting> vehicleSetting;
  int currentcar = 0;
  int texturenumber = 0;
  int flagnumber = 0;
  bool flagbool = false;
  bool preview = false;
  bool textureapplied = false;
  bool runonce = false;
  static inline bool selecteditem = false;
  static inline engine::Handle<textureController> instance;

  engine::Handle<paintcontroller> paintscript;
  engine::Handle<MenuManager> menuobj;
  std::string NotMoneySound = "not_enough";
  std::string sprite_getfrombtn;

  engine::Handle<engine::Text> CarPrice;
  engine::Handle<engine::GameObject> paintpriceObj, Buy, reward_btn, reward_btn_2, Select, Locked, NotMoney, rewardpenl;
  engine::Handle<engine::Text> checkprefebvalue;

  void start() override;
  void update() override;

  void ActiveCurrentColor(int i);
  void nulltexture(int i);
  void Activeflag(int i);
  void nullflag();
  void BuyFunc();
  void skinunlock();
  void back();
  void checktexture();
  void SetCarSelected(int car);
  void setboolvalue(bool value) { flagbool = value; }
  void spriteget(engine::GameObject* button);
  void defaulttexture();
  void closecustome();
  void OnAwake();
  void updatecolors() {}

  bool flagitem() const { return offer_.kind == Flag; }
  bool textureitem() const { return offer_.kind == Skin; }

 private:
  shop::PriceWidgets widgets(bool flagTab);
  VehicleSetting* record(int car);
  void grant(const shop::Offer& o);
  void showBought();
  shop::Offer offer_;
};

}  // namespace game

namespace engine {
template <>
struct FieldTraits<game::textureController::VehicleSetting> {
  static void assign(game::textureController::VehicleSetting& d, const Value& v, const RefResolver& r);
};
}  // namespace engine
