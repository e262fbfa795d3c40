/*
 * Puts static state of the driving, parking, front-end and rules components back to a starting
 * value in one call. Fields inherited from the shared holders, such as gamemanger::lernova, are
 * the same storage that resetLevelState() writes.
 */
#include "game/shared/Statics.h"

#include "engine/vehicle/VehicleSettings.h"
#include "game/driving/CarController.h"
#include "game/driving/DashboardDisplay.h"
#include "game/driving/OrbitCamera.h"
#include "game/driving/gamemanger.h"
#include "game/driving/lastwaypoint.h"
#include "game/frontend/AdsCallerManager.h"
#include "game/frontend/Levelselection.h"
#include "game/frontend/RectangleBannerAd_aa.h"
#include "game/parking/ArrowDirection.h"
#include "game/parking/gamemangerparking.h"
#include "game/driving/activeparkingareas.h"
#include "game/driving/buttonactive_ongameplay.h"
#include "game/rules/Giveway.h"
#include "game/rules/Stopsgin.h"
#include "game/rules/addpoints.h"
#include "game/rules/leftlanetrigger.h"
#include "game/rules/signalpoints.h"

namespace game {

void resetStatics() {
  Levelselection::resetStatics();

  // Null clears the handle and the result pointer kept beside it, so result() gives null until a
  // manager is assigned again.
  gamemanger::instance = nullptr;
  gamemanger::lernova = false;
  gamemanger::parkingmode = false;

  gamemangerparking::instance = nullptr;
  gamemangerparking::lernova = false;
  gamemangerparking::parkingmode = false;
  gamemangerparking::parkingmodenew = false;

  // One corner left true would let allCornersIn() pass with only three set anew.
  lastwaypoint::p1 = false;
  lastwaypoint::p2 = false;
  lastwaypoint::p3 = false;
  lastwaypoint::p4 = false;
  ArrowDirection::totalwaypoint = 0;

  CarController::instance = nullptr;
  DashboardDisplay::instance = nullptr;
  OrbitCamera::camerachangebool = false;
  engine::VehicleSettings::reset();

  AdsCallerManager::resetStatics();
  RectangleBannerAd_aa::resetStatics();

  activeparkingareas::instance = nullptr;
  buttonactive_ongameplay::rewindPlaying = nullptr;
  addpoints::instance = nullptr;
  // Statics outlive a scene load: a flag left true would still be true for the next scene's
  // objects.
  Stopsgin::checkbool = false;
  signalpoints::checkbool = false;
  signalpoints::once = false;
  Giveway::checkbool = false;
  leftlanetrigger::leftlane = false;
}

}  // namespace game
