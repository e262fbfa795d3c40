/*
 * Makes a button group visible once a stored flag allows it. start hides the group while the flag
 * is 0, and update polls the flag each frame, so whoever writes the preference decides when the
 * group appears.
 */
#include "game/driving/buttonactive_ongameplay.h"

#include "engine/core/Engine.h"
#include "engine/prefs/Prefs.h"
#include "engine/ui/Widgets.h"
#include "game/shared/LevelState.h"
#include "game/shared/PrefKeys.h"
#include "game/shared/SceneIndex.h"

namespace game {

std::function<std::optional<bool>()> buttonactive_ongameplay::rewindPlaying;

void buttonactive_ongameplay::start() {
  engine::CanvasGroup* group = getComponent<engine::CanvasGroup>();
  if (group && engine().prefs().getInt(keys::showbtn, 0) == 0) group->setAlpha(0);
}

void buttonactive_ongameplay::update() {
  engine::CanvasGroup* group = getComponent<engine::CanvasGroup>();
  if (!group || engine().prefs().getInt(keys::showbtn, 0) != 1) return;
  const int scene = engine().activeSceneBuildIndex();
  if (scene > scenes::kOneTapParking) return;
  if (scene == scenes::kOneTapParking) {
    std::optional<bool> rewinding;
    if (rewindPlaying)
      rewinding = rewindPlaying();
    else if (shared::ParkingHandover* m = shared::gamemangerparking::instance.handover())
      rewinding = m->rewinding();
    // An absent recorder and a running rewind both end here, with the alpha unchanged; the test is
    // made again on the next frame.
    if (!rewinding || *rewinding) return;
  }
  group->setAlpha(1);
}

void buttonactive_ongameplay::delay() { engine().prefs().setInt(keys::showbtn, 0); }

}  // namespace game
