#pragma once
// The hint and score pop-ups of a driving scene (one per scene).
//
// It runs the first-drive walkthrough: fasten the seat belt, start the engine,
// switch on the left indicator, press the gas. The engine, indicator and gas
// steps are given once per installation ("engineon", "blinbker" and "gas" are
// never reset); the belt step comes back in every lesson ("seatbelt" = 0 on
// the first frame). It warns about a skipped step, serves the HUD's seat-belt,
// engine and restart buttons, lights the mirror highlights with the indicator
// and shows and scores the verdicts of the turn zones (indicatorController).
//
// Every frame, in this order, each test reading the store and the car afresh:
//   1. engine-button images: `texture` while the engine runs, else `offengine`
//   2. indicator hint: "blinbker" 0, engine running, `leftblink` clear: the
//      layout's engine hint hidden and, in scenes 0..6, its indicator hint shown
//   3. gas hint: engine running, "blinbker" 1, "gas" 0: the layout's gas hint
//      shown, "gas" = 1, "tutorial" = 1
//   4. mirror highlights follow the indicator (Left / Right; Off and the
//      hazard lights leave them)
//   5. "TURN ON BLINKER": gas without `leftblink`, once per clearing of `once`,
//      only after the belt step and while "tutorial" is 0
//   6. indicator step: `leftblink` with the engine running while "blinbker"
//      is 0: "Left Indicator", `leftblink` cleared, "blinbker" = 1
//   7. "NO SEATBELT": gas with the engine running while "seatbelt" is 0;
//      "seatbelt" = 1, no points taken
//   8. "seatbelt" 1: the layout's belt hint hidden
//   9. "Start Engine" and the layout's engine hint while the gas is pressed
//      with the engine off; otherwise, while the engine runs, the engine hint
//      hidden
//  10. "engineon" 1: both engine-button animators off
//  11. a turn zone entered with no indicator: "TURN ON BLINKER on Turning"
//  12. gas pressed while "tutorial" is 1: the layout's gas hint hidden
//
// Layouts: "control_pakistani_style" 1 picks the first object of each pair,
// "control_american_style" 1 the second; the two keys are tested each by
// itself. Pop-ups are only switched on here; a timed hider on each pop-up
// object hides it again (hideafter, disablepanelafter).
//
// The car: the gas input, indicator, `leftblink` and the engine test of steps
// 1 to 3 through CarController::Instance(); the engine test of steps 6, 7 and
// 9, the engine button and the indicator reset through the vehicle package's
// player car. Both are the scene's one player car. Unset scene references
// switch nothing.

#include <string>

#include "engine/animation/Animator.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"
#include "engine/ui/Widgets.h"

namespace game {

class addpoints : public engine::Component {
 public:
  using ObjectRef = engine::Handle<engine::GameObject>;

  // The scene's hints: the cached one while it lives, else the first found by
  // type, cached; null when the scene has none (nothing is created).
  static engine::Handle<addpoints> instance;
  static addpoints* Instance();

  // ---- scene fields
  ObjectRef negative;                          // red pop-up (warnings, wrong indicator)
  engine::Handle<engine::Text> pointtextred;
  ObjectRef positive;                          // green pop-up (engine, right indicator)
  engine::Handle<engine::Text> pointtext;
  ObjectRef seatbeltpoint;                     // seat-belt pop-up
  engine::Handle<engine::Text> seatbeltpointtext;
  ObjectRef blinker;                           // indicator pop-up
  engine::Handle<engine::Text> blinkertext;
  engine::Handle<engine::Image> starttbutton, starttbuttonhands;  // the two engine buttons
  std::string texture, offengine;              // their sprites: engine running, engine off
  ObjectRef seatbeltbtn, seatbeltbtnright;     // the two seat-belt buttons
  engine::Handle<engine::Image> sealtbeltimage, sealtbelt_america;
  std::string belton;                          // the fastened seat-belt sprite
  ObjectRef left_mirror, right_mirror;         // mirror highlights, left-hand traffic layout
  ObjectRef us_left_mirror, us_right_mirror;   // and right-hand traffic layout
  // Hints, per layout: first the left-hand traffic layout's, then the right-hand one's.
  ObjectRef beltanimobject, beltanimobjectleft;
  ObjectRef engineanimobej, engineanimobejleft;
  ObjectRef rightindicatorobjec, rightindicatorobjecleft;
  ObjectRef gasobject, gasamerican;
  engine::Handle<engine::Animator> enginebtnpak, enginebtnUS;  // engine-button animators

  // ---- run-time state
  bool once = true;        // the "TURN ON BLINKER" warning is spent
  bool left = false;       // a wrong-indicator verdict armed by a turn zone
  bool right = false;      // a right-indicator verdict armed by a turn zone
  bool noblinker = false;  // a turn zone was entered with no indicator; shown next frame

  void start() override;
  void update() override;

  // ---- HUD buttons
  void seatbeltbool();  // the seat belt: +50 once per scene load
  void startengine();   // the engine button: toggles the engine
  void restart();       // reloads the current scene
  // Indicator off and all four mirror highlights hidden (0.8 s after a verdict).
  void offindicatoreday();

  // ---- the turn zones' verdicts, each acting only while its flag is armed
  void rightturn();    // left-turn zone, right indicator: "Wrong blinker"
  void leftturn();     // left-turn zone, left indicator: +30
  void rightturn_2();  // right-turn zone, left indicator: "Wrong blinker", -30 after lesson 0
  void leftturn_2();   // right-turn zone, right indicator: +30

 private:
  bool leftLayout() const;
  bool rightLayout() const;
  void layoutPair(const ObjectRef& leftHandTraffic, const ObjectRef& rightHandTraffic, bool on) const;
  void popUp(const ObjectRef& panel, const engine::Handle<engine::Text>& text, const std::string& message);
  void verdict(bool& armed, bool green, const char* longText, const char* shortText, int longPoints, int shortPoints);
};

}  // namespace game
