/*
 * Binds the traffic components to a registry under string names, so that their fields and methods
 * can be reached by those names. The names are separate from the C++ members: renaming a member
 * leaves its string as it was. Values that a step works out afresh, such as finished or arrived,
 * are not registered.
 */
#include "engine/physics/PhysicsWorld.h"
#include "engine/traffic/Traffic.h"

namespace engine {

void registerTrafficTypes(Registry& r) {
  // The function itself is the key, and the test comes before the physics registration, so a
  // repeated call leaves before it adds anything.
  if (!r.once(registerTrafficTypes)) return;
  registerPhysicsTypes(r);
  using F = WaypointFollower;
  // A registered index may start the walk partway along the list. fixedUpdate clamps it, so 9 in a
  // list of four points becomes 3, and a negative one becomes 0.
  r.add<WaypointFollower>("WaypointFollower")
      .field("activePath", &F::activePath)
      .field("alternativePath", &F::alternativePath)
      .field("movementSpeed", &F::movementSpeed)
      .field("loop", &F::loop)
      .field("faceMovement", &F::faceMovement)
      .field("index", &F::index)
      .method("switchPath", &F::switchPath)
      .method("setEnabled", &Component::setEnabled);

  using C = TrafficCarController;
  // currentMoveSpeed is both the initial speed and live state: each fixedUpdate moves it on from
  // its last value, so a value written here lasts only until the next step.
  r.add<TrafficCarController>("TrafficCarController")
      .field("targetMoveSpeed", &C::targetMoveSpeed)
      .field("currentMoveSpeed", &C::currentMoveSpeed)
      .field("startSpeed", &C::startSpeed)
      .field("acceleration", &C::acceleration)
      .field("comfortBraking", &C::comfortBraking)
      .field("maxBraking", &C::maxBraking)
      .field("lookAhead", &C::lookAhead)
      .field("frontOffset", &C::frontOffset)
      .field("rayHeight", &C::rayHeight)
      .field("standstillGap", &C::standstillGap)
      .field("headway", &C::headway)
      .field("rayMask", &C::rayMask)
      .method("setEnabled", &Component::setEnabled);
  using M = TrafficCarMover;
  // With placeAtNearest on, which is the default, start replaces distance by the point nearest the
  // car whenever the track is not empty; a given distance holds only with it off.
  r.add<TrafficCarMover>("TrafficCarMover")
      .field("path", &M::path)
      .field("loop", &M::loop)
      .field("distance", &M::distance)
      .field("placeAtNearest", &M::placeAtNearest)
      .field("wheelbase", &M::wheelbase)
      .field("wheels", &M::wheels)
      .field("wheelRadius", &M::wheelRadius)
      .method("setEnabled", &Component::setEnabled);
  // No fields: the controller's rays ask only whether the component is there and enabled, so
  // setEnabled is the whole control.
  r.add<TrafficStop>("TrafficStop").method("setEnabled", &Component::setEnabled);

  using S = TrafficSignal;
  r.add<TrafficSignal>("TrafficSignal")
      .field("phases", &S::phases)
      .field("durations", &S::durations)
      .field("phase", &S::phase)
      .field("running", &S::running)
      .method("nextPhase", &S::nextPhase)
      .method("setPhase", &S::setPhase);
  using L = TrafficLamp;
  r.add<TrafficLamp>("TrafficLamp")
      .field("red", &L::red)
      .field("green", &L::green)
      .field("arrow", &L::arrow)
      .field("redPhase", &L::redPhase)
      .field("greenPhase", &L::greenPhase)
      .field("arrowPhase", &L::arrowPhase)
      .field("redBulb", &L::redBulb)
      .field("greenBulb", &L::greenBulb)
      .field("arrowBulb", &L::arrowBulb)
      .field("stopMark", &L::stopMark);
  using P = PedestrianLight;
  r.add<PedestrianLight>("PedestrianLight")
      .field("carsMayGo", &P::carsMayGo)
      .field("peopleMayGo", &P::peopleMayGo)
      .field("carsSeconds", &P::carsSeconds)
      .field("peopleSeconds", &P::peopleSeconds)
      .field("elapsed", &P::elapsed)
      .field("leader", &P::leader)
      .field("walkSign", &P::walkSign)
      .field("dontWalkSign", &P::dontWalkSign)
      .method("letPeopleGo", &P::letPeopleGo)
      .method("letCarsGo", &P::letCarsGo);
  using A = StrideAnimator;
  // Order matters in legs and arms: entries at even and odd places swing in opposite directions,
  // so left and right limbs have to alternate.
  r.add<StrideAnimator>("StrideAnimator")
      .field("follower", &A::follower)
      .field("legs", &A::legs)
      .field("arms", &A::arms)
      .field("spinners", &A::spinners)
      .field("stride", &A::stride)
      .field("swing", &A::swing)
      .field("spinRadius", &A::spinRadius);
}

}  // namespace engine
