#pragma once
// The world variant for the traffic side. When it is created and again on its
// first frame: "american_style" 1 shows `american_style` and hides
// `Pakistani_style`; then "pakistani_style" 1 does the reverse (so with both
// keys at 1 the left-hand traffic world wins; with both at 0 nothing
// changes). On its first frame, on lessons 13, 17, 23, 25, 27 and 28, the
// bridge of the chosen side is shown and the other hidden, in the same order.
// ("pakistani" is left-hand traffic, "american" right-hand traffic.)

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"

namespace game {

class scenemanager : public engine::Component {
 public:
  engine::Handle<engine::GameObject> Pakistani_style, american_style;  // the two worlds
  engine::Handle<engine::GameObject> pakbridge, AmericanBridge;        // the two bridges

  void awake() override;
  void start() override;

 private:
  void applyWorld();
};

}  // namespace game
