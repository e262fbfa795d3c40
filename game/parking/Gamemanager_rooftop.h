#pragma once
// The level manager of a rooftop mode of 16 levels (0 to 15) that no mode
// button or level list leads to. At creation it shows the level's root and
// puts the car at the level's spawn point, heading 90 degrees (levels 0 to
// 13), -90 (14) or 45 (15). The level comes from "levelroof" (which nothing
// writes, so 0) or, under the editor switch `manual`, from `leveltoplay`.
// `setfunc` serves restart, pause, resume and next level; the next level
// loads the start-up scene once its unlock key is 1. No result flags, scores,
// rewards, adverts or analytics.

#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"

namespace game {

class Gamemanager_rooftop : public engine::Component {
 public:
  static inline engine::Handle<Gamemanager_rooftop> instance;

  engine::Handle<engine::GameObject> levelcomplete_panel;
  std::vector<engine::Handle<engine::GameObject>> levels;
  int levelnumber = 0;
  engine::Handle<engine::GameObject> currentplayer;
  std::vector<engine::Handle<engine::GameObject>> spawnpositons;
  int leveltoplay = 0;
  bool manual = false;

  // The heading a level starts with.
  static float headingOf(int level);
  // The unlock key the next-level button reads for a level; empty for none.
  static std::string unlockKey(int level);

  void awake() override;
  void levelcomplete();
  void setfunc(const std::string& what);

 private:
  bool once = true;
};

}  // namespace game
