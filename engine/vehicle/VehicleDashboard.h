#pragma once
// The driving HUD: the dashboard display and its buttons.
//
// The display follows the player's car (VehicleSceneManager). Each frame its
// layout step shows and hides its groups by the display mode; after every
// component's per-frame step its speed step writes the speed label (in the
// units of VehicleSettings), the gear label, the speed gauge and the dial's
// needle. Subclasses
// replace either step.
//
// A dashboard button is a control: a tap (UiSystem) or a binding to its
// "click" method runs click(), which acts on the player's car by the button's
// kind. The gas and brake kinds only mark the HUD's pedal buttons; holding a
// pedal is a VehicleOnScreenControl on the same object.

#include <string>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"
#include "engine/ui/Widgets.h"

namespace engine {

class Registry;
class VehicleController;

class VehicleDashboard : public Component {
 public:
  enum class DisplayMode : int { Full = 0, Customization = 1, TopButtonsOnly = 2, Off = 3 };

  DisplayMode displayMode = DisplayMode::Full;
  Handle<GameObject> topButtons;          // the row of buttons at the top
  Handle<GameObject> controllerButtons;   // the standard on-screen control layout
  Handle<GameObject> gauges;
  Handle<GameObject> customizationMenu;
  Handle<Text> speedLabel;
  Handle<Text> gearLabel;
  Handle<Image> speedGauge;  // filled by speed over the car's top speed
  // The dial's needle, turned about its rectangle's centre by the shown speed
  // (in the shown unit): drawn at the dial's zero mark, it turns clockwise by
  // `needleSweep` degrees at `needleTopSpeed` and no further.
  Handle<UiRect> speedNeedle;
  float needleTopSpeed = 160;
  float needleSweep = 240;

  // The player's car, or null.
  VehicleController* car() const;

  void update() override { layoutStep(); }
  void lateUpdate() override { speedStep(); }

  // The package's units setting (VehicleSettings), for an options control to
  // bind: true for mph, false for km/h.
  void useMph(bool on);

  // Shows or hides `o` when it exists and is not in that state already.
  static void show(const Handle<GameObject>& o, bool on);

  // The needle's rotation (UiRect, counter-clockwise degrees) for a shown
  // speed: 0 at rest, -sweep from the top speed on; 0 when the top speed is
  // not above 0 or the speed is not a number.
  static float needleRotation(float shownSpeed, float topSpeed, float sweep);

 protected:
  virtual void layoutStep();
  virtual void speedStep();
  // The gear label ("N", "R", or the gear from 1) and the speed gauge (speed
  // over the car's top speed); part of the speed step, for subclasses that
  // write the speed label their own way.
  void gearAndGaugeStep(const VehicleController& car);
  // Turns the needle (when there is one) to the speed the labels show.
  void needleStep(float shownSpeed);
};

class VehicleDashboardButton : public Selectable {
 public:
  enum class ButtonType : int {
    Gas = 0,
    Brake = 1,
    LeftIndicator = 2,
    RightIndicator = 3,
    LowBeam = 4,
    ChangeView = 5,
    StartStopEngine = 6,
    Gear = 7,
    HazardLights = 8,
  };

  ButtonType buttonType = ButtonType::Gas;

  // The button's action on the player's car (nothing without one).
  virtual void click();

 protected:
  friend void registerVehicleTypes(Registry&);
  bool takesTaps() const override { return true; }
  void tapped() override { click(); }
};

}  // namespace engine
