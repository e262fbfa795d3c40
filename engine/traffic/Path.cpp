/*
 * Turns a list of points into a table of running distances, then uses it both ways: from a
 * distance to a point, and from a point to the nearest distance. set() must run first, since the
 * other methods read only what it built.
 */
#include "engine/traffic/Path.h"

#include <algorithm>
#include <cmath>

namespace engine {

void PathTrack::set(const std::vector<Vec3>& points, bool loop) {
  source_ = points;
  loop_ = loop;
  points_ = points;
  if (loop && points.size() >= 2) points_.push_back(points.front());
  cumulative_.assign(points_.size(), 0.0f);
  for (size_t i = 1; i < points_.size(); ++i) cumulative_[i] = cumulative_[i - 1] + glm::length(points_[i] - points_[i - 1]);
}

float PathTrack::wrap(float s) const {
  const float len = length();
  if (len <= 0) return 0;
  if (loop_) {
    s = std::fmod(s, len);
    // fmod keeps the sign of `s`: on a 10 m loop, -3 becomes 7.
    return s < 0 ? s + len : s;
  }
  return std::clamp(s, 0.0f, len);
}

Vec3 PathTrack::at(float s) const {
  if (points_.empty()) return Vec3(0.0f);
  if (points_.size() == 1) return points_[0];
  s = wrap(s);
  // The piece holding s: the first point whose distance is beyond it.
  const auto it = std::upper_bound(cumulative_.begin(), cumulative_.end(), s);
  // No entry lies beyond `s` when it equals the full length, as at the end of an open path.
  if (it == cumulative_.end()) return points_.back();
  const size_t i = static_cast<size_t>(it - cumulative_.begin());
  if (i == 0) return points_.front();
  const float piece = cumulative_[i] - cumulative_[i - 1];
  const float f = piece > 0 ? (s - cumulative_[i - 1]) / piece : 0.0f;
  return points_[i - 1] + (points_[i] - points_[i - 1]) * f;
}

float PathTrack::nearest(const Vec3& p) const {
  float best = 0, bestD = INFINITY;
  for (size_t i = 1; i < points_.size(); ++i) {
    const Vec3 a = points_[i - 1], ab = points_[i] - a;
    const float l2 = glm::dot(ab, ab);
    // Clamping keeps the foot of the perpendicular on the piece; a zero-length piece counts as its
    // start point.
    const float f = l2 > 0 ? std::clamp(glm::dot(p - a, ab) / l2, 0.0f, 1.0f) : 0.0f;
    const float d = glm::length(a + ab * f - p);
    if (d < bestD) {
      bestD = d;
      best = cumulative_[i - 1] + f * std::sqrt(l2);
    }
  }
  return best;
}

}  // namespace engine
