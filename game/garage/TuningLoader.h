#pragma once
// Body kits on a car model. `TuningLoader` shows one variant of each part
// (front and rear bumper, side skirt, hood, roof, spoiler) and one wheel set,
// on its first frame: the hood, roof and wheels from the keys CarNumber +
// "HoodSelected" / "RoofSelected" / "WheelSelected" (variant 0 when never
// stored), the others from the scene. A stored variant outside its list
// leaves that list as the scene has it (logged).
//
// `upgradevehicle` adds, every frame, the fill of the image `slidersusp` to
// the suspension of the wheel at children 0/0/1/2/3 below the car of
// `vehicleSetting` chosen by "currentcar".

#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"
#include "engine/render/Renderers.h"
#include "engine/ui/Widgets.h"

namespace game {

class TuningLoader : public engine::Component {
 public:
  using Objects = std::vector<engine::Handle<engine::GameObject>>;
  int CarNumber = 0;
  Objects FrontBumpers, RearBumpers, SideSkirts, Hoods, Roofs, Spoilers;
  Objects FrontLeftWheels, FrontRightWheels, RearLeftWheels, RearRightWheels;
  int FrontBumperSelected = 0, RearBumperSelected = 0, SideSkirtSelected = 0, SpoilerSelected = 0;
  bool LoadPlate = true;
  std::string PlateTextLoaded = "null";
  engine::Handle<engine::TextMesh> RearPlateText, FrontPlateText;

  void start() override;

 private:
  void showOnly(Objects& list, int selected, const char* what);
};

class upgradevehicle : public engine::Component {
 public:
  std::vector<engine::Handle<engine::GameObject>> vehicleSetting;
  engine::Handle<engine::Image> slidersusp;

  void update() override;
};

}  // namespace game
