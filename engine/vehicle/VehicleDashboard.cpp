/*
 * Shows the player's car on the HUD and passes button taps back to it. The car is looked up anew
 * in each speed step and click, never stored, so a change of car needs no rewiring. Buttons and
 * display do not call each other: a click changes the car's state, and the next speed step reads
 * the gear from there.
 */
#include "engine/vehicle/VehicleDashboard.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/Engine.h"
#include "engine/vehicle/VehicleCamera.h"
#include "engine/vehicle/VehicleController.h"
#include "engine/vehicle/VehicleSceneManager.h"
#include "engine/vehicle/VehicleSettings.h"

namespace engine {

namespace {
constexpr float kMilesPerKm = 0.621371f;
}

VehicleController* VehicleDashboard::car() const { return VehicleSceneManager::playerVehicle(); }

void VehicleDashboard::show(const Handle<GameObject>& o, bool on) {
  if (GameObject* g = o.get(); g && g->activeSelf() != on) g->setActive(on);
}

void VehicleDashboard::useMph(bool on) { VehicleSettings::global().units = on ? SpeedUnits::Mph : SpeedUnits::Kmh; }

void VehicleDashboard::layoutStep() {
  const bool full = displayMode == DisplayMode::Full;
  show(topButtons, full || displayMode == DisplayMode::TopButtonsOnly);
  show(controllerButtons, full);
  show(gauges, full);
  show(customizationMenu, displayMode == DisplayMode::Customization);
}

void VehicleDashboard::speedStep() {
  const VehicleController* c = car();
  if (!c) return;
  const float kmh = c->speedKmh();
  const bool mph = VehicleSettings::global().units == SpeedUnits::Mph;
  // The label and needle use the chosen unit, 100 km/h showing as 62 mph; the gauge is a ratio and
  // stays in km/h.
  const float shown = mph ? kmh * kMilesPerKm : kmh;
  if (Text* t = speedLabel.get()) t->setText(std::to_string(std::lround(shown)));
  gearAndGaugeStep(*c);
  needleStep(shown);
}

float VehicleDashboard::needleRotation(float shownSpeed, float topSpeed, float sweep) {
  // The negated comparisons also catch values that are not numbers, which would pass a plain `<=
  // 0` test.
  if (!(topSpeed > 0) || !(shownSpeed > 0)) return 0;
  // With the defaults, a shown speed of 80 is half of 160 and gives -120 degrees.
  return -std::min(shownSpeed / topSpeed, 1.0f) * sweep;
}

void VehicleDashboard::needleStep(float shownSpeed) {
  if (UiRect* n = speedNeedle.get()) n->setRotation(needleRotation(shownSpeed, needleTopSpeed, needleSweep));
}

void VehicleDashboard::gearAndGaugeStep(const VehicleController& c) {
  // The engaged gear is shown, so during a change the old one stays until the new one engages;
  // neutral hides both.
  if (Text* t = gearLabel.get()) t->setText(c.neutral ? "N" : c.gear() < 0 ? "R" : std::to_string(c.gear() + 1));
  const float kmh = c.speedKmh();
  if (Image* g = speedGauge.get()) g->setFillAmount(c.topSpeedKmh > 0 ? kmh / c.topSpeedKmh : 0.0f);
}

void VehicleDashboardButton::click() {
  if (!isInteractable()) return;
  VehicleController* c = VehicleSceneManager::playerVehicle();
  if (!c) return;
  // The indicators share one state: tapping left during hazard lights switches to left alone, and
  // a second tap turns it off.
  auto toggle = [c](IndicatorState s) { c->indicatorState = c->indicatorState == s ? IndicatorState::Off : s; };
  switch (buttonType) {
    case ButtonType::LeftIndicator: toggle(IndicatorState::Left); break;
    case ButtonType::RightIndicator: toggle(IndicatorState::Right); break;
    case ButtonType::HazardLights: toggle(IndicatorState::All); break;
    case ButtonType::LowBeam: c->lowBeam = !c->lowBeam; break;
    case ButtonType::StartStopEngine: c->toggleEngine(); break;
    // Going by the target gear, a second tap during a change calls it off.
    case ButtonType::Gear: c->changeGear(c->targetGear() < 0 ? 0 : -1); break;
    case ButtonType::ChangeView:
      if (VehicleCamera* cam = VehicleSceneManager::playerCamera()) cam->changeView();
      break;
    case ButtonType::Gas:
    case ButtonType::Brake: break;
  }
}

}  // namespace engine
