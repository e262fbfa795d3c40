#pragma once
// The HUD's dashboard display as the game uses it: a cached single instance,
// the mirrored control layout beside the standard one, and the shown speed.
//
// Layout step (every frame), by display mode: Full shows the top buttons and
// gauges, hides the customisation menu, shows the standard layout when
// "control_pakistani_style" is 1 and then the mirrored one (hiding the
// standard) when "control_american_style" is 1. The other modes hide the
// layout whose key is 1; Customization shows only the menu, TopButtonsOnly
// only the top buttons, Off nothing.
//
// Speed step (after every per-frame step), when the standard speed label or
// `KMHLabel_america` exists: in km/h both labels show km/h x 0.87 rounded; in
// mph the standard label shows km/h x 0.62 rounded with "\nMPH" and the
// mirrored one km/h x 0.87. `speed` = km/h x 0.87 in either unit (the
// speed-limit zones read it). A missing label is skipped; with neither label
// `speed` is left as it is. The package's gear label and speed gauge are
// written as the package writes them, labels or not, and the dial's needle
// follows the number the standard label shows (km/h x 0.87, or km/h x 0.62
// in mph).

#include "engine/core/Handle.h"
#include "engine/ui/Widgets.h"
#include "engine/vehicle/VehicleDashboard.h"

namespace game {

class DashboardDisplay : public engine::VehicleDashboard {
 public:
  static engine::Handle<DashboardDisplay> instance;
  static DashboardDisplay& Instance();

  engine::Handle<engine::GameObject> controllerButtonslefthand;  // the mirrored control layout
  engine::Handle<engine::Text> KMHLabel_america;                 // its speed label
  float speed = 0;                                               // km/h x 0.87

 protected:
  void layoutStep() override;
  void speedStep() override;
};

}  // namespace game
