/*
 * Turns the car's trigger contacts into lesson steps by walking one table of rows. Entering a
 * trigger compares its object with every row, without stopping at the first match, so one object
 * can set off several rows. Actions reach either the lesson guide or the parking hand-over, both
 * fetched afresh for each call. The time scale belongs to the engine, so a value set here outlasts
 * the trigger that set it.
 */
#include "game/driving/Followtrafficrules.h"

#include "engine/core/Engine.h"
#include "engine/physics/Physics.h"
#include "engine/prefs/Prefs.h"
#include "game/driving/TutorialScript.h"
#include "game/shared/LevelState.h"
#include "game/shared/PrefKeys.h"

namespace game {

namespace {

TutorialScript* guide(Followtrafficrules& self) { return self.engine().findObjectOfType<TutorialScript>(); }

// Makes one plain function per TutorialScript method, chosen at compile time, so it fits the
// table's function pointer without a capture. The method receives the trigger's tag, whichever
// test matched the row.
template <void (TutorialScript::*Op)(const std::string&)>
void toGuide(Followtrafficrules& self, engine::Collider& trigger) {
  if (TutorialScript* g = guide(self)) (g->*Op)(trigger.gameObject().tag());
}

constexpr auto panel = toGuide<&TutorialScript::displaypanel1>;
constexpr auto demo = toGuide<&TutorialScript::displayonwaystreet>;
constexpr auto pedestrianDemo = toGuide<&TutorialScript::displayonwaypedestiran>;
constexpr auto lookAround = toGuide<&TutorialScript::displaypanelauto>;

shared::ParkingHandover* parkingManager(Followtrafficrules&) { return shared::gamemangerparking::instance.handover(); }

// The one-tap walkthrough: braking asked for, then the rewind.
void brakeStep(Followtrafficrules& self, engine::Collider&) {
  // A null hand-over skips only this call; the preference below is still written.
  if (shared::ParkingHandover* m = parkingManager(self)) m->displaybreak("brake");
  self.engine().prefs().setInt(keys::HTD, 2);
}
void rewindStep(Followtrafficrules& self, engine::Collider&) {
  if (shared::ParkingHandover* m = parkingManager(self)) m->displayrewind();
  self.engine().prefs().setInt(keys::HTD, 4);
}

}  // namespace

const std::vector<Followtrafficrules::Row>& Followtrafficrules::rows() {
  using T = Row::Test;
  // "dontpass" stands here twice. An object with both that name and that tag first meets the Name
  // row (no action, removal after 1 second), then the Tag row (panel, removal at once, time scale
  // 0.05).
  static const std::vector<Row> table{
      {T::Tag, "indicator", panel, 0, -1},
      {T::Tag, "indicator1", panel, 0, -1},
      {T::Tag, "Givewaytrigger", panel, 0, -1},
      {T::Tag, "Stoptrigger", panel, 0, -1},
      {T::Tag, "orbitcam", panel, 0, -1},
      {T::Tag, "bcycle", panel, 0, -1},
      {T::Tag, "autoarbit", lookAround, 0, -1},
      {T::Tag, "trafficlight", panel, 0, -1},
      {T::Tag, "roundabout", panel, 0, -1},
      {T::Tag, "do not over take turning", panel, 0, -1},
      {T::Tag, "crossing", panel, 0, -1},
      {T::Name, "rightside", nullptr, 1, -1},
      {T::Name, "leftside", nullptr, 1, -1},
      {T::Name, "dontpass", nullptr, 1, -1},
      {T::Name, "passwithcare", nullptr, 1, -1},
      {T::Tag, "onewaystreet", demo, 1, -1},
      {T::Tag, "road_closed", demo, 1, -1},
      {T::Tag, "no_u_turn", demo, 1, -1},
      {T::Tag, "no parking", panel, 1, -1},
      {T::Tag, "noparking", panel, 1, -1},
      {T::Tag, "nouturninstr", panel, 0, -1},
      {T::Tag, "u_turnTrigger", panel, 0, -1},
      {T::Tag, "left_turn_anytime", panel, 0, -1},
      {T::Tag, "onlyrightturn", panel, 0, -1},
      {T::Tag, "onlyleftturn", panel, 0, -1},
      {T::Tag, "dontpass", panel, 0, 0.05f},
      {T::Tag, "no_left_turn", panel, 0, -1},
      {T::Tag, "no right turn", panel, 0, -1},
      {T::Tag, "no entry", demo, 1, -1},
      {T::Tag, "pass", panel, 0, 0.05f},
      {T::Tag, "speedlimit", panel, 0, -1},
      {T::Tag, "School_zone", panel, 0, -1},
      {T::Tag, "construction_zone", panel, 0, -1},
      {T::Tag, "guidearrow", nullptr, 1, -1},
      {T::Tag, "pedestiran", pedestrianDemo, 1, -1},
      {T::Tag, "brake", brakeStep, 1.2f, 0.3f},
      {T::Tag, "rewind", rewindStep, 1.2f, 0.2f},
  };
  return table;
}

void Followtrafficrules::onTriggerEnter(engine::Collider& other) {
  engine::GameObject& o = other.gameObject();
  for (const Row& row : rows()) {
    const bool match = row.test == Row::Test::Tag ? o.compareTag(row.value) : o.name() == row.value;
    if (!match) continue;
    // Runs before the removal because the guide actions read the trigger's tag.
    if (row.action) row.action(*this, other);
    engine().destroy(&o, row.destroyAfter);
    // A row with -1 keeps the current scale; if several matching rows set one, the last in table
    // order wins.
    if (row.timeScale >= 0) engine().time().setTimeScale(row.timeScale);
  }
}

void Followtrafficrules::onTriggerExit(engine::Collider& other) {
  engine::GameObject& o = other.gameObject();
  // Any other trigger returns here, so leaving a "brake" trigger does not undo its 0.3.
  if (!o.compareTag("do not over take turning")) return;
  engine().time().setTimeScale(1);
  engine().destroy(&o);
}

}  // namespace game
