/*
 * Turns car part objects on and off so one variant of each list remains, writes the plate text,
 * and feeds an image's fill into one wheel's suspension. start() reads three choices from the
 * preferences, takes the rest from fields and sends each single list through showOnly. The four
 * wheel lists share one index, so start() checks and switches them together.
 */
#include "game/garage/TuningLoader.h"

#include "engine/core/Engine.h"
#include "engine/prefs/Prefs.h"
#include "engine/vehicle/VehicleWheel.h"
#include "game/garage/GarageKeys.h"
#include "game/shared/PrefKeys.h"

namespace game {

void TuningLoader::showOnly(Objects& list, int selected, const char* what) {
  if (list.empty()) return;
  // The check comes before anything is hidden, so a bad index cannot leave the car without that
  // part. With three hoods, 0 to 2 pass and 3 or -1 is refused.
  if (selected < 0 || selected >= static_cast<int>(list.size())) {
    engine().log().error("TuningLoader on " + gameObject().path() + ": " + what + " " + std::to_string(selected) +
                         " is not one of its " + std::to_string(list.size()));
    return;
  }
  for (auto& o : list)
    if (engine::GameObject* g = o.get()) g->setActive(false);
  if (engine::GameObject* g = list[static_cast<size_t>(selected)].get()) g->setActive(true);
}

void TuningLoader::start() {
  engine::Prefs& p = engine().prefs();
  const int hood = p.getInt(keys::numWord(CarNumber, "HoodSelected"));
  const int roof = p.getInt(keys::numWord(CarNumber, "RoofSelected"));
  const int wheel = p.getInt(keys::numWord(CarNumber, "WheelSelected"));
  showOnly(FrontBumpers, FrontBumperSelected, "front bumper");
  showOnly(RearBumpers, RearBumperSelected, "rear bumper");
  showOnly(SideSkirts, SideSkirtSelected, "side skirt");
  showOnly(Hoods, hood, "hood");
  showOnly(Roofs, roof, "roof");
  showOnly(Spoilers, SpoilerSelected, "spoiler");
  if (!FrontLeftWheels.empty()) {
    Objects* sets[] = {&FrontLeftWheels, &FrontRightWheels, &RearLeftWheels, &RearRightWheels};
    bool fits = true;
    // One short list rejects the whole set: wheel 2 with lists of 3, 3, 3 and 2 switches nothing,
    // so the car cannot end up with mixed or absent wheels.
    for (Objects* s : sets) fits = fits && wheel >= 0 && wheel < static_cast<int>(s->size());
    if (!fits) {
      engine().log().error("TuningLoader on " + gameObject().path() + ": wheel set " + std::to_string(wheel) +
                           " is not one of every wheel's");
    } else {
      for (Objects* s : sets)
        for (auto& o : *s)
          if (engine::GameObject* g = o.get()) g->setActive(false);
      for (Objects* s : sets)
        if (engine::GameObject* g = (*s)[static_cast<size_t>(wheel)].get()) g->setActive(true);
    }
  }
  if (LoadPlate)
    for (auto* t : {&RearPlateText, &FrontPlateText})
      if (engine::TextMesh* m = t->get()) m->setText(PlateTextLoaded);
}

void upgradevehicle::update() {
  const engine::Image* fill = slidersusp.get();
  const int car = engine().prefs().getInt(keys::currentcar);
  if (!fill || car < 0 || car >= static_cast<int>(vehicleSetting.size())) return;
  engine::GameObject* o = vehicleSetting[static_cast<size_t>(car)].get();
  // Each step descends from the object the last one found, and a branch that is too short ends the
  // walk.
  for (int index : {0, 0, 1, 2, 3}) {
    if (!o || static_cast<int>(o->childCount()) <= index) return;
    o = o->child(index);
  }
  if (auto* w = o->getComponent<engine::VehicleWheel>()) w->suspensionDistance += fill->fillAmount();
}

}  // namespace game
