#pragma once
// The trigger dispatcher on the player's car. Every trigger the car enters is
// tested, in the order of the table, against each row's tag (or, for rows
// that say so, its object's name); every matching row acts: its action, then
// the trigger's object removed (at once or after the row's delay, so a trigger
// acts once) and the time scale set where the row names one. Leaving a
// trigger tagged "do not over take turning" sets the time scale to 1 and
// removes it.
//
// The rows are one table (rows() in Followtrafficrules.cpp); a new row is one
// line there. The lesson guide (TutorialScript) and the parking manager are
// looked up by type at the moment of the call, so a row whose guide or
// manager is missing does nothing but its removal and its time scale.

#include <string>
#include <vector>

#include "engine/core/Component.h"

namespace engine {
class Collider;
}

namespace game {

class Followtrafficrules : public engine::Component {
 public:
  struct Row {
    enum class Test { Tag, Name } test;
    const char* value;
    void (*action)(Followtrafficrules& self, engine::Collider& trigger);  // may be null
    float destroyAfter;  // seconds; 0 removes the trigger now
    float timeScale;     // below 0: the time scale is left alone
  };
  static const std::vector<Row>& rows();

  void onTriggerEnter(engine::Collider& other) override;
  void onTriggerExit(engine::Collider& other) override;
};

}  // namespace game
