// The two parking managers that no mode reaches, each on its own fixture
// scene: the older classic manager and the rooftop manager.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "engine/prefs/Prefs.h"
#include "engine/scene_io/SceneFile.h"
#include "engine/services/Analytics.h"
#include "engine/ui/Widgets.h"
#include "game/frontend/Levelselection.h"
#include "game/parking/Gamemanager_rooftop.h"
#include "game/parking/gamemangerparkingsteering.h"
#include "tests/game/GameWorld.h"

using namespace engine;
using game::Gamemanager_rooftop;
using game::gamemangerparkingsteering;
using game::Levelselection;

namespace {

// Reads the whole fixture through a string stream. A file that can't be opened gives an empty
// string and no error here, so a wrong name first shows up when load() searches or parses the
// text.
std::string fixtureText(const std::string& name) {
  std::ifstream f(std::string(DS_SOURCE_DIR) + "/tests/fixtures/scenes/" + name);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

// Tests that loop over cases call TearDown() and SetUp() again by hand. SetUp() therefore fetches
// a new analytics pointer each time, and events from one case don't count in the next.
class OlderManagers : public GameWorld {
 protected:
  void SetUp() override {
    GameWorld::SetUp();
    Settings quiet;
    quiet.applyOverride("analytics.writeFile=false");
    analytics = &AnalyticsStandIn::install(*e, quiet);
  }
  // Registers the fixture as scene 7 with `fields` added to the named
  // component (for the editor switches), loads it and runs a frame.
  void load(const std::string& file, const std::string& type, const std::string& fields = "") {
    std::string text = fixtureText(file);
    if (!fields.empty()) {
      // The search needs this exact spacing and takes the first match only. With "manual": true as
      // the field, the text becomes "type": "Gamemanager_rooftop", "manual": true. A type that
      // isn't in the file makes find() return npos, and replace() then throws.
      const std::string at = "\"type\": \"" + type + "\"";
      text.replace(text.find(at), at.size(), at + ", " + fields);
    }
    const SceneFile scene = SceneFile::parseText(text, file);
    // The builder keeps its own copy of the parsed scene, because it can run again after load()
    // has returned, as when the rooftop restart button reloads scene 7.
    e->registerScene({7, scene.name(), [scene](Engine& en) { scene.build(en); }});
    e->loadSceneNow(7);
    e->frame();
  }
  // Dereferences the search result unchecked, so load() has to come first.
  gamemangerparkingsteering& older() { return *e->findObjectOfType<gamemangerparkingsteering>(); }
  GameObject* object(const std::string& name) { return e->findByPath(name); }
  Prefs& prefs() { return e->prefs(); }
  // Compares the whole event name, level number included: "parking_level_next_5" does not match
  // "parking_level_next_25".
  bool sent(const std::string& ev) const {
    for (const auto& s : analytics->events())
      if (s == ev) return true;
    return false;
  }
  AnalyticsStandIn* analytics = nullptr;
};

TEST_F(OlderManagers, TheOlderManagerSetsNothingUpWithoutItsSwitch) {
  prefs().setInt("whichcar", 1);
  // A non-zero score is stored first so that the 0 read after loading proves a reset and not just
  // an unset key.
  prefs().setInt("TotalScore", 70);
  load("parking_older.json", "gamemangerparkingsteering");
  EXPECT_EQ(prefs().getInt("TotalScore"), 0);
  EXPECT_EQ(prefs().getInt("tutorial"), 2);
  EXPECT_TRUE(object("Car1")->activeSelf());
  EXPECT_EQ(object("Car1")->transform().position(), Vec3(5, 0, 4)) << "where the scene put it";
  EXPECT_FALSE(object("Root1")->activeSelf());
  EXPECT_TRUE(object("choose_driving_side")->activeSelf()) << "until the side was confirmed";
  EXPECT_TRUE(analytics->events().empty());
}

TEST_F(OlderManagers, TheOlderManagersSwitchPlaysAClassicRow) {
  // The static level is set before the load because the manager does its set-up while the scene
  // starts.
  Levelselection::levelnum = 1;
  load("parking_older.json", "gamemangerparkingsteering", "\"manullevel\": true, \"levecounter\": 1, \"parking\": true");
  EXPECT_TRUE(object("Root1")->activeSelf());
  EXPECT_TRUE(sent("parking_level_start_1"));
  EXPECT_TRUE(gamemangerparkingsteering::parkingmodeontap);
}

TEST_F(OlderManagers, TheOlderManagersNextLevelSteps) {
  struct Case {
    bool flag;
    int level;
    const char* key;
    int next;
  };
  // The last row is the counterpart of the second: the same level 5 and the same key, but with the
  // flag off, so the level stays at 5. The first row moves from 0 to 1 on the key numbered 2, so
  // the key's number is not always the next level.
  for (const Case c : {Case{false, 0, "levelpm2", 1}, Case{true, 5, "levelpm6", 6}, Case{true, 25, "levelp26", 26},
                       Case{false, 5, "levelpm6", 5}}) {
    TearDown();
    SetUp();
    gamemangerparkingsteering::parkingmodeontap = c.flag;
    Levelselection::levelnum = c.level;
    prefs().setInt(c.key, 1);
    load("parking_older.json", "gamemangerparkingsteering");
    // The scene is loaded without the switch fields, so the manager's own level is filled in by
    // hand before the button is pressed.
    older().levelnum = c.level;
    older().setfunc("menu");
    EXPECT_EQ(Levelselection::levelnum, c.next) << c.key;
    // The event carries the level being left: going from 5 to 6 sends parking_level_next_5.
    if (c.next != c.level) {
      EXPECT_TRUE(sent("parking_level_next_" + std::to_string(c.level)));
    }
  }
}

TEST_F(OlderManagers, TheOlderManagerPaysAWinOnce) {
  load("parking_older.json", "gamemangerparkingsteering");
  // The score is written after the load, since loading sets TotalScore to 0.
  prefs().setInt("TotalScore", 20);
  older().levelcomplete = true;
  e->frame();
  EXPECT_EQ(prefs().getInt("LvlCompleteAdCallDB"), 1);
  e->runSeconds(0.3);
  // Raises the flag a second time once the first win has been handled. Money must stay at 520,
  // which is the score of 20 plus 500; a second payment would push it higher.
  older().levelcomplete = true;
  e->runSeconds(0.3);
  EXPECT_EQ(prefs().getInt("Money"), 520);
  EXPECT_EQ(object("Tutorialcomplete/c2/Reward")->getComponent<Text>()->text(), "Reward=520");
}

TEST_F(OlderManagers, TheRooftopManagerPlacesItsLevel) {
  struct Case {
    std::string fields;
    int level;
    const char* root;
    Vec3 at;
    float heading;
  };
  // Without extra fields the manager plays level 0. Level 16 lies past the last roof, so its row
  // has no root to check and expects the car at (0, 0, -50) with heading 0, while levelnumber
  // still reads 16.
  const Case cases[] = {
      {"", 0, "Roof0", Vec3(0, 20, 0), 90},
      {"\"manual\": true, \"leveltoplay\": 15", 15, "Roof15", Vec3(15, 20, 0), 45},
      {"\"manual\": true, \"leveltoplay\": 14", 14, "Roof14", Vec3(14, 20, 0), 270},
      {"\"manual\": true, \"leveltoplay\": 16", 16, nullptr, Vec3(0, 0, -50), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.level);
    TearDown();
    SetUp();
    load("rooftop.json", "Gamemanager_rooftop", c.fields);
    GameObject* car = object("Car");
    EXPECT_EQ(car->transform().position(), c.at);
    EXPECT_NEAR(normalizeAngle(car->transform().eulerAngles().y), c.heading, 1e-3);
    if (c.root) {
      EXPECT_TRUE(object(c.root)->activeSelf());
    }
    EXPECT_EQ(Gamemanager_rooftop::instance->levelnumber, c.level);
  }
}

TEST_F(OlderManagers, TheRooftopButtons) {
  load("rooftop.json", "Gamemanager_rooftop");
  Gamemanager_rooftop& m = *Gamemanager_rooftop::instance;
  m.setfunc("pause");
  EXPECT_EQ(e->time().timeScale(), 0);
  m.setfunc("menu");
  EXPECT_EQ(e->time().timeScale(), 1);
  // A frame has to pass before the scene index is read, or a scene change asked for by the button
  // could go unnoticed.
  e->frame();
  EXPECT_EQ(e->activeSceneBuildIndex(), 7) << "no unlock key: the level stays";
  m.setfunc("pause");
  m.setfunc("rest");
  e->frame();
  EXPECT_EQ(e->time().timeScale(), 1);
  EXPECT_NE(Gamemanager_rooftop::instance.get(), &m) << "the scene was reloaded";
  // The key names the level after the one passed in, so 3 gives levelrooftop4. Level 15 has no
  // level after it and gives an empty key.
  EXPECT_EQ(Gamemanager_rooftop::unlockKey(3), "levelrooftop4");
  EXPECT_EQ(Gamemanager_rooftop::unlockKey(15), "");
}

}  // namespace
