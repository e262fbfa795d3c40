#include "game/rules/RulesTypes.h"

#include "engine/scene_io/Registry.h"
#include "game/rules/CHECKSTOPLINE.h"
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
  r.add<indicatorController>("indicatorController")
      .field("left", &indicatorController::left)
      .field("right", &indicatorController::right);
}

void registerZones(engine::Registry& r) {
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
  r.add<CHECKSTOPLINE>("CHECKSTOPLINE");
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
  r.add<CHECKSTOPLINE2>("CHECKSTOPLINE2");
  r.add<enableTrafficTriggers>("enableTrafficTriggers").method("release", &enableTrafficTriggers::release);
  r.add<leftlanetrigger>("leftlanetrigger");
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
  r.add<enableTrafficTriggers2>("enableTrafficTriggers2").inherits<enableTrafficTriggers1>();
}

}  // namespace

void registerRulesTypes(engine::Registry& r) {
  if (!r.once(registerRulesTypes)) return;
  registerHints(r);
  registerZones(r);
}

}  // namespace game
