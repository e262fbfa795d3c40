// Start-up and the menu on the shipped content: scene 0 opens scene 1 after
// its loader's delay, the advertising manager made in scene 0 stays the one
// instance through later loads, and the level buttons of scene 1 are wired
// as the level selection expects; headless sessions tap them.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/Session.h"
#include "tests/app/SessionFixture.h"
#include "engine/Content.h"
#include "engine/Platform.h"
#include "engine/audio/AudioClip.h"
#include "engine/core/Engine.h"
#include "engine/prefs/Prefs.h"
#include "engine/render/RenderState.h"
#include "engine/core/Registry.h"
#include "engine/scene_io/SceneFile.h"
#include "engine/services/Ads.h"
#include "engine/services/Analytics.h"
#include "engine/services/Localization.h"
#include "engine/services/Settings.h"
#include "engine/ui/Widgets.h"
#include "game/GameTypes.h"
#include "game/driving/gamemanger.h"
#include "game/frontend/AdsCallerManager.h"
#include "game/frontend/Levelselection.h"
#include "game/frontend/unlockmodes.h"
#include "game/parking/gamemangerparking.h"
#include "game/Statics.h"

namespace fs = std::filesystem;

namespace {

using namespace engine;
using game::AdsCallerManager;
using game::Levelselection;

// Root of the shipped content. The fixture below reads it in place, while the broken-file test
// changes only a copy of it.
const std::string kContent = std::string(DS_SOURCE_DIR) + "/content";

// ---------------------------------------------------------------------------
// Headless sessions

class Startup : public SessionTest {
 protected:
  // Where a printed line containing `text` starts in the output, or npos.
  size_t at(const std::string& text) const { return out.str().find(text); }
};

TEST_F(Startup, AFirstLaunchGoesFromSceneZeroToTheMenuAfterTheLoadersDelay) {
  // The print comes at about 1.9 s, just before the menu's load at 2.017, and the last wait
  // carries the run past that load.
  ASSERT_EQ(run("wait 1.9\nprint PServicesDB\nwait 0.5\n"), 0) << out.str();
  const std::string s = out.str();
  EXPECT_NE(at("create data folder: " + options.dataDir), std::string::npos) << s;
  EXPECT_NE(at("[   0.000] scene loaded: 0 loading"), std::string::npos) << s;
  EXPECT_NE(at(" ********LaunchOtherApp "), std::string::npos) << "the app-store check runs in scene 0\n" << s;
  EXPECT_NE(at("Analytics: starting the analytics service"), std::string::npos) << s;
  // A missing PServicesDB line fails here too, because npos is the largest size_t and so cannot be
  // less than the menu's position.
  EXPECT_LT(at("PServicesDB = 0"), at("scene loaded: 1 menu")) << "written on scene 0's first frame\n" << s;
  EXPECT_NE(at("[   2.017] scene loaded: 1 menu"), std::string::npos) << "2 s after scene 0's first frame\n" << s;
  // The first and the last match are at the same place only if there is a single one. Two misses
  // would also be equal, so the check above is what proves the line is there.
  EXPECT_EQ(at("scene loaded: 1 menu"), s.rfind("scene loaded: 1 menu")) << "the menu loads once\n" << s;
  EXPECT_NE(at("session ended in scene 1"), std::string::npos) << s;
}

TEST_F(Startup, ABrokenContentFileStopsTheStartNamingItsPlace) {
  // A copy of the content with one file broken at a time.
  const struct {
    const char* file;
    const char* text;
    const char* error;  // after "error: <content>/"
  } cases[] = {
      {"texts/English.json", "{\"level0\": \"Start\",\n \"level0\": \"Again\"}",
       "texts/English.json: line 2, column 2: key \"level0\" appears twice"},
      {"audio/clips.json", "{\"clips\": {\"horn\": 1,}}", "audio/clips.json: line 1, column 22: expected a key in double quotes"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const fs::path content = dir / "content";
    // Each case starts from a fresh copy. Otherwise the file broken by the case before would
    // remain, and the copy would fail on files that already exist.
    fs::remove_all(content);
    fs::copy(kContent, content, fs::copy_options::recursive);
    // The temporary stream closes at the end of this statement, so the broken text is on disk
    // before the session reads it.
    std::ofstream(content / c.file) << c.text;
    options.contentDir = content.string();
    EXPECT_EQ(run("wait 1\n"), 1) << out.str();
    EXPECT_NE(at("error: " + (content / c.error).string()), std::string::npos) << out.str();
    EXPECT_EQ(at("scene loaded"), std::string::npos) << out.str();
  }
}

TEST_F(Startup, AScriptTapsALessonButtonOfTheMenu) {
  // The progress is set before the menu loads at about 2 s. With level 7, lessons up to 7 are open
  // and lesson 8 is the first locked one, so the script taps one button on each side of the limit.
  ASSERT_EQ(run("set int level 7\n"
                "wait 2.5\n"
                "tap Canvas/Menu/Buttons/Play\n"
                "tap Canvas/Modes/Lessons\n"
                "tap Canvas/Garage/Select/ForLessons\n"
                "tap Canvas/LevelSelection/Lessons/Lesson8\n"
                "tap Canvas/LevelSelection/Lessons/Lesson7\n"
                "wait 1\n"),
            0)
      << out.str();
  const std::string s = out.str();
  EXPECT_NE(at("hidden: Canvas/LevelSelection/Lessons/Lesson7/Lock"), std::string::npos) << s;
  EXPECT_EQ(at("hidden: Canvas/LevelSelection/Lessons/Lesson8/Lock"), std::string::npos) << s;
  EXPECT_NE(at("tap Canvas/LevelSelection/Lessons/Lesson8: not clickable"), std::string::npos) << s;
  // The newline ends the match at the path. A refused tap goes on with ": not clickable", as
  // lesson 8's does, and so is not taken for this one.
  const size_t tap = at("tap Canvas/LevelSelection/Lessons/Lesson7\n");
  const size_t panel = at("shown: Canvas/LoadingScreen");
  const size_t loaded = at("scene loaded: 3 ");
  // The three positions are checked first, since a missing later line would give npos and let the
  // order checks below pass.
  ASSERT_NE(tap, std::string::npos) << s;
  ASSERT_NE(panel, std::string::npos) << s;
  ASSERT_NE(loaded, std::string::npos) << s;
  EXPECT_LT(tap, panel);
  EXPECT_LT(panel, loaded);
  EXPECT_NE(at("Analytics: driving_level_start_7"), std::string::npos) << "lesson 7 starts in scene 3\n" << s;
  EXPECT_NE(at("session ended in scene 3"), std::string::npos) << s;
}

// ---------------------------------------------------------------------------
// In process, on the shipped content

class ShippedContent : public ::testing::Test {
 protected:
  void SetUp() override {
    // Statics outlive the engine of one test, so values such as lernova or parkingmode would
    // otherwise reach the next test in the same process.
    game::resetStatics();
    game::resetStatics("Levelselection");
    e = std::make_unique<Engine>();
    Localization::setContentDir(kContent + "/texts");
    AudioLibrary::loadCatalogue(kContent + "/audio/clips.json");
    installPlatform(*e, Settings::fromFile(kContent + "/settings/device.json"));
    Settings ads = Settings::fromFile(kContent + "/settings/ads.json");
    ads.applyOverrides({"standIn.latency=1", "standIn.latencyUnit=frames"});
    ads_ = &AdServiceStandIn::install(*e, ads);
    Settings quiet;
    quiet.applyOverride("analytics.writeFile=false");
    AnalyticsStandIn::install(*e, quiet);
    game::registerGameTypes(e->registry());
    registerContent(*e, kContent);
    // Stand-ins for the parking scenes where the content has none yet.
    for (int s : {7, 8})
      if (!e->hasScene(s)) e->registerScene({s, "parking" + std::to_string(s), [](Engine& en) { en.createObject("level"); }});
  }
  void TearDown() override {
    // The engine goes first, so anything its objects write to the statics while being destroyed is
    // cleared as well.
    e.reset();
    game::resetStatics();
    game::resetStatics("Levelselection");
  }

  // From scene 0 into the menu, as at launch.
  void toMenu() {
    e->loadSceneNow(0);
    // Slightly longer than the loader's delay of 2 s, which counts from scene 0's first frame.
    e->runSeconds(2.1);
    ASSERT_EQ(e->activeSceneBuildIndex(), 1);
    // Fetched anew on each call, because a test may come here more than once and each load of
    // scene 1 brings its own menu.
    menu = Levelselection::Instance();
    ASSERT_NE(menu, nullptr);
  }
  // Shows a level list, as choosing a car for its mode does.
  static void showList(const std::vector<Handle<Button>>& list) { list.at(1)->gameObject().parent()->setActive(true); }
  // Stops at the first frame that ends in the wanted scene and runs none if it is already active.
  // Running out of frames is not reported here, so callers check the scene afterwards.
  void runUntilScene(int scene, int maxFrames = 10) {
    for (int i = 0; i < maxFrames && e->activeSceneBuildIndex() != scene; ++i) e->frame();
  }

  std::unique_ptr<Engine> e;
  // Neither this pointer nor menu owns its object. Both are of use only while e lives, and menu
  // only until its scene is left.
  AdServiceStandIn* ads_ = nullptr;
  Levelselection* menu = nullptr;
};

TEST_F(ShippedContent, TheAdvertisingManagerSurvivesLaterLoadsAsTheOneInstance) {
  toMenu();
  AdsCallerManager* first = AdsCallerManager::_instance.get();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(menu->AdCallerScriptComboObj.get(), first) << "the menu found the persistent manager";
  auto managers = [&] { return e->findObjectsOfType<AdsCallerManager>(); };

  game::gamemanger::lernova = true;
  showList(menu->array);
  ASSERT_TRUE(menu->array[0]->click());
  runUntilScene(2);
  ASSERT_EQ(e->activeSceneBuildIndex(), 2);
  // Comparing whole vectors checks the count and the identity together: a second manager fails it,
  // and so does a single new one in place of the first.
  EXPECT_EQ(managers(), std::vector<AdsCallerManager*>{first});

  // Back to the first scene (as a menu button of a level may do): its copy
  // of the manager removes itself, and its loader opens the menu again.
  e->loadSceneNow(0);
  e->runSeconds(2.1);
  ASSERT_EQ(e->activeSceneBuildIndex(), 1);
  EXPECT_EQ(managers(), std::vector<AdsCallerManager*>{first});
  EXPECT_EQ(AdsCallerManager::Instance(), first);
  EXPECT_EQ(ads_->initializeCount(), 1) << "the copy did not start the service again";
  // Asks for the current instance, since menu still points to the one from before scene 1 was
  // left.
  EXPECT_EQ(Levelselection::Instance()->AdCallerScriptComboObj.get(), first);
}

TEST_F(ShippedContent, TheMenusLevelButtonsAreWiredByTheirLevelNumber) {
  toMenu();
  // The registry's entry for the method. The buttons are compared with it by address below, so
  // they must hold this same entry.
  const MethodInfo* selected = e->registry().find("Levelselection")->method(&Levelselection::levelselected);
  struct List {
    const char* name;
    const std::vector<Handle<Button>>* buttons;
    size_t size;
    // The highest index open with no progress stored: 0 opens only the first lesson, 1 opens
    // elements 0 and 1.
    int sceneOpenUpTo;
    bool placeholderZero;  // element 0 has no level
  };
  // An element's index is its level number. The lessons therefore run from 0 to 29, and the
  // classic list needs 41 elements for levels 1 to 40.
  const List lists[] = {{"lessons", &menu->array, 30, 0, false},
                        {"classic", &menu->parkinglevels, 41, 1, true},
                        {"one-tap", &menu->parkinglevels_steering, 21, 1, false}};
  for (const List& l : lists) {
    SCOPED_TRACE(l.name);
    ASSERT_EQ(l.buttons->size(), l.size);
    for (size_t k = 0; k < l.size; ++k) {
      SCOPED_TRACE(k);
      Button& b = (*l.buttons)[k].require();
      ASSERT_GE(b.gameObject().childCount(), 1u);
      // The lock has to be the button's first child, as it is looked up by position and only then
      // checked by name.
      GameObject* lock = b.gameObject().child(0);
      EXPECT_EQ(lock->name(), "Lock");
      const bool open = static_cast<int>(k) <= l.sceneOpenUpTo;
      EXPECT_EQ(b.interactable(), open);
      EXPECT_EQ(lock->activeSelf(), !open);
      if (k == 0 && l.placeholderZero) {
        // The placeholder has passed the open checks above, since 0 <= 1, but it has no listener
        // to compare, so the loop moves on.
        EXPECT_TRUE(b.onClick().empty());
        EXPECT_FALSE(b.gameObject().activeSelf()) << "a placeholder is not shown";
        continue;
      }
      // Exactly one listener: a second would make one tap select twice.
      ASSERT_EQ(b.onClick().size(), 1u);
      EXPECT_EQ(b.onClick()[0].method, selected);
      EXPECT_EQ(b.onClick()[0].target.get(), menu);
      EXPECT_EQ(b.onClick()[0].arg.number, static_cast<double>(k));
    }
  }
  EXPECT_NE(menu->loadingscreen.get(), nullptr);
  EXPECT_FALSE(menu->loadingscreen->activeSelf());
  EXPECT_FALSE(menu->unlockalllevels);
  EXPECT_FALSE(e->log().contains("Levelselection on")) << "no list entry was reported";
}

TEST_F(ShippedContent, ParkingButtonsLoadTheParkingScenes) {
  struct Case {
    bool classic;
    const char* counter;
    int done;
    int level;
    int scene;
  };
  // A counter of n opens the levels up to n + 1. With 11 done, level 12 can be tapped and 13 is
  // locked; with 4 done, 5 can be tapped and 6 is locked.
  const Case cases[] = {{true, "parkinglevel", 11, 12, 7}, {false, "parkinglevelonetap", 4, 5, 8}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scene);
    // Both flags are written in each case, so the mode of the case before does not stay on.
    game::gamemangerparking::parkingmode = c.classic;
    game::gamemangerparking::parkingmodenew = !c.classic;
    // Stored before the menu loads, so that its buttons are set up from this progress.
    e->prefs().setInt(c.counter, c.done);
    toMenu();
    const auto& list = c.classic ? menu->parkinglevels : menu->parkinglevels_steering;
    EXPECT_FALSE(list[c.level + 1]->interactable()) << "the next level is still locked";
    showList(list);
    ASSERT_TRUE(list[c.level]->click());
    runUntilScene(c.scene);
    EXPECT_EQ(e->activeSceneBuildIndex(), c.scene);
    EXPECT_EQ(Levelselection::levelnum, c.level);
  }
}

TEST_F(ShippedContent, TheMenusModeButtonsOpenByProgress) {
  e->prefs().setInt("level", 4);
  // One short of the 19 at which the free mode opens, so the last step of the test crosses the
  // limit by a single level.
  e->prefs().setInt("parkinglevelonetap", 18);
  toMenu();
  e->findByPath("Canvas/Modes")->setActive(true);  // as the menu's play button opens it
  e->frame();
  auto* modes = e->findObjectOfType<game::unlockmodes>();
  ASSERT_NE(modes, nullptr);
  EXPECT_TRUE(modes->parkingmode->interactable());
  EXPECT_TRUE(modes->newparkingmode->interactable());
  EXPECT_FALSE(modes->freemode->interactable());
  e->prefs().setInt("parkinglevelonetap", 19);
  e->frame();
  // One frame is enough and the menu is not reloaded: the open panel follows the stored progress
  // as it changes.
  EXPECT_TRUE(modes->freemode->interactable());
}

}  // namespace
