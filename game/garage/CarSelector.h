#pragma once
// A stand-alone showroom selector: its own list of cars browsed with the left
// and right arrow keys (wrapping at `TotalCar`), bought with coins and chosen
// ("CarSelected"). Every frame it shows only the chosen car and the widgets of
// its ownership: "Locked" with its price followed by " $" and `Buy`, or
// "Unloked", no price and `Select`; the car's name; the balance ("Money",
// `StartMoney` when never stored) followed by " $"; three stat bars easing
// towards the car's torque, horse power and brake torque.
//
// It writes the same ownership and balance keys as the car screen, so a scene
// holds one or the other, never both.

#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"
#include "engine/core/Registry.h"
#include "engine/ui/Widgets.h"

namespace game {

class CarSelector : public engine::Component {
 public:
  struct Cars {
    std::string name;
    engine::Handle<engine::GameObject> carObj;
    int price = 0;
    bool Unlocked = false;
    float Torque = 0, HorsePower = 0, BrakeTorque = 0;  // stat bar fills, 0..1
  };

  std::vector<Cars> cars;
  int TotalCar = 0;  // 0: the number of cars
  int StartMoney = 50000;
  int CarSelected = 0;  // the car on show

  engine::Handle<engine::Text> LockText;   // "Locked" / "Unloked"
  engine::Handle<engine::Text> PriceText;
  engine::Handle<engine::Text> NameText;
  engine::Handle<engine::Text> MoneyText;
  engine::Handle<engine::Image> TorqueBar, HorsePowerBar, BrakeTorqueBar;
  engine::Handle<engine::GameObject> Buy, Select, NotMoney;
  engine::Handle<engine::Component> BlurEffect;  // switched on over the not-enough panel
  std::string BuySound = "buy", NotMoneySound = "not_enough", ButtonSound = "button";

  void start() override;
  void update() override;

  void next();
  void prev();
  void BuyFunc();
  void SelectFunc();
  void BackFunc();
  void NotMoneyBack();

 private:
  int total() const;
  Cars* car(int n);
  void play(const std::string& clip);
};

}  // namespace game

namespace engine {
// {"name": text, "carObj": {"ref": id}, "price": n, "Unlocked": bool,
//  "Torque": x, "HorsePower": x, "BrakeTorque": x}; every key optional.
template <>
struct FieldTraits<game::CarSelector::Cars> {
  static void assign(game::CarSelector::Cars& d, const Value& v, const RefResolver& r);
};
}  // namespace engine
