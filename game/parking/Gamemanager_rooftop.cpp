/*
 * Sets up one rooftop level when the component wakes and then answers its buttons by name. awake
 * settles levelnumber, and setfunc turns that number into the unlock key its "menu" step checks,
 * so the set-up has to come first.
 */
#include "game/parking/Gamemanager_rooftop.h"

#include "engine/core/Engine.h"
#include "engine/prefs/Prefs.h"
#include "game/shared/LevelState.h"
#include "game/shared/SceneOps.h"

namespace game {

namespace {
constexpr int kLevels = 16;
}

float Gamemanager_rooftop::headingOf(int level) {
  if (level == 14) return -90;
  if (level == 15) return 45;
  return 90;
}

// Levels 0 to 11 read their number plus one, so level 4 reads "levelrooftop5", while 12 and 13
// share "levelrooftop12". An empty key leaves "menu" with nothing to load.
std::string Gamemanager_rooftop::unlockKey(int level) {
  if (level >= 0 && level <= 11) return "levelrooftop" + std::to_string(level + 1);
  switch (level) {
    case 12:
    case 13: return "levelrooftop12";
    case 14: return "levelrooftop13";
    case 16: return "levelrooftop14";
    case 17: return "levelrooftop15";
    default: return "";
  }
}

void Gamemanager_rooftop::awake() {
  levelnumber = leveltoplay;
  instance = this;
  levelnumber = manual ? leveltoplay : engine().prefs().getInt("levelroof", 0);
  // Both lists are indexed below, so a number outside 0 to 15 stops here with no level shown.
  if (levelnumber < 0 || levelnumber >= kLevels) return;
  engine::at(levels, levelnumber)->setActive(true);
  scene::place(currentplayer.require(), *engine::at(spawnpositons, levelnumber), headingOf(levelnumber));
}

void Gamemanager_rooftop::levelcomplete() { levelcomplete_panel->setActive(true); }

void Gamemanager_rooftop::setfunc(const std::string& what) {
  if (what == "rest") {
    engine().time().setTimeScale(1);
    shared::Levelselection::loadfromlevelselection = false;
    engine().reloadActiveScene();
  }
  if (what == "pause") engine().time().setTimeScale(0);
  if (what == "resume") engine().time().setTimeScale(1);
  if (what == "menu") {
    engine().time().setTimeScale(1);
    const std::string key = unlockKey(levelnumber);
    if (once && !key.empty() && engine().prefs().getInt(key, 0) == 1) {
      engine().loadSceneAsync(0);
      ++levelnumber;
      once = false;
    }
  }
}

}  // namespace game
