/*
 * Handles coin pickup, the refill of empty coin spots and the removal of emptied groups. Pickups
 * go to the stored total that gamemanger resets when a level loads and pays out at its end.
 */
#include "game/driving/coins.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/physics/Physics.h"
#include "engine/services/Device.h"
#include "game/driving/ObjectSwitch.h"
#include "game/shared/LevelState.h"
#include "game/shared/PrefKeys.h"
#include "game/shared/PrefMath.h"

namespace game {

namespace {
constexpr float kEmptyGroupLife = 0.3f;
}  // namespace

void collectcoins::onTriggerEnter(engine::Collider& other) {
  engine::GameObject& o = other.gameObject();
  // A coin already marked for destruction is skipped, so a second trigger contact does not score
  // it twice.
  if (o.compareTag("coin") && !o.destroyRequested()) {
    if (engine::AudioSource* s = source.get()) {
      s->clip = clip;
      s->play();
    }
    engine().destroy(&o);
    addToInt(engine().prefs(), keys::TotalScore, 1);
  }
  if (o.compareTag("failtrigger")) {
    const LevelResult* lesson = shared::gamemanger::instance.result();
    if (lesson && !lesson->levelfail) engine::Device::current().vibrate();
  }
}

void coingenerate::start() { made.assign(point.size(), nullptr); }

void coingenerate::onTriggerEnter(engine::Collider& other) {
  if (!other.gameObject().compareTag("Player") || prefeb.empty()) return;
  made.resize(point.size());
  for (size_t i = 0; i < point.size(); ++i) {
    engine::GameObject* spot = point[i].get();
    // A spot with any child counts as filled. The new coin is made a child of its spot, so this
    // same test finds it next time.
    if (!spot || spot->childCount() > 0) continue;
    const engine::Transform& t = spot->transform();
    made[i] = engine().instantiate(prefeb, t.position(), t.rotation(), spot);
  }
}

void disablecoins::update() {
  if (gameObject().childCount() == 0) engine().destroy(&gameObject(), kEmptyGroupLife);
}

}  // namespace game
