#pragma once
// The menu scene's main component (build index 1, which also holds the garage
// and the level lists). It sits on the menu camera and orbits it around the
// showroom car by `x` degrees a frame.
//
// At start: time scale 1, the busy indicator stopped, "LoadAdCallDB" = 1 on
// devices above 512 MB, the top banner hidden, the progress of the three
// level modes shown, then the control screen: on a first run ("controls" 0)
// left-hand traffic with its layout and the on-screen buttons; then the
// layout toggle of the stored layout switched on and the style toggles
// refreshed from the stored style. An error in these steps ends them, keeping
// what was done. The menu does not pay anything: the level results paid
// their points already.
//
// The control screen: `lefthandtoggle` (left-hand-drive layout, right-hand
// traffic) and `righthnadtoggle` (right-hand-drive layout, left-hand traffic)
// run `left` and `right` when they change, from a tap or from code, and
// switch each other off. Each layout's style panel (`lefthandobject`,
// `righthandobject`) has three children, tilt, steering wheel and on-screen
// buttons; child k is the style's button and its first child carries the
// style's toggle, which only shows the state. A style button flips its style
// in both panels: pressing the one that is on turns it off, so all three
// style keys can be 0.
//
// Every frame: the score label shows "TotalScore", and the back key (Escape)
// held while the main menu panel is active shows the quit dialog.

#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"
#include "engine/ui/Widgets.h"

namespace game {

class AdsCallerManager;

class MenuManager : public engine::Component {
 public:
  // The menu's numbers for the progress bars: a fill per level done.
  static constexpr float kLessonFill = 0.035f;
  static constexpr float kClassicFill = 0.04f;
  static constexpr float kOneTapFill = 0.02f;
  static constexpr int kLoadAdMemoryMB = 512;

  int freedrivingscene = -1;  // the build index of free driving, from the scene; -1: none
  engine::Handle<engine::GameObject> vehicleRoot;  // the showroom car
  float x = 0;                                     // orbit step, degrees a frame
  engine::Handle<engine::GameObject> lefthandtoggle;
  engine::Handle<engine::GameObject> righthnadtoggle;
  engine::Handle<engine::GameObject> lefthandobject;
  engine::Handle<engine::GameObject> righthandobject;
  bool clearpref = false;  // test switch: delete the whole store at menu start
  engine::Handle<engine::Text> levelnumber_text;
  engine::Handle<engine::Text> parkinglevelnumber_text;
  engine::Handle<engine::Text> parkinglevelsteeringnumber_text;
  engine::Handle<engine::Image> levels;
  engine::Handle<engine::Image> parkinglevels_progress;
  engine::Handle<engine::Image> parkinglevels_steeringProgess;
  engine::Handle<engine::Text> scoretext;  // shows "TotalScore"
  engine::Handle<engine::GameObject> menuobj;
  engine::Handle<engine::GameObject> quitdialog;
  engine::Handle<engine::GameObject> VideoAdNotAvailbleMsg;  // the garage's no-video panel; its own button closes it
  std::vector<engine::Handle<engine::GameObject>> rewardbtn;
  std::vector<engine::Handle<engine::GameObject>> buybtn;
  std::vector<engine::Handle<engine::GameObject>> pricetag;
  engine::Handle<engine::GameObject> decalpanel;
  bool closedecalbool = false;
  engine::Handle<AdsCallerManager> AdCallerScriptComboObj;

  void awake() override;
  void start() override;
  void update() override;

  void loadfreemode();
  void privacypolicey();
  void decalclose() { closedecalbool = true; }
  void left();
  void right();
  void tilcontrol();
  void steeringcontrol();
  void buttoncontrol();
  void updatecontrols();
  void next(engine::GameObject* panel);
  void previous(engine::GameObject* panel);
  void Quit_YesBtn();
  void back();
  void upgrade() {}
  void defaultsettings() {}

 private:
  enum Style { kTilt = 0, kWheel = 1, kButtons = 2 };
  void flipStyle(Style style);
  engine::Routine clearDecalRequest();
  bool clearing_ = false;
};

}  // namespace game
