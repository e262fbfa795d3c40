/*
 * Ties string names to the component types of the traffic rules and, through member pointers, to
 * their fields and methods. registerRulesTypes() is the way in: it stops on a repeated call, adds
 * the engine's traffic types, then runs five helpers in turn for hints, zones, speed zones,
 * crossings and road users. The helpers share nothing but the Registry passed to them. A new
 * component needs its header included above and an entry in one of these helpers to be registered
 * here.
 */
#include "game/rules/RulesTypes.h"

#include "engine/animation/Animator.h"
#include "engine/physics/Physics.h"
#include "engine/render/Material.h"
#include "engine/core/Registry.h"
#include "engine/traffic/Traffic.h"
#include "game/rules/CHECKSTOPLINE.h"
#include "game/rules/Crossings.h"
#include "game/rules/TrafficRules.h"
#include "game/rules/Walkers.h"
#include "game/rules/camerarender.h"
#include "game/rules/speed_limit_check.h"
#include "game/rules/CHECKSTOPLINE1.h"
#include "game/rules/CHECKSTOPLINE2.h"
#include "game/rules/Giveway.h"
#include "game/rules/Stopsgin.h"
#include "game/rules/addpoints.h"
#include "game/rules/checkline.h"
#include "game/rules/enableTrafficTriggers.h"
#include "game/rules/enableTrafficTriggers1.h"
#include "game/rules/enableTrafficTriggers2.h"
#include "game/rules/indicatorController.h"
#include "game/rules/leftlanetrigger.h"
#include "game/rules/signalpoints.h"

