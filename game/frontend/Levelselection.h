#pragma once
// The level selection of the menu scene, and the owner of the level state that
// crosses scenes.
//
// Three lists of level buttons: `array` holds lesson k at element k (0..29),
// `parkinglevels` classic parking level k at element k (up to 40),
// `parkinglevels_steering` one-tap level k at element k (up to 20; element 0
// is the how-to-drive set-up or a placeholder). Each button's first child is
// its lock image; a button is open when that image is hidden and the button
// is interactable. Every frame the lists open by progress and never close:
// lesson k once "level" >= k, parking level k + 1 once its counter >= k.
// Element 0 of the lessons and elements 0 and 1 of the parking lists keep
// the state the scene gives them.
//
// A level button calls levelselected with its level: it stores the level in
// `levelnum`, shows the top banner, asks for the loading panel on the next
// frame and loads the mode's scene asynchronously (lessons 2..6 by block,
// classic parking 7, one-tap parking 8). With no mode flag set it loads
// nothing. While a load it started is under way, further presses do nothing.
//
// The screen writes its state to the engine log as debug lines every frame.

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"
#include "engine/ui/Widgets.h"
#include "game/shared/LevelState.h"

namespace game {

class AdsCallerManager;

// Its level statics (`levelnum`, `loadfromlevelselection`, `frommenu`) are in
// game/shared/LevelState.h.
class Levelselection : public engine::Component, public shared::Levelselection {
 public:
  // The screen, once Instance() found it; missing when its scene is gone.
  static inline engine::Handle<Levelselection> instance;

  // The screen: the cached one, else the first found by type (then cached).
  // Null when there is none.
  static Levelselection* Instance();
  // The scene of a lesson's block, from `lessonscenes`: a number below the
  // first lesson takes the first lesson's scene, one past the last the last
  // lesson's. -1 when the list is empty.
  int lessonScene(int lesson) const;

  std::vector<engine::Handle<engine::Button>> array;
  std::vector<engine::Handle<engine::Button>> parkinglevels;
  std::vector<engine::Handle<engine::Button>> parkinglevels_steering;
  engine::Handle<engine::GameObject> loadingscreen;  // shown while the chosen scene loads
  std::vector<int> lessonscenes;  // element n: the build index that plays lesson n
  bool loading = false;          // show loadingscreen on the next frame
  bool unlockalllevels = false;  // test switch: opens every level at start
  engine::Handle<engine::GameObject> upgradecarpaenl;  // hidden when the screen starts
  engine::Handle<AdsCallerManager> AdCallerScriptComboObj;  // found at creation

  void awake() override;
  void start() override;
  void update() override;

  // Bound to every level button with its level number.
  void levelselected(int level);

 private:
  void checkList(const std::vector<engine::Handle<engine::Button>>& list, const char* name);
  void openParking(const std::vector<engine::Handle<engine::Button>>& list, int done, bool oneTap);

  std::shared_ptr<engine::AsyncLoad> pending_;  // the load the last press started
  // The frame in which a press asked for the loading panel: a press routed
  // before this frame's update must not show it in the same frame.
  std::int64_t loadingAsked_ = -1;
};

}  // namespace game
