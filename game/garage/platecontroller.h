#pragma once
// Number plates. `platecontroller` is the garage's plate screen: 24 designs,
// each bought once with coins or a rewarded video, one design ("platebodycolor")
// for every car; previewing an owned design chooses it. `TextController` edits
// the plate text ("numberplatetext", "Karvello" until one is saved) and shows it
// on the garage cars' plates. `numberplate` sits on each plate of the car
// template: on its first frame in a level it shows the saved text in the
// colour that suits the chosen design.
//
// A garage car's plates are its objects "PlateRear" and "PlateFront"; the text
// mesh of each is its child "Text".

#include <optional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/Renderers.h"
#include "engine/core/Registry.h"
#include "engine/ui/Widgets.h"
#include "game/garage/GarageShop.h"

namespace game {

class MenuManager;

// The plate text's colour for design d: black, white, or none for a design
// outside the table.
std::optional<engine::Color> plateTextColor(int design);

class platecontroller : public engine::Component {
 public:
  static constexpr int kDesigns = 24;
  struct VehicleSetting {
    engine::Handle<engine::GameObject> vehicle;
    std::vector<std::string> Texture_car1;  // the car's factory plates; the first is used
    engine::Material* bodymat = nullptr;    // the car's plate material
  };

  std::vector<std::string> textureplate;
  std::vector<int> price;
  std::vector<VehicleSetting> vehicleSetting;
  int currentcar = 0;
  int platetexturenumber = 0;
  std::string maintexture;
  engine::Handle<engine::Camera> cam;
  engine::Handle<MenuManager> menuobj;
  std::string NotMoneySound = "not_enough";
  std::string sprite_getfrombtn;
  static inline engine::Handle<platecontroller> instance;

  engine::Handle<engine::Text> CarPrice;
  engine::Handle<engine::GameObject> Locked, paintpriceObj, Buy, Select, reward_btn, NotMoney, rewardpenl;

  void start() override;
  void update() override;

  void ActiveCurrentColor(int d);
  void spriteget(engine::GameObject* button);
  void BuyFunc();
  void plateunlock();
  void back();
  void reset();
  void updatecolors();
  void coloscheck();

  bool plateitem() const { return offer_.pending(); }
  bool owned(int d) const;

 private:
  shop::PriceWidgets widgets();
  VehicleSetting* record(int car);
  void colourText(int car, int design);
  void grant(int d);
  shop::Offer offer_;
};

class TextController : public engine::Component {
 public:
  std::vector<engine::Handle<engine::TextMesh>> numberplates;  // rear plates
  std::vector<engine::Handle<engine::TextMesh>> frontplate;
  engine::Handle<engine::GameObject> inputfield;
  engine::Handle<engine::InputField> input;
  bool editnumberplate = false;

  void start() override;
  void update() override;
  void done();
  void display();
  void settextcolor(int) {}

 private:
  void showAll(const std::string& text);
};

class numberplate : public engine::Component {
 public:
  engine::Handle<engine::TextMesh> numberplatetxt;
  void start() override;
};

}  // namespace game

namespace engine {
template <>
struct FieldTraits<game::platecontroller::VehicleSetting> {
  static void assign(game::platecontroller::VehicleSetting& d, const Value& v, const RefResolver& r);
};
}  // namespace engine
