#pragma once
// WaypointFollower: walks or rides its object along a list of world points.
//
// Each fixed step while enabled it moves `movementSpeed` x the step toward
// `activePath[index]`, and on reaching a point goes on to the next one in the
// same step. After the last point it starts again from the first when `loop`
// is set, and otherwise stays there (`finished`). The list is read every step:
// code may replace it at any time (a walker taking its other way), and the
// index, speed and enabled flag stay as they were; an index beyond the new
// list is taken as its last point. Flat paths keep the object's own height
// only if the points say so: the points are where the object's origin goes.
// With `faceMovement` the object turns to face where it goes (about the
// vertical only). `walked` adds up the distance moved, for figures that swing
// their legs or turn their pedals by it.

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {

class WaypointFollower : public Component {
 public:
  std::vector<Vec3> activePath;
  std::vector<Vec3> alternativePath;  // a second way the game may switch to
  float movementSpeed = 1.4f;         // metres per second
  bool loop = false;
  bool faceMovement = true;
  int index = 0;                      // the point being walked to
  bool finished = false;              // an open path's last point was reached
  float walked = 0;                   // metres moved so far

  void fixedUpdate() override;
  // Swaps the active and the alternative list (the index stays).
  void switchPath();
};

}  // namespace engine