namespace game {

namespace {

void registerHints(engine::Registry& r) {
  using A = addpoints;
  // The string and the member pointer are independent. Renaming a member in its header stops this
  // from compiling, while the string keeps its old spelling until it is edited too. The compiler
  // does not notice a string used twice or one bound to the wrong member of the same type, so each
  // pair has to be checked by eye.
  r.add<A>("addpoints")
      .field("negative", &A::negative)
      .field("pointtextred", &A::pointtextred)
      .field("positive", &A::positive)
      .field("pointtext", &A::pointtext)
      .field("seatbeltpoint", &A::seatbeltpoint)
      .field("seatbeltpointtext", &A::seatbeltpointtext)
      .field("blinker", &A::blinker)
      .field("blinkertext", &A::blinkertext)
      .field("starttbutton", &A::starttbutton)
      .field("starttbuttonhands", &A::starttbuttonhands)
      .field("texture", &A::texture)
      .field("offengine", &A::offengine)
      .field("seatbeltbtn", &A::seatbeltbtn)
      .field("seatbeltbtnright", &A::seatbeltbtnright)
      .field("sealtbeltimage", &A::sealtbeltimage)
      .field("sealtbelt_america", &A::sealtbelt_america)
      .field("belton", &A::belton)
      .field("left_mirror", &A::left_mirror)
      .field("right_mirror", &A::right_mirror)
      .field("us_left_mirror", &A::us_left_mirror)
      .field("us_right_mirror", &A::us_right_mirror)
      .field("beltanimobject", &A::beltanimobject)
      .field("beltanimobjectleft", &A::beltanimobjectleft)
      .field("engineanimobej", &A::engineanimobej)
      .field("engineanimobejleft", &A::engineanimobejleft)
      .field("rightindicatorobjec", &A::rightindicatorobjec)
      .field("rightindicatorobjecleft", &A::rightindicatorobjecleft)
      .field("gasobject", &A::gasobject)
      .field("gasamerican", &A::gasamerican)
      .field("enginebtnpak", &A::enginebtnpak)
      .field("enginebtnUS", &A::enginebtnUS)
      .field("once", &A::once)
      .field("left", &A::left)
      .field("right", &A::right)
      .field("noblinker", &A::noblinker)
      .method("seatbeltbool", &A::seatbeltbool)
      .method("startengine", &A::startengine)
      .method("restart", &A::restart)
      .method("offindicatoreday", &A::offindicatoreday)
      .method("rightturn", &A::rightturn)
      .method("leftturn", &A::leftturn)
      .method("rightturn_2", &A::rightturn_2)
      .method("leftturn_2", &A::leftturn_2);
  // Field names need to differ only within one type: "left" and "right" also appear under
  // addpoints above and blink below.
  r.add<indicatorController>("indicatorController")
      .field("left", &indicatorController::left)
      .field("right", &indicatorController::right);
}

void registerZones(engine::Registry& r) {
  // The checkbool flag that the check line raises is static, so it has no pointer to member and
  // cannot be listed as a field; it is shared by the zones instead of being set for each one.
  r.add<Stopsgin>("Stopsgin")
      .field("Stoppointsplus", &Stopsgin::Stoppointsplus)
      .field("stoppointMins", &Stopsgin::stoppointMins)
      .field("newgiveway", &Stopsgin::newgiveway)
      .field("red", &Stopsgin::red)
      .field("green", &Stopsgin::green)
      .field("checkline", &Stopsgin::checkline)
      .field("enablenext", &Stopsgin::enablenext)
      .field("once", &Stopsgin::once)
      .method("expire", &Stopsgin::expire);
  // Has no fields or methods to list; the entry just makes the type known by its name.
  r.add<CHECKSTOPLINE>("CHECKSTOPLINE");
  // Close to the Stopsgin entry but not a copy: the one-shot flag here is "stoponce" instead of
  // "once", and no method is listed.
  r.add<signalpoints>("signalpoints")
      .field("Stoppointsplus", &signalpoints::Stoppointsplus)
      .field("stoppointMins", &signalpoints::stoppointMins)
      .field("newgiveway", &signalpoints::newgiveway)
      .field("red", &signalpoints::red)
      .field("green", &signalpoints::green)
      .field("checkline", &signalpoints::checkline)
      .field("enablenext", &signalpoints::enablenext)
      .field("stoponce", &signalpoints::stoponce);
  r.add<CHECKSTOPLINE1>("CHECKSTOPLINE1");
  // An empty component still gets an entry, so that an object can carry it under this name.
  r.add<CHECKSTOPLINE2>("CHECKSTOPLINE2");
  r.add<enableTrafficTriggers>("enableTrafficTriggers").method("release", &enableTrafficTriggers::release);
  r.add<leftlanetrigger>("leftlanetrigger");
  // Private retired_ is left out: it is run-time state that starts false and is set by expire().
  // The zone itself schedules expire() through a member pointer, so that call does not depend on
  // the string given here.
  r.add<Giveway>("Giveway")
      .field("gaveway", &Giveway::gaveway)
      .field("giveway", &Giveway::giveway)
      .field("newgiveway", &Giveway::newgiveway)
      .field("checkline", &Giveway::checkline)
      .method("expire", &Giveway::expire);
  r.add<checkline>("checkline");
  r.add<enableTrafficTriggers1>("enableTrafficTriggers1")
      .field("Redlight", &enableTrafficTriggers1::Redlight)
      .field("GreenLight", &enableTrafficTriggers1::GreenLight)
      .method("enabletrigger", &enableTrafficTriggers1::enabletrigger)
      .method("disabletrigger", &enableTrafficTriggers1::disabletrigger);
  // Adds nothing of its own; Redlight, GreenLight and the two trigger methods come from
  // enableTrafficTriggers1, which is added just before it.
  r.add<enableTrafficTriggers2>("enableTrafficTriggers2").inherits<enableTrafficTriggers1>();
}

// Besides speed_limit_check this also holds dont_cross and camerarender.
void registerSpeedZones(engine::Registry& r) {
  using S = speed_limit_check;
  r.add<S>("speed_limit_check")
      .field("overspeed", &S::overspeed)
      .field("inlimit_speed", &S::inlimit_speed)
      .field("once", &S::once)
      .field("onceminus", &S::onceminus)
      .method("givepoints", &S::givepoints)
      .method("minuspoints", &S::minuspoints)
      .method("boolvalue", &S::boolvalue);
  r.add<dont_cross>("dont_cross")
      .field("dontpass_negative", &dont_cross::dontpass_negative)
      .field("pass_postive", &dont_cross::pass_postive)
      .field("dontpass", &dont_cross::dontpass)
      .field("pass", &dont_cross::pass);
  r.add<camerarender>("camerarender")
      .field("signs", &camerarender::signs)
      .field("warningimage", &camerarender::warningimage)
      .field("warningimage2", &camerarender::warningimage2)
      .field("layerMask", &camerarender::layerMask);
}

void registerCrossings(engine::Registry& r) {
  using C = check_crossing;
  // `pointad` and `once` are working state as well as fields, with defaults false and true. A
  // value of false given to `once` keeps payArmed() from ever paying for that component, while
  // true in `pointad` pays on its first update.
  r.add<C>("check_crossing")
      .field("obj", &C::obj)
      .field("green", &C::green)
      .field("red", &C::red)
      .field("objectenable", &C::objectenable)
      .field("objectenable1", &C::objectenable1)
      .field("othercube", &C::othercube)
      .field("notawolled", &C::notawolled)
      .field("pointad", &C::pointad)
      .field("pedpointsplus", &C::pedpointsplus)
      .field("once", &C::once)
      .method("re_enable", &C::re_enable)
      .method("re_enable_2", &C::re_enable_2)
      .method("disable_poin_cube", &C::disable_poin_cube)
      .method("re_enable2", &C::re_enable2)
      .method("re_enable3", &C::re_enable3);
  r.add<ped_points>("ped_points")
      .field("cross", &ped_points::cross)
      .field("stopcross", &ped_points::stopcross)
      .field("pedpointsplus", &ped_points::pedpointsplus)
      .field("pedpointMins", &ped_points::pedpointMins)
      .method("enable_minus", &ped_points::enable_minus)
      .method("enable_plus", &ped_points::enable_plus);
  // once_point is static and so not listed; start() sets it to true.
  r.add<pedestiran_point>("pedestiran_point")
      .field("cross", &pedestiran_point::cross)
      .field("stopcross", &pedestiran_point::stopcross)
      .field("pedpointsplus", &pedestiran_point::pedpointsplus)
      .field("pedpointMins", &pedestiran_point::pedpointMins)
      .method("delay", &pedestiran_point::delay);
  using P = people_crossed_point;
  // `people` is refilled at each arrival on the far side, so a list given through this field lasts
  // only until the first "Peoplecross" walker enters.
  r.add<P>("people_crossed_point")
      .field("pointad", &P::pointad)
      .field("people", &P::people)
      .field("pedpointsplus", &P::pedpointsplus)
      .field("once", &P::once)
      .field("notawolled", &P::notawolled)
      .method("disable", &P::disable);
  // Crossings.cpp only reads and clears `pointminus`, so the true value that starts the charge has
  // to come from outside the component, for instance through this field.
  r.add<pedestrian_check>("pedestrian_check")
      .field("notawolled", &pedestrian_check::notawolled)
      .field("awolled", &pedestrian_check::awolled)
      .field("pointminus", &pedestrian_check::pointminus)
      .field("pedpoints_minus", &pedestrian_check::pedpoints_minus)
      .field("once", &pedestrian_check::once);
  r.add<ped_check>("ped_check")
      .field("camera_ped", &ped_check::camera_ped)
      .field("cameraplayer", &ped_check::cameraplayer)
      .field("canvas", &ped_check::canvas)
      .field("pointad", &ped_check::pointad)
      .field("pedpointsplus", &ped_check::pedpointsplus)
      .field("once", &ped_check::once)
      .method("deactivate", &ped_check::deactivate);
  // Its one member, raised_, is private and starts false, so there is nothing to list.
  r.add<peoplekilled>("peoplekilled");
}

// Registers one kind of walker with the members it takes from RoadWalker, so the kinds cannot
// drift apart in their field names. W must derive from RoadWalker, or the casts below do not
// compile.
template <class W>
void registerWalker(engine::Registry& r, const std::string& name) {
  using B = RoadWalker;
  // &B::anim has the type of a pointer to a RoadWalker member even when W is the type being added.
  // Each cast turns it into a pointer to a W member, which the language allows from base to
  // derived as long as the base is unambiguous, accessible and not virtual. A new shared field
  // needs the same cast with its exact member type.
  r.add<W>(name)
      .field("anim", static_cast<engine::Handle<engine::Animator> W::*>(&B::anim))
      .field("hold", static_cast<engine::Handle<engine::WaypointFollower> W::*>(&B::hold))
      .field("ped_cube", static_cast<engine::Handle<engine::GameObject> W::*>(&B::ped_cube))
      .field("bc", static_cast<engine::Handle<engine::BoxCollider> W::*>(&B::bc))
      .field("sempahore", static_cast<engine::Handle<engine::PedestrianLight> W::*>(&B::sempahore))
      .field("layerMask", static_cast<int W::*>(&B::layerMask))
      .method("disable", &B::disable);
}

void registerRoadUsers(engine::Registry& r) {
  // Both walkers get the same seven entries, six fields and one method; only the type and its name
  // differ.
  registerWalker<People_AI>(r, "People_AI");
  registerWalker<BcyclePeople_AI>(r, "BcyclePeople_AI");
  r.add<hit_people>("hit_people");

  r.add<TrafficEnabler1>("TrafficEnabler1")
      .field("tarfficon", &TrafficEnabler1::tarfficon)
      .method("disable", &TrafficEnabler1::disable);
  // Added after its base, TrafficEnabler1, and lists only what it adds, RammmSize; `tarfficon` and
  // disable() come through inherits.
  r.add<TrafficEnabler>("TrafficEnabler")
      .inherits<TrafficEnabler1>()
      .field("RammmSize", &TrafficEnabler::RammmSize);
  using T = traffic_cars_control;
  // This type and traffic_cars_control1 are registered separately, without inherits, so the fields
  // they have in common are written out in both. A field added to one does not appear in the
  // other.
  r.add<T>("traffic_cars_control")
      .field("people", &T::people)
      .field("pedpointsplus", &T::pedpointsplus)
      .field("pointad", &T::pointad)
      .field("once", &T::once)
      .method("disable", &T::disable)
      .method("release", &T::release);
  using T1 = traffic_cars_control1;
  r.add<T1>("traffic_cars_control1")
      .field("people", &T1::people)
      .field("pointad", &T1::pointad)
      .field("once", &T1::once)
      .field("bc", &T1::bc)
      .field("car", &T1::car)
      .field("layerMask", &T1::layerMask)
      .method("disable", &T1::disable)
      .method("delay", &T1::delay);
  r.add<stoptraffic>("stoptraffic");
  // stoptraffic, stop_traffic and stop_traffic1 are three different types whose names differ by
  // one character, so the string has to be copied exactly.
  r.add<stop_traffic>("stop_traffic").field("notawolled", &stop_traffic::notawolled);
  r.add<check_vehicles>("check_vehicles");
  r.add<checkothercarindicator>("checkothercarindicator");
  r.add<turn_signal>("turn_signal")
      .field("trafficpoles", &turn_signal::trafficpoles)
      .field("secondsiide", &turn_signal::secondsiide);
  r.add<blink>("blink").field("left", &blink::left).field("right", &blink::right);
  r.add<movebus>("movebus").field("buses", &movebus::buses);
  // This entry and the four after it list no members: these types are known by name alone.
  r.add<activetrafficsignals>("activetrafficsignals");
  r.add<inactive_people>("inactive_people");
  r.add<leftlanedetector>("leftlanedetector");
  r.add<predistancrossingstop>("predistancrossingstop");
  r.add<trafficlightenabler>("trafficlightenabler");
  r.add<stop_traffic1>("stop_traffic1").method("lower", &stop_traffic1::lower);
}

}  // namespace

void registerRulesTypes(engine::Registry& r) {
  // The function's own address is the key, so a second call with the same registry returns here
  // and adds no type twice.
  if (!r.once(registerRulesTypes)) return;
  // Engine types go in ahead of the game types, some of which hold handles to engine components,
  // such as the walkers' PedestrianLight.
  engine::registerTrafficTypes(r);
  registerHints(r);
  registerZones(r);
  registerSpeedZones(r);
  registerCrossings(r);
  registerRoadUsers(r);
}

}  // namespace game
