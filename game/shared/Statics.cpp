#include "game/shared/Statics.h"

#include "game/driving/gamemanger.h"
#include "game/driving/lastwaypoint.h"
#include "game/frontend/Levelselection.h"
#include "game/parking/gamemangerparking.h"

namespace game {

void resetStatics() {
  Levelselection::levelnum = 0;
  Levelselection::loadfromlevelselection = false;

  gamemanger::instance = nullptr;
  gamemanger::lernova = false;
  gamemanger::parkingmode = false;

  gamemangerparking::instance = nullptr;
  gamemangerparking::parkingmode = false;
  gamemangerparking::parkingmodenew = false;

  lastwaypoint::p1 = false;
  lastwaypoint::p2 = false;
  lastwaypoint::p3 = false;
  lastwaypoint::p4 = false;
}

}  // namespace game
