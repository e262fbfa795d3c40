#pragma once
// The lesson guide: it holds the car while a sign panel or a demo camera
// explains a sign, and turns the chase camera round near junctions while an
// auto-view toggle is on. The trigger dispatcher on the car
// (Followtrafficrules) calls it with the trigger's tag.
//
// Opening (`displaypanel1`): the tag's row sets the sentence (the translation
// key on `controlstext`, then the English text into the panel's child 0), the
// sign picture (`signs` element into child 1), the extra hints and whether the
// panel closes by itself 4 s later. Then the panel shows and the car is held:
// drag 1, brake 1, both gas pedals released, on-screen controls hidden.
// Demo cameras (`displayonwaystreet`, `displayonwaypedestiran`) show a
// `camera` element instead and switch the car's camera off.
// Closing (`displaypanel1off`): the panel hidden, brake 0, time scale 1, both
// gas pedals pressed (1 s later released: the car drives itself for 1 s), the
// controls and the car's drag back, the hints hidden; on lesson 25 the bus of
// the traffic side starts.
//
// A panel opening drops the close and the pedal release still pending from
// an earlier one, so each panel keeps its own time. The look-around runs
// once per "autoarbit": the pair handed to the camera each frame turns one way
// for 2 s, rests for 2 s, turns back for 4 s. The guide sets the car's drag
// only while it holds the car and gives back the drag it had when it lets go.

#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"

namespace engine {
class LocalizedText;
class Toggle;
class VehicleOnScreenControl;
}  // namespace engine

namespace game {

class TutorialScript : public engine::Component {
 public:
  std::vector<engine::Handle<engine::GameObject>> playervehicels;
  engine::Handle<engine::GameObject> currentplayer;
  engine::Handle<engine::GameObject> controlscanvas;
  engine::Handle<engine::GameObject> indicatorpanel;
  engine::Handle<engine::GameObject> left_mirror, right_mirror;
  std::vector<std::string> signs;
  engine::Handle<engine::VehicleOnScreenControl> gasinput, gasinput2;
  engine::Handle<engine::GameObject> hand, hand2, handlefthand;
  engine::Handle<engine::GameObject> toggletutorial, toggletutoriallefthand;
  engine::Handle<engine::Toggle> togglebtn, togglebtnlefthand;
  bool cameraview = false;
  bool autocamview = false;
  float datavalue = 0.4f, datavalue2 = -0.1f;
  std::vector<engine::Handle<engine::GameObject>> camera;
  std::vector<engine::Handle<engine::GameObject>> buses;
  engine::Handle<engine::GameObject> carcamera;
  bool stopbool = false;
  engine::Handle<engine::LocalizedText> controlstext;

  void start() override;
  void update() override;

  void displaypanel1(const std::string& tag);
  void displayonwaystreet(const std::string& tag);
  void displayonwaypedestiran(const std::string& tag);
  void displaypanelauto(const std::string& tag);
  void displaypanel1off();
  void enableplayercamera();
  void gasinputzero();
  void delay();
  void delay1();
  void stop();
  void autobtn(bool value);

  // What a panel shows for a tag with the traffic-side keys and the lesson:
  // false when the tag has no row that applies. An empty key leaves the
  // sentence as it was; a sign of -1 leaves the picture.
  struct Panel {
    bool closes = false;
    int sign = -1;
    std::string key, text;
  };
  static bool panelFor(const std::string& tag, bool leftHand, bool rightHand, int lesson, Panel& panel);

 private:
  void hold(bool pedals);
  void setPedals(bool pressed);
  void setCarCamera(bool on);
  float heldDrag_ = 0;
  bool holding_ = false;
  bool lookScheduled_ = false;
};

}  // namespace game
