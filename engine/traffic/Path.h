#pragma once
// A path: a list of world points joined by straight pieces. Road users move
// along it by distance travelled ("arc length"), so a speed in metres per
// second is the same on every piece.

#include <vector>

#include "engine/core/Math.h"

namespace engine {

class PathTrack {
 public:
  // Works the pieces out again; call when the points change.
  void set(const std::vector<Vec3>& points, bool loop);
  bool empty() const { return points_.size() < 2; }
  float length() const { return cumulative_.empty() ? 0.0f : cumulative_.back(); }
  bool loop() const { return loop_; }
  // The point `s` metres along. A looped path wraps; an open one holds its ends.
  Vec3 at(float s) const;
  // The distance along the path `s` comes to: wrapped on a loop, clamped otherwise.
  float wrap(float s) const;
  // The nearest distance along the path to `p` (for placing a road user).
  float nearest(const Vec3& p) const;
  // Whether this track was made from these points.
  bool matches(const std::vector<Vec3>& points, bool loop) const { return loop == loop_ && points == source_; }

 private:
  std::vector<Vec3> source_;
  std::vector<Vec3> points_;  // the source, with the first point again at the end on a loop
  std::vector<float> cumulative_;
  bool loop_ = false;
};

}  // namespace engine
