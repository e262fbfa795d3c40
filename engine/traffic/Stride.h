#pragma once
// StrideAnimator: a figure that walks or pedals by the distance its path
// follower has moved. Legs swing about their own x axis by `swing` degrees,
// alternately, one full swing per `stride` metres; arms swing against the
// legs; `spinners` (wheels, pedal cranks) turn by the distance over
// `spinRadius`. The limbs' pivots are where their objects stand; their rest
// rotation is none. Standing still, the figure holds its pose.

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"

namespace engine {

class GameObject;
class WaypointFollower;

class StrideAnimator : public Component {
 public:
  Handle<WaypointFollower> follower;  // unset: the one on this object
  std::vector<Handle<GameObject>> legs, arms, spinners;
  float stride = 1.4f;   // metres per full swing
  float swing = 25;      // degrees
  float spinRadius = 0.33f;

  void lateUpdate() override;
};

}  // namespace engine
