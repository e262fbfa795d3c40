/*
 * Fills the engine's registry with the parking components, tying each class to the name, fields
 * and methods by which it can be reached from outside C++. One function does it all: it turns away
 * a repeat call, adds the vehicle types, then goes through the parking types, with
 * ParkingManagerBase ahead of the two managers that inherit from it. The strings repeat the C++
 * identifiers, odd spellings included, so renaming a member in C++ alone leaves its registered
 * name as it was.
 */
#include "game/parking/ParkingTypes.h"

#include "engine/core/Registry.h"
#include "engine/vehicle/Vehicle.h"
#include "game/parking/ArrowDirection.h"
#include "game/parking/Gamemanager_rooftop.h"
#include "game/parking/ParkingGuide.h"
#include "game/parking/TimeBody.h"
#include "game/parking/car_hit_check.h"
#include "game/parking/gamemangerparking.h"
#include "game/parking/gamemangerparkingsteering.h"

namespace game {

void registerParkingTypes(engine::Registry& r) {
  // The function itself is the key, so a second call with the same registry returns before adding
  // anything, while another registry gets the full set.
  if (!r.once(registerParkingTypes)) return;
  engine::registerVehicleTypes(r);
  {
    using C = car_hit_check;
    // totalhits and once are not listed, so they start at 0 and true, and the allowance then comes
    // from the level number.
    r.add<C>("car_hit_check")
        .field("hits", &C::hits)
        .field("hit_america", &C::hit_america)
        .field("carhit", &C::carhit)
        .field("leveltext", &C::leveltext)
        .field("carhitalram", &C::carhitalram)
        .method("delayinlevelfail", &C::delayinlevelfail);
  }
  registerParkingManagerBase(r);
  // The level event methods are defined in ParkingManagerBase yet listed under this entry; the
  // older manager's entry below adds no names of its own and relies on the base registration.
  r.add<gamemangerparking>("gamemangerparking")
      .inherits<ParkingManagerBase>()
      .method("displaybreak", &gamemangerparking::displaybreak)
      .method("displayrewind", &gamemangerparking::displayrewind)
      .method("startrewind", &gamemangerparking::startrewind)
      .method("level_startevent", &gamemangerparking::level_startevent)
      .method("level_complete_event", &gamemangerparking::level_complete_event)
      .method("level_fail_event", &gamemangerparking::level_fail_event)
      .method("level_restart_event", &gamemangerparking::level_restart_event)
      .method("level_next_event", &gamemangerparking::level_next_event)
      .method("level_menu_event", &gamemangerparking::level_menu_event)
      .method("level_starteventnew", &gamemangerparking::level_starteventnew)
      .method("level_complete_eventnew", &gamemangerparking::level_complete_eventnew)
      .method("level_fail_eventnew", &gamemangerparking::level_fail_eventnew)
      .method("level_restart_eventnew", &gamemangerparking::level_restart_eventnew)
      .method("level_next_eventnew", &gamemangerparking::level_next_eventnew)
      .method("level_menu_eventnew", &gamemangerparking::level_menu_eventnew);
  r.add<gamemangerparkingsteering>("gamemangerparkingsteering").inherits<ParkingManagerBase>();
  {
    using C = Gamemanager_rooftop;
    r.add<C>("Gamemanager_rooftop")
        .field("levelcomplete_panel", &C::levelcomplete_panel)
        .field("levels", &C::levels)
        .field("levelnumber", &C::levelnumber)
        .field("currentplayer", &C::currentplayer)
        .field("spawnpositons", &C::spawnpositons)
        .field("leveltoplay", &C::leveltoplay)
        .field("manual", &C::manual)
        .method("levelcomplete", &C::levelcomplete)
        .method("setfunc", &C::setfunc);
  }
  // recordTime is a field, so a registered value can replace the default 5: at 3 with a 0.02 s
  // step the limit is 150 and the history holds up to 151 samples. pointsInTime and rb need no
  // entry, since start() clears the one and looks up the other.
  r.add<TimeBody>("TimeBody")
      .field("isRewinding", &TimeBody::isRewinding)
      .field("recordTime", &TimeBody::recordTime)
      .method("StartRewind", &TimeBody::StartRewind)
      .method("StopRewind", &TimeBody::StopRewind);
  r.add<ArrowDirection>("ArrowDirection")
      .field("target", &ArrowDirection::target)
      .field("speed", &ArrowDirection::speed)
      .field("damping", &ArrowDirection::damping)
      .field("arrowTargetSmooth", &ArrowDirection::arrowTargetSmooth);
  r.add<waypoint>("waypoint").field("waypointobject", &waypoint::waypointobject).field("totalpoints", &waypoint::totalpoints);
  r.add<waypointparking>("waypointparking")
      .field("waypointobject", &waypointparking::waypointobject)
      .field("totalpoints", &waypointparking::totalpoints)
      .field("numberofobject", &waypointparking::numberofobject)
      .field("disable", &waypointparking::disable)
      .field("park", &waypointparking::park);
  // There are no members to bind here, but the entry still makes the type known by name.
  r.add<checkparking1>("checkparking1");
  r.add<OnOffArrows>("OnOffArrows").field("GreenParking", &OnOffArrows::GreenParking).method("onoff", &OnOffArrows::onoff);
  r.add<obstaclecheck>("obstaclecheck")
      .field("cam", &obstaclecheck::cam)
      .field("rawimage", &obstaclecheck::rawimage)
      .method("delay_script", &obstaclecheck::delay_script);
  r.add<missionComp>("missionComp")
      .field("reverseParking", &missionComp::reverseParking)
      .field("reverseIns", &missionComp::reverseIns)
      .field("Rings", &missionComp::Rings);
  r.add<gatecontroller>("gatecontroller").field("gatebar", &gatecontroller::gatebar);
  // gatebar comes from the gatecontroller entry through inherits, so only the two methods are
  // added.
  r.add<gatecontroller1>("gatecontroller1")
      .inherits<gatecontroller>()
      .method("gateopen", &gatecontroller1::gateopen)
      .method("gateclose", &gatecontroller1::gateclose);
}

}  // namespace game
