/*
 * Holds the expected parking level data and turns it into the rows a parking manager reads. Small
 * functions give the heading, objective key, objective text and sky for a level number, and the
 * two table builders combine them, one row per level. Classic levels run from 1 to 40 and one-tap
 * levels from 0 to 20.
 */
#pragma once
// The parking levels as the game's design gives them, to check the level
// table against: classic headings, objective keys and texts; one-tap sky
// boxes and spawns.

#include <string>
#include <vector>

#include "game/parking/ParkingManagerBase.h"

namespace parkingdesign {

// Level n sits at index n - 1: level 8 is entry 7, -38.52 degrees.
inline const std::vector<float>& classicHeadings() {  // levels 1..40
  static const std::vector<float> h{90,  90,  0,   180, 90,  0,  0,      -38.52f, 90,  191.9f, 90,  -90,  -90, 90,
                                    0,   -90, -90, -90, -90, 0,  -90,    65.33f,  180, 90,     0,   180,  0,   -90,
                                    0,   0,   245, -90, 180, -90, -206.4f, 0,      90,  90,     -90, -90};
  return h;
}
inline std::string classicKey(int level) {
  if (level == 1) return "parking1";
  if (level == 2 || level == 4 || level == 5) return "parking2";
  return "parking3";
}
inline std::string classicObjective(int level) {
  if (level == 1) return "Start Engine, Put Seatbelt, follow the direction arrow";
  if (level == 2 || level == 4 || level == 5) return "Two parking spots, follow the direction arrow";
  return "follow the direction arrow";
}
inline const std::string& oneTapObjective() {
  static const std::string s = "Hold Steering to Drive Car\nRelease the Steering to apply brake";
  return s;
}
// The level indexes the array directly with no range check, so it must lie between 0 and 20.
inline std::string oneTapSky(int level) {  // "" keeps the sky
  static const char* kSky[] = {"",           "defaultskybox",  "defaultskybox",  "mountainskybox", "mountainskybox",
                               "defaultskybox", "defaultskybox", "cityskybox",   "cityskybox",     "otherskybox",
                               "otherskybox", "otherskybox",   "cityskybox",     "mountainskybox", "defaultskybox",
                               "defaultskybox", "cityskybox",  "cityskybox",     "mountainskybox", "mountainskybox", ""};
  return kSky[level];
}

inline std::vector<game::ParkingManagerBase::LevelRow> classicTable() {
  std::vector<game::ParkingManagerBase::LevelRow> t;
  for (int n = 1; n <= 40; ++n) {
    const float h = classicHeadings()[static_cast<size_t>(n - 1)];
    // The level number fills the first four columns, and the heading is used twice.
    t.push_back({n, n, n, n, h, h, classicKey(n), classicObjective(n), ""});
  }
  return t;
}
inline std::vector<game::ParkingManagerBase::LevelRow> oneTapTable() {
  std::vector<game::ParkingManagerBase::LevelRow> t;
  // The last row breaks the pattern: level 20 has 20 in the third column and 180 degrees in the
  // fifth, where the others have 1 and 90.
  for (int n = 0; n <= 20; ++n)
    t.push_back({n, n, n == 20 ? 20 : 1, 1, n == 20 ? 180.0f : 90.0f, 90, "parking1", oneTapObjective(), oneTapSky(n)});
  return t;
}

}  // namespace parkingdesign
