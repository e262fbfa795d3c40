#pragma once
// The parking-plot reveal of the lessons: when the player's car enters its
// trigger, `parkingplot` is shown and `disable` is raised; the lesson manager
// reads `disable` every frame through Instance(), hides its two reveal
// objects (disableobjects 0 and 1) and clears it.

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"

namespace engine {
class Collider;
}

namespace game {

class activeparkingareas : public engine::Component {
 public:
  static engine::Handle<activeparkingareas> instance;
  // The cached reveal while it lives; else the first found by type, cached;
  // else a new empty object with a stand-by reveal (never raised), cached. A
  // lesson scene without a reveal zone so reads it without failing.
  static activeparkingareas& Instance();

  engine::Handle<engine::GameObject> parkingplot;
  bool disable = false;  // the car reached the plot: the manager hides its reveal objects

  void onTriggerEnter(engine::Collider& other) override;
};

}  // namespace game
