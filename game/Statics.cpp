#include "game/Statics.h"

#include "game/driving/CarController.h"
#include "game/driving/DashboardDisplay.h"
#include "game/driving/OrbitCamera.h"
#include "game/driving/activeparkingareas.h"
#include "game/driving/buttonactive_ongameplay.h"
#include "game/driving/lastwaypoint.h"
#include "game/frontend/AdsCallerManager.h"
#include "game/frontend/Levelselection.h"
#include "game/frontend/RectangleBannerAd_aa.h"
#include "game/garage/PainterHelpers.h"
#include "game/garage/TexturePainter.h"
#include "game/parking/ParkingTypes.h"
#include "game/rules/Crossings.h"
#include "game/garage/paintcontroller.h"
#include "game/garage/platecontroller.h"
#include "game/garage/textureController.h"
#include "game/garage/upgradestore.h"
#include "game/rules/Giveway.h"
#include "game/rules/Stopsgin.h"
#include "game/rules/Walkers.h"
#include "game/rules/addpoints.h"
#include "game/rules/leftlanetrigger.h"
#include "game/rules/signalpoints.h"
#include "game/shared/LevelState.h"

namespace game {

void resetStatics() {
  shared::resetLevelState();
  Levelselection::instance = nullptr;

  resetParkingStatics();

  CarController::instance = nullptr;
  DashboardDisplay::instance = nullptr;
  OrbitCamera::camerachangebool = false;

  AdsCallerManager::resetStatics();
  RectangleBannerAd_aa::resetStatics();

  activeparkingareas::instance = nullptr;
  buttonactive_ongameplay::rewindPlaying = nullptr;
  addpoints::instance = nullptr;
  Stopsgin::checkbool = false;
  signalpoints::checkbool = false;
  signalpoints::once = false;
  Giveway::checkbool = false;
  leftlanetrigger::leftlane = false;

  TexturePainter::decalvalue = 0;
  clearsticker::clearbool = false;

  check_crossing::inped = false;
  pedestiran_point::once_point = true;
  People_AI::oncarsight = false;
  BcyclePeople_AI::oncarsight = false;
  paintcontroller::instance = nullptr;
  paintcontroller::selecteditem = false;
  textureController::instance = nullptr;
  textureController::selecteditem = false;
  platecontroller::instance = nullptr;
  upgradestore::instance = nullptr;
}

}  // namespace game
