#pragma once
// Whole-number arithmetic on stored values. Values read from the preferences
// store may be anything a tampered or old store holds, so sums saturate at
// the int range instead of overflowing.

#include <climits>
#include <string>

#include "engine/prefs/Prefs.h"

namespace game {

inline int addSaturated(int a, long long b) {
  const long long s = static_cast<long long>(a) + b;
  if (s > INT_MAX) return INT_MAX;
  if (s < INT_MIN) return INT_MIN;
  return static_cast<int>(s);
}

// key = key + delta (the key read with default 0).
inline void addToInt(engine::Prefs& prefs, const std::string& key, long long delta) {
  prefs.setInt(key, addSaturated(prefs.getInt(key, 0), delta));
}

}  // namespace game
