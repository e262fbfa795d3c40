/*
 * Adds the one-tap walkthrough, the zone braking and the rewind button to the shared parking
 * manager. The prompts are worked out from the stored "HTD" number on each call, while the zones
 * act on the car directly and the button goes through TimeBody, which writes 5 to that key when a
 * rewind starts.
 */
#include "game/parking/gamemangerparking.h"

#include "engine/core/Engine.h"
#include "engine/physics/Rigidbody.h"
#include "engine/prefs/Prefs.h"
#include "engine/vehicle/VehicleController.h"
#include "engine/vehicle/VehicleSceneManager.h"
#include "game/parking/TimeBody.h"
#include "game/shared/PrefKeys.h"

namespace game {

// Empty means that no recorder exists, a case TimeBody::rewinding() alone would report as false.
std::optional<bool> gamemangerparking::rewinding() const {
  if (!TimeBody::instance_.get()) return std::nullopt;
  return TimeBody::rewinding();
}

void gamemangerparking::editorSwitch() {
  shared::Levelselection::levelnum = levecounter;
  lernova = drive;
  parkingmode = parking;
  parkingmodenew = parkingonetap;
}

void gamemangerparking::walkthroughPrompts() {
  const int htd = engine().prefs().getInt(keys::HTD, 0);
  auto hideAll = [this] {
    releasetobrake->setActive(false);
    howtodrive->setActive(false);
    rewindgameplay->setActive(false);
  };
  if (htd == 0) {
    if (!shared::Levelselection::loadfromlevelselection) howtodrive->setActive(true);
    releasetobraketrigger->setActive(true);
  }
  if (htd == 2) releasetobrake->setActive(true);
  if (htd == 3) hideAll();
  engine::VehicleController* car = currentplayer ? currentplayer->getComponent<engine::VehicleController>() : nullptr;
  if (!car) car = engine::VehicleSceneManager::playerVehicle();
  // Comes after the step for 0, so gas hides the prompt which that step has just shown, within the
  // same call.
  if (car && car->gasInput > 0) howtodrive->setActive(false);
  if (htd == 4) {
    // The rewind prompt stands while the rewind is asked for.
    releasetobrake->setActive(false);
    howtodrive->setActive(false);
    rewindgameplay->setActive(true);
  }
  if (htd == 5) hideAll();
}

void gamemangerparking::brakeCar(float drag) {
  engine::GameObject& car = currentplayer.require();
  engine::Rigidbody* rb = car.getComponent<engine::Rigidbody>();
  if (!rb) throw engine::MissingReference("no rigid body on " + car.path());
  // The drag is set before the controller is looked up, so a car without one keeps the new drag
  // when the error is thrown.
  rb->setDrag(drag);
  engine::VehicleController* c = car.getComponent<engine::VehicleController>();
  if (!c) throw engine::MissingReference("no car controller on " + car.path());
  c->brakeInput = 1;
}

void gamemangerparking::displaybreak(const std::string&) { brakeCar(1); }
void gamemangerparking::displayrewind() { brakeCar(2); }

void gamemangerparking::startrewind() {
  if (TimeBody* body = TimeBody::instance_.get()) body->StartRewind();
  // Set even when there is no recorder. Playback uses up one sample per physics step, as recording
  // did, so scale 1 runs it at normal speed.
  engine().time().setTimeScale(1);
}

}  // namespace game
