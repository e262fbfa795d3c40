#include "engine/traffic/WaypointFollower.h"

#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"

namespace engine {

void WaypointFollower::fixedUpdate() {
  finished = false;
  if (activePath.empty()) return;
  const int n = static_cast<int>(activePath.size());
  if (index < 0) index = 0;
  if (index >= n) index = n - 1;
  Transform& t = transform();
  Vec3 p = t.position();
  float budget = std::max(0.0f, movementSpeed) * engine().time().fixedDeltaTime();
  Vec3 heading(0.0f);
  // At most one pass over the list per step, so a path of coincident points cannot spin here.
  for (int visited = 0; budget > 0 && visited <= n; ++visited) {
    const Vec3 target = activePath[static_cast<size_t>(index)];
    const Vec3 to = target - p;
    const float d = glm::length(to);
    if (d > budget + 1e-4f) {  // within a tenth of a millimetre counts as there
      heading = to / d;
      p += heading * budget;
      walked += budget;
      budget = 0;
      break;
    }
    if (d > 0) heading = to / d;
    p = target;
    walked += d;
    budget = std::max(0.0f, budget - d);
    if (index + 1 < n) {
      ++index;
    } else if (loop) {
      index = 0;
    } else {
      finished = true;
      break;
    }
  }
  t.setPosition(p);
  if (faceMovement && (heading.x != 0 || heading.z != 0))
    t.setRotation(lookRotation(glm::normalize(Vec3(heading.x, 0, heading.z))));
}

void WaypointFollower::switchPath() { std::swap(activePath, alternativePath); }

}  // namespace engine
