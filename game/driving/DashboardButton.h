#pragma once
// A HUD button as the game uses it: indicator buttons that also show the
// side-mirror views and set the left-blinker flag, and the gear buttons.
//
// Indicators (click of the kinds LeftIndicator and RightIndicator; the other
// kinds act as the package's button): the player's car's indicator toggles
// between that side and Off. Left also sets `leftblink` on CarController::
// Instance() to whether it is now on. Only on a device with more than
// `RammmSize` MB the mirror views follow: the side's mirror shown with the
// other hidden when it goes on, the side's mirror hidden when it goes off.
//
// Gears, on the player's car (nothing without one): onbuttondown logs
// "buttondown", then by `gearDirection`: 0 and -1 first gear, 2 reverse (the
// neutral flag cleared), 1 reverse then neutral. ChangeGear(direction) makes
// the gearing semi-automatic, then 0: first gear, neutral cleared, `slide` 0;
// 2: reverse, neutral cleared, `slide` 2 (the bar keeps it at 1); 1: neutral.

#include "engine/core/Handle.h"
#include "engine/ui/Widgets.h"
#include "engine/vehicle/VehicleController.h"
#include "engine/vehicle/VehicleDashboard.h"

namespace game {

class DashboardButton : public engine::VehicleDashboardButton {
 public:
  int gearDirection = 0;                            // the gear a press selects
  engine::Handle<engine::GameObject> left_mirror;   // side-mirror views
  engine::Handle<engine::GameObject> right_mirror;
  engine::Handle<engine::Scrollbar> slide;          // the gear selector's marker

  void click() override;
  void onbuttondown();
  void ChangeGear(int gearDirection);

 private:
  void indicator(engine::IndicatorState side);
  bool mirrorsShown() const;  // the device has more than RammmSize MB

  int RammmSize = 1024;
};

}  // namespace game
