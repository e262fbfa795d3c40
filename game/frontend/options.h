#pragma once
// The options screen of the menu: the player's name and avatar, the music
// volume, the graphics quality, and the buttons that end the first-run
// privacy step ("firsttime" = 1) and switch the game tutorial off
// ("instructor" = 2).
//
// When it first shows: the avatar of "avator" is shown, the name of
// "PLayerName" goes into the input field and the name label, and the volume
// ("MusicVolume", 0.17 when never set) into the slider and this object's
// audio source. While it shows, the name typed is stored, and the quality
// chosen is applied and ticked: low always; medium and high only on devices
// with more than 4096 MB (elsewhere the choice is stored and nothing
// changes); 3 and 4, if ever stored, are applied without a tick.
//
// A quality button's first child is its image (sprite `selected` or
// `deslected`), whose first child is its tick.

#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"
#include "engine/ui/Widgets.h"

namespace game {

class options : public engine::Component {
 public:
  static constexpr int kHighQualityMemoryMB = 4096;

  engine::Handle<engine::InputField> PlayerNameInput;
  engine::Handle<engine::Text> drivername;
  engine::Handle<engine::Slider> VolumeSlider;
  std::vector<engine::Handle<engine::GameObject>> avators;
  engine::Handle<engine::GameObject> low, med, high;
  std::string selected = "quality_selected";   // sprite of the chosen quality's image
  std::string deslected = "quality_deselected";
  std::string PlayerName;
  int QualitySelected = 0;

  void start() override;
  void update() override;

  void ChangeVolume(float v);
  void setquality_game(int i);
  void setavator(int i);
  void display();
  void ok();
  void tutorialoff();
  void tutorial() {}

 private:
  void showAvatar();
  void mark(int chosen);
};

}  // namespace game
