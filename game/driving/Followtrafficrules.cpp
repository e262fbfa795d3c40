#include "game/driving/Followtrafficrules.h"

#include "engine/core/Engine.h"
#include "engine/physics/Physics.h"
#include "engine/prefs/Prefs.h"
#include "game/parking/gamemangerparking.h"
#include "game/shared/PrefKeys.h"

namespace game {

namespace {

gamemangerparking* parkingManager(Followtrafficrules& self) {
  return self.engine().findObjectOfType<gamemangerparking>();
}

// The one-tap walkthrough: braking asked for, then the rewind.
void brakeStep(Followtrafficrules& self, engine::Collider&) {
  if (gamemangerparking* m = parkingManager(self)) m->displaybreak("brake");
  self.engine().prefs().setInt(keys::HTD, 2);
}
void rewindStep(Followtrafficrules& self, engine::Collider&) {
  if (gamemangerparking* m = parkingManager(self)) m->displayrewind();
  self.engine().prefs().setInt(keys::HTD, 4);
}

}  // namespace

const std::vector<Followtrafficrules::Row>& Followtrafficrules::rows() {
  using T = Row::Test;
  static const std::vector<Row> table{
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
    if (row.action) row.action(*this, other);
    engine().destroy(&o, row.destroyAfter);
    if (row.timeScale >= 0) engine().time().setTimeScale(row.timeScale);
  }
}

}  // namespace game
