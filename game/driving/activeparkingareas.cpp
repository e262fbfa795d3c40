/*
 * Turns an entry by an object tagged "Player" into a shown parking plot and a raised flag, which
 * stays up until gamemanger's update lowers it.
 */
#include "game/driving/activeparkingareas.h"

#include "engine/physics/Collider.h"
#include "game/driving/LazyInstance.h"
#include "game/driving/ObjectSwitch.h"

namespace game {

engine::Handle<activeparkingareas> activeparkingareas::instance;

activeparkingareas& activeparkingareas::Instance() { return lazyInstance(instance, "activeparkingareas"); }

void activeparkingareas::onTriggerEnter(engine::Collider& other) {
  if (!other.gameObject().compareTag("Player")) return;
  setShown(parkingplot, true);
  disable = true;
}

}  // namespace game
