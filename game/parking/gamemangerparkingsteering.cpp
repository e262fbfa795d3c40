/*
 * Finds the scene's manager on first request, or creates an object to carry one, and caches it in
 * a handle that later calls return; editorSwitch() copies editor values into shared statics, one
 * of which classicMode() reads back.
 */
#include "game/parking/gamemangerparkingsteering.h"

#include "engine/core/Engine.h"
#include "game/shared/LevelState.h"

namespace game {

gamemangerparkingsteering& gamemangerparkingsteering::Instance() {
  if (gamemangerparkingsteering* m = instance.get()) return *m;
  engine::Engine& e = engine::Engine::get();
  gamemangerparkingsteering* found = e.findObjectOfType<gamemangerparkingsteering>();
  if (!found) found = e.createObject("gamemangerparkingsteering")->addComponent<gamemangerparkingsteering>();
  instance = found;
  return *found;
}

bool gamemangerparkingsteering::classicMode() const {
  return parkingmodeontap;
}

void gamemangerparkingsteering::editorSwitch() {
  shared::Levelselection::levelnum = levecounter;
  lernova = drive;
  parkingmodeontap = parking;
}

}  // namespace game
