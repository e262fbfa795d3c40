/*
 * Writes every field of the shared holders back to its declared value; the owning components
 * inherit these holders, so their own names read the reset values too.
 */
#include "game/shared/LevelState.h"

namespace game::shared {

void resetLevelState() {
  Levelselection::levelnum = 0;
  Levelselection::loadfromlevelselection = false;
  Levelselection::frommenu = false;
  gamemanger::instance = nullptr;
  gamemanger::lernova = false;
  gamemanger::parkingmode = false;
  gamemangerparking::instance = nullptr;
  gamemangerparking::lernova = false;
  gamemangerparking::parkingmode = false;
  gamemangerparking::parkingmodenew = false;
  ArrowDirection::totalwaypoint = 0;
  lastwaypoint::p1 = lastwaypoint::p2 = lastwaypoint::p3 = lastwaypoint::p4 = false;
}

}  // namespace game::shared
