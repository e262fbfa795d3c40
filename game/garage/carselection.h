#pragma once
// The car screen of the menu scene: the 21 cars of the garage shown one at a
// time. The player browses them with wrap-around, buys the car on show with
// coins, unlocks one of the first four by a rewarded video or earns 200 coins
// by one, chooses the car for play ("whichcar"), tunes the browsed car's
// suspension and camber, and picks the game mode and the traffic side.
//
// Keys: "whichcar" (the car for play), "currentcar" (the car browsed), n +
// "CarUnlocked" (car n owned; car 0 always), "defaultprice" (the starting
// coins were given), "Money"; floats named after the car's object:
// <name> + "_FrontHeight", "_FrontCamber", "_BackCamber".
//
// Rewarded videos: the screen keeps one offer, the last one asked for (the
// car that asked, or 200 coins). Asking clears an old unclaimed report, so
// only a video watched for this offer pays it; the report grants the offer
// once and a later report with no offer grants nothing.
//
// Sound behaviour where stored state or wiring could do harm: buying a car
// already owned charges nothing, and only an owned car can be chosen for
// play. The tuning back button stores only the camber sliders that were moved
// for the car on show.
//
// The paint screen and the livery painter are reached by name
// (`SetCarSelected` with the car); a reference left unset, or a component
// without that method, is skipped.

#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"
#include "engine/core/Registry.h"
#include "engine/ui/Widgets.h"

namespace game {

class MenuManager;

class carselection : public engine::Component {
 public:
  static constexpr int kVideoCars = 4;   // cars 0..3 offer a rewarded unlock
  static constexpr int kCoinReward = 200;
  static constexpr int kStartingCoins = 500;

  // One car of the garage, filled in the scene.
  struct VehicleSetting {
    engine::Handle<engine::GameObject> vehicle;  // the car as the garage shows it
    int price = 0;
    bool Unlocked = false;                 // refreshed from n + "CarUnlocked"
    std::vector<float> statsvalue;         // fills of the three stat bars
  };

  std::vector<engine::Handle<engine::GameObject>> Cars;  // index = car
  std::vector<VehicleSetting> vehicleSetting;            // index = car
  int carnum = 0;       // the car on show
  int CarSelected = 0;  // the car last browsed, for the paint screen
  int TotalCar = 0;
  bool caritem = false;   // a rewarded unlock of `offeredCar` is pending
  bool coinitem = false;  // a rewarded 200 coins are pending
  bool garage = false;      // opened as the garage (not on the way to a level)
  bool careerbool = false;  // on the way to a level
  float FrontCamber = 0;
  float BackCamber = 0;
  float Frontsuspension = 0.2f;
  float LatencyTime = 0;  // non-zero: the paint screen hears of a browse 0.1 s later

  engine::Handle<MenuManager> menuobj;         // found at start
  engine::Handle<engine::Component> carcolormanage;  // the paint screen, when there is one
  engine::Handle<engine::Component> painter;         // the livery painter, when there is one

  engine::Handle<engine::Text> CarPrice;
  engine::Handle<engine::GameObject> carpriceObj;
  engine::Handle<engine::GameObject> Buy;  // its first child is its label
  engine::Handle<engine::GameObject> Select;
  engine::Handle<engine::GameObject> rewadedvideobtn;
  engine::Handle<engine::GameObject> Locked;
  engine::Handle<engine::GameObject> NotMoney;
  engine::Handle<engine::Text> MoneyText;
  engine::Handle<engine::GameObject> stats;       // bar k: child k, its child 0, its child 0
  engine::Handle<engine::GameObject> stats_cars;  // the same
  engine::Handle<engine::Slider> slidersusp;
  engine::Handle<engine::GameObject> permissiondailog;
  engine::Handle<engine::GameObject> Privacypolicepanel;
  engine::Handle<engine::GameObject> gametutorialpanel;
  engine::Handle<engine::GameObject> menu;            // the main menu panel; its first child the buttons
  engine::Handle<engine::GameObject> levelselection;  // the lesson list
  std::vector<engine::Handle<engine::GameObject>> mesh_for_sticker;  // index = car

  // The car a pending rewarded unlock is for.
  int offeredCar() const { return offeredCar_; }

  void start() override;
  void update() override;

  void next();
  void prev();
  void BuyFunc();
  void unlockcars();
  void givecoins();
  void selectcar();
  void updatecar();
  void settings_back() { updatecar(); }
  void BackFunc();
  void back();
  void updatecars();
  void garagebtn(bool g);
  void menu_home();
  void setcareerbool(bool value) { careerbool = value; }
  void suspension(float f);
  void move();
  void SetFrontCamber(float f);
  void SetBackCamber(float f);
  void backupgrade();
  void meshcolliderforstrickerdetection();
  void meshcolliderforstrickerback();
  void driving();
  void parking();
  void parikingnewmode();
  void freemode();
  void driving_select(const std::string& str);
  void Givevehicle(int i);
  void Load();
  void statsfunc();
  // The gallery permission dialog: shown unless the gallery has permission;
  // `show` asks the player and the gallery remembers the answer.
  void showpermissionpanel();
  void show();
  void save_suspesion_values() {}
  // The delayed hand-over of a browse to the paint screen.
  void tellPaintScreen();

 private:
  void browseTo(int n);
  void refreshWidgets(int n);
  void showOwned();
  bool owned(int n) const;
  void unlock(int n);
  VehicleSetting* record(int n);
  void setWheels(bool front, bool rear, float camber, float* suspension);
  bool askForVideo();

  int offeredCar_ = -1;
  bool frontMoved_ = false;  // the camber sliders moved for the car on show
  bool backMoved_ = false;
};

}  // namespace game

namespace engine {
// A car record in a scene file: {"vehicle": {"ref": id}, "price": n,
// "Unlocked": bool, "statsvalue": [numbers]}; every key optional.
template <>
struct FieldTraits<game::carselection::VehicleSetting> {
  static void assign(game::carselection::VehicleSetting& d, const Value& v, const RefResolver& r);
};
}  // namespace engine
