// The parking levels' table (content/parking/levels.json) against the game's
// design of the levels, the goal zone's heading windows, and the scenes the
// generator writes from it.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/scene_io/SceneFile.h"
#include "game/driving/lastwaypoint.h"
#include "tests/game/ParkingTables.h"

using engine::Value;

namespace {

const Value& table() {
  static const Value v = engine::readDataFile(std::string(DS_SOURCE_DIR) + "/content/parking/levels.json");
  return v;
}
const Value& member(const Value& v, const char* key) {
  const Value* m = v.find(key);
  if (!m) throw std::runtime_error(std::string("no ") + key);
  return *m;
}
std::string text(const Value& v, const char* key, const std::string& otherwise = "") {
  const Value* m = v.find(key);
  return m ? m->asString().str() : otherwise;
}
// The direction (degrees, level frame) of a path's last leg.
float lastLeg(const std::string& path) {
  float d = 0;
  for (const Value& leg : member(member(table(), "paths"), path.c_str()).items()) d += static_cast<float>(leg.items()[0].asNumber());
  return d;
}

TEST(ParkingTable, ClassicLevelsKeepTheirHeadingsKeysAndObjectives) {
  const auto& rows = member(table(), "classic").items();
  ASSERT_EQ(rows.size(), 40u);
  for (int n = 1; n <= 40; ++n) {
    const Value& row = rows[static_cast<size_t>(n - 1)];
    SCOPED_TRACE("classic level " + std::to_string(n));
    EXPECT_EQ(member(row, "level").asNumber(), n);
    EXPECT_FLOAT_EQ(static_cast<float>(member(row, "heading").asNumber()), parkingdesign::classicHeadings()[static_cast<size_t>(n - 1)]);
    EXPECT_EQ(text(row, "key"), parkingdesign::classicKey(n));
    EXPECT_EQ(text(row, "objective"), parkingdesign::classicObjective(n));
  }
}

// The goal zone judges the heading a car enters the bay with: the table's
// windows are the goal zone's, and each bay faces inside its window, so a
// car driving in along the guide path parks facing the right way.
TEST(ParkingTable, BaysFaceInsideTheGoalZonesHeadingWindows) {
  for (const Value& row : member(table(), "classic").items()) {
    const int n = static_cast<int>(member(row, "level").asNumber());
    SCOPED_TRACE("classic level " + std::to_string(n));
    game::lastwaypoint::HeadingWindow w{};
    const bool has = game::lastwaypoint::headingWindow(n, w);
    const Value* tw = row.find("window");
    ASSERT_EQ(tw != nullptr, has);
    if (!has) continue;
    EXPECT_FLOAT_EQ(static_cast<float>(tw->items()[0].asNumber()), w.low);
    EXPECT_FLOAT_EQ(static_cast<float>(tw->items()[1].asNumber()), w.high);
    EXPECT_EQ(tw->items()[2].asBool(), w.hint);
    const float yaw = std::fmod(std::fmod(static_cast<float>(member(row, "heading").asNumber()) + lastLeg(text(row, "path")), 360.0f) + 360.0f, 360.0f);
    EXPECT_GT(yaw, w.low);
    EXPECT_LT(yaw, w.high);
  }
}

TEST(ParkingTable, OneTapLevelsKeepTheirStartsAndSkies) {
  const auto& rows = member(table(), "onetap").items();
  ASSERT_EQ(rows.size(), 21u);
  EXPECT_EQ(text(table(), "oneTapObjective"), parkingdesign::oneTapObjective());
  for (int n = 0; n <= 20; ++n) {
    const Value& row = rows[static_cast<size_t>(n)];
    SCOPED_TRACE("one-tap level " + std::to_string(n));
    EXPECT_EQ(text(row, "sky"), parkingdesign::oneTapSky(n));
    EXPECT_EQ(text(row, "key"), "parking1");
    const auto& spawn = member(row, "spawn").items();
    const auto& heading = member(row, "heading").items();
    EXPECT_EQ(spawn[0].asNumber(), n == 20 ? 20 : 1) << "left-hand traffic";
    EXPECT_EQ(spawn[1].asNumber(), 1) << "right-hand traffic";
    EXPECT_EQ(heading[0].asNumber(), n == 20 ? 180 : 90);
    EXPECT_EQ(heading[1].asNumber(), 90);
  }
  EXPECT_TRUE(rows[0].find("zones")) << "the how-to-drive level has its walkthrough zones";
}

}  // namespace
