// The front end's small scene components: the start-up loaders, the app-store
// check, the resolution table and quality set-up, the mode unlocks, the
// highlight, the per-label language switch and the zoomable scroll view, each
// on a small scene built in code.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/Platform.h"
#include "engine/core/Engine.h"
#include "engine/input/Input.h"
#include "engine/prefs/Prefs.h"
#include "engine/render/RenderState.h"
#include "engine/services/Device.h"
#include "engine/services/Settings.h"
#include "engine/ui/Widgets.h"
#include "game/frontend/FrontendTypes.h"
#include "game/frontend/Lowest_Quality_At_Start.h"
#include "game/frontend/PinchableScrollRect.h"
#include "game/frontend/PlayservicesChecker.h"
#include "game/frontend/TranslatorController.h"
#include "game/frontend/activeshiner.h"
#include "game/frontend/loadmenulevel.h"
#include "game/frontend/loadnewlevel.h"
#include "game/frontend/loadscene.h"
#include "game/frontend/resolutionmanager.h"
#include "game/frontend/unlockmodes.h"
#include "game/Statics.h"

namespace {

using namespace engine;
using namespace game;

// A test describes a small scene in code, hands it to scene(), then steps frames and reads the
// results from widgets, preferences, the log or the device journal. fresh() may be called again
// within a test to start over with other device settings, which replaces the engine and everything
// taken from it.
class Frontend : public ::testing::Test {
 protected:
  void SetUp() override {
    resetStatics();
    fresh();
  }
  void TearDown() override {
    e.reset();
    resetStatics();
  }

  void fresh(const std::vector<std::string>& deviceSettings = {}) {
    // The old engine is destroyed before the new one is made, so two never exist side by side
    // while the device is reached through a global accessor.
    e.reset();
    e = std::make_unique<Engine>();
    registerFrontendTypes(e->registry());
    Settings s;
    // Overrides are "key=value" strings and have to be applied before installPlatform, which sets
    // up the device from these settings.
    s.applyOverrides(deviceSettings);
    installPlatform(*e, s);
    e->registerScene({1, "menu", [](Engine& en) { en.createObject("menu"); }});
    // The frame number is kept with each load, so a test can tell a load in the frame it was due
    // from one a frame later.
    e->onSceneLoaded = [this](int index, const std::string&) { loads.push_back({index, e->time().frameCount()}); };
  }

  // Loads scene 0, built by `build`, now (its creation callbacks run; no frame yet).
  void scene(std::function<void(Engine&)> build) {
    // Building takes place inside loadSceneNow, so builders may capture the test's locals by
    // reference and fill in pointers that are ready to use when scene() returns.
    e->registerScene({0, "first", std::move(build)});
    e->loadSceneNow(0);
    // The load of scene 0 itself has just been recorded. Clearing it leaves the list to what the
    // components under test load.
    loads.clear();
  }
  template <class T>
  T* one(Engine& en, const char* name = "Object") {
    return en.createObject(name)->addComponent<T>();
  }

  // Looked up at each call, because fresh() replaces the device along with the engine.
  Device& device() { return Device::current(); }
  Input& input() { return *e->subsystem<Input>(); }
  std::vector<std::string> journal() {
    std::vector<std::string> out;
    for (const auto& ev : device().journal()) out.push_back(ev.text());
    return out;
  }

  struct Load {
    int scene;
    std::int64_t frame;
  };
  std::unique_ptr<Engine> e;
  std::vector<Load> loads;
};

// ---------------------------------------------------------------------------
// Loaders

TEST_F(Frontend, LoadnewlevelLoadsTheMenuAtOnceTwoSecondsAfterItsFirstFrame) {
  scene([&](Engine& en) { one<loadnewlevel>(en, "Loader"); });
  // The wait begins in frame 1, and two seconds are 120 more frames at 60 per second, so it ends
  // in frame 121.
  e->runFrames(120);
  EXPECT_TRUE(loads.empty()) << "2 s after the first frame has not passed";
  e->frame();
  ASSERT_EQ(loads.size(), 1u);
  EXPECT_EQ(loads[0].scene, 1);
  EXPECT_EQ(loads[0].frame, 121) << "due in frame 121 and loaded in the same frame, not one later";
}

TEST_F(Frontend, LoadnewlevelCountsGameTime) {
  scene([&](Engine& en) { one<loadnewlevel>(en, "Loader"); });
  e->time().setTimeScale(0.5f);
  // At half speed two seconds of game time take four real ones, about 240 frames. 200 frames must
  // be too few and 250 enough.
  e->runFrames(200);
  EXPECT_TRUE(loads.empty());
  e->runFrames(50);
  ASSERT_EQ(loads.size(), 1u);
}

TEST_F(Frontend, LoadmenulevelShowsTheBusyIndicatorWaitsASecondAndLoadsAsynchronously) {
  scene([&](Engine& en) { one<loadmenulevel>(en, "Loader"); });
  EXPECT_EQ(journal(), (std::vector<std::string>{"busy indicator style: small", "busy indicator: start"}))
      << "at creation";
  EXPECT_EQ(device().busyIndicatorStyle(), BusyIndicatorStyle::Small);
  // A paused game would never get there: the first frame sets the time scale back to 1.
  e->time().setTimeScale(0);
  // The scale was set to 0 after the component was created, so it is the first frame, not
  // creation, that has to put it back. Without that the one-second wait would never end.
  e->frame();
  EXPECT_EQ(e->time().timeScale(), 1.0f);
  EXPECT_EQ(journal().back(), "busy indicator: start");
  EXPECT_TRUE(device().busyIndicatorShown());

  auto* loader = e->findObjectOfType<loadmenulevel>();
  // The wait starts in the first frame and lasts 60 more. After 59 the load must not have been
  // asked for, and the next frame asks for it.
  e->runFrames(59);
  EXPECT_EQ(loader->async(), nullptr) << "1 s of game time first";
  e->frame();
  ASSERT_NE(loader->async(), nullptr);
  EXPECT_FALSE(loader->async()->isDone);
  // The menu replaces scene 0 and the loader with it, so the operation is held here. The loader
  // pointer must not be used after the next frames.
  const auto async = loader->async();
  e->runFrames(3);
  ASSERT_EQ(loads.size(), 1u);
  EXPECT_EQ(loads[0].scene, 1);
  EXPECT_TRUE(async->isDone);
}

TEST_F(Frontend, LoadmenulevelStopsWaitingOnAFailedLoad) {
  // The engine is built by hand because fresh() would register the menu, and this test needs build
  // index 1 to lead nowhere.
  e.reset();
  e = std::make_unique<Engine>();
  registerFrontendTypes(e->registry());
  installPlatform(*e, Settings());  // no menu scene registered
  e->registerScene({0, "first", [](Engine& en) { en.createObject("Loader")->addComponent<loadmenulevel>(); }});
  e->loadSceneNow(0);
  // 70 frames go well past the one-second wait, so the load has been tried. Scene 0 stays, which
  // is why the loader can still be asked afterwards.
  e->runFrames(70);
  auto* loader = e->findObjectOfType<loadmenulevel>();
  ASSERT_NE(loader->async(), nullptr);
  EXPECT_TRUE(loader->async()->failed);
  EXPECT_TRUE(e->log().contains("no scene with build index 1"));
  EXPECT_EQ(e->activeSceneBuildIndex(), 0);
}

TEST_F(Frontend, LoadsceneAddsTheNamedSceneToTheLoadedOnes) {
  e->registerScene({50, "extra", [](Engine& en) { en.createObject("ExtraRoot"); }});
  scene([&](Engine& en) {
    // The two loaders share a scene to show that the unknown name is reported without keeping the
    // other from adding its own.
    one<loadscene>(en, "Adder")->scenename = "extra";
    one<loadscene>(en, "Broken")->scenename = "nowhere";
  });
  e->frame();
  EXPECT_NE(e->find("ExtraRoot"), nullptr);
  EXPECT_NE(e->find("Adder"), nullptr) << "added, not replaced";
  EXPECT_TRUE(e->log().contains("no scene named 'nowhere'"));
}

// ---------------------------------------------------------------------------
// App-store check

TEST_F(Frontend, PlayservicesCheckerClearsTheAdvertSuppressionWhenTheStoreIsInstalled) {
  // The expected preference follows from installed: 0 when the store was found, otherwise 1 as it
  // was set beforehand.
  struct Case {
    const char* label;
    std::vector<std::string> device;
    const char* bridgeError;  // non-empty: the bridge fails with it
    bool installed;
    std::vector<std::string> log;  // the checker's own lines
  };
  const char* launch = " ********LaunchOtherApp ";
  const std::vector<Case> cases = {
      {"store installed", {}, "", true, {launch}},
      {"store missing", {"storeInstalled=false"}, "", false, {launch}},
      {"bridge fails", {}, "no current activity", false, {launch, "exceptionno current activity"}},
      {"iOS has no bridge", {"platform=iOS"}, "", false, {}},
      {"desktop has no bridge", {"platform=Other"}, "", false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // The checker asks about the store at creation, so each case needs a new platform with its own
    // device settings.
    fresh(c.device);
    // Starting from 1 makes the clearing visible. With the key unset, a 0 read back could just be
    // the default.
    e->prefs().setInt("PServicesDB", 1);  // as stored data might say
    // The failure has to be arranged before the scene is built, since the query happens while the
    // checker is being created.
    if (*c.bridgeError) device().failPackageQueries(c.bridgeError);
    scene([&](Engine& en) { one<PlayservicesChecker>(en, "Checker"); });
    auto* checker = e->findObjectOfType<PlayservicesChecker>();
    EXPECT_EQ(checker->serviceavlbl, c.installed) << "decided at creation";
    EXPECT_EQ(e->prefs().getInt("PServicesDB"), 1) << "written on the first frame, not at creation";
    e->frame();
    EXPECT_EQ(e->prefs().getInt("PServicesDB"), c.installed ? 0 : 1);
    std::vector<std::string> lines;
    // Other parts of the engine may log too, so only the launch line and lines that begin with
    // "exception" are kept. The bridge's message follows that word directly, without a space.
    for (const Log::Line& l : e->log().lines())
      if (l.text == launch || l.text.rfind("exception", 0) == 0) lines.push_back(l.text);
    EXPECT_EQ(lines, c.log);
  }
}

// ---------------------------------------------------------------------------
// Resolution and quality

TEST_F(Frontend, ResolutionmanagerLowersCommonScreensAndKeepsTheOthers) {
  struct Row {
    int width, height;
    int toWidth, toHeight;
    bool changed;
  };
  // Width and height are matched as a pair in this order, so 1080 x 1920 is not 1920 x 1080. For
  // 800 x 480 the size stays the same, yet the row counts as changed because the screen is set to
  // it in full screen.
  const Row table[] = {
      {800, 480, 800, 480, true},      {1280, 720, 1024, 576, true},   {1440, 720, 1024, 576, true},
      {1920, 1080, 1600, 900, true},   {2160, 1080, 1920, 1080, true}, {2560, 1440, 1920, 1080, true},
      {2400, 1080, 2400, 1080, false}, {1080, 1920, 1080, 1920, false}, {1024, 576, 1024, 576, false},
  };
  // The same table must hold for both memory sizes: the amount of memory makes no difference to
  // the result.
  for (int memory : {512, 4096}) {
    for (const Row& r : table) {
      SCOPED_TRACE(std::to_string(r.width) + "x" + std::to_string(r.height) + " with " + std::to_string(memory) +
                   " MB");
      fresh({"memoryMB=" + std::to_string(memory)});
      // Full screen is off to begin with, so finding it on afterwards tells that the component set
      // a resolution, even where the size is the same.
      Screen::setResolution(r.width, r.height, false);
      scene([&](Engine& en) { one<resolutionmanager>(en, "Resolution"); });
      e->frame();
      EXPECT_EQ(Screen::width(), r.toWidth);
      EXPECT_EQ(Screen::height(), r.toHeight);
      EXPECT_EQ(Screen::fullScreen(), r.changed) << "a screen the table does not name is left alone";
      auto* m = e->findObjectOfType<resolutionmanager>();
      // The fields keep the size that was found, not the one that was chosen.
      EXPECT_EQ(m->screenwidth, r.width);
      EXPECT_EQ(m->screenHeight, r.height);
    }
  }
}

TEST_F(Frontend, ResolutionmanagerStartsFromTheDevicesScreen) {
  // No call to Screen::setResolution here: the starting size has to come from the device settings.
  // Lowering it changes the rendering size and leaves the device's own measure at 1440.
  fresh({"screenWidth=1440", "screenHeight=720"});
  scene([&](Engine& en) { one<resolutionmanager>(en, "Resolution"); });
  e->frame();
  EXPECT_EQ(Screen::width(), 1024);
  EXPECT_EQ(Screen::height(), 576);
  EXPECT_EQ(device().screenWidth(), 1440) << "the device's own screen is what the advert gates measure";
}

TEST_F(Frontend, LowestQualityAtStartGivesEachLevelItsDetailLimitAndEndsAtTheLowest) {
  // Starting at 3 makes the final 0 meaningful. No frame is run, so the component has done its
  // work by the time the scene is loaded.
  QualitySettings::setLevel(3);
  scene([&](Engine& en) { one<Lowest_Quality_At_Start>(en, "Quality"); });
  EXPECT_EQ(QualitySettings::level(), 0);
  const int want[] = {2, 1, 0};  // level -> maximum level of detail
  for (int level = 0; level < 3; ++level) {
    // The limits belong to the levels and stay with them, so switching levels after the set-up
    // brings each one back: 2 at level 0, 1 at level 1 and 0 at level 2.
    QualitySettings::setLevel(level);
    EXPECT_EQ(QualitySettings::maximumLodLevel(), want[level]) << "level " << level;
  }
}

// ---------------------------------------------------------------------------
// Mode unlocks and the highlight

TEST_F(Frontend, UnlockmodesOpensTheModesByProgressEveryFrame) {
  Button *classic = nullptr, *oneTap = nullptr, *free = nullptr;
  scene([&](Engine& en) {
    auto* u = one<unlockmodes>(en, "Modes");
    u->parkingmode = classic = en.createObject("Classic")->addComponent<Button>();
    u->newparkingmode = oneTap = en.createObject("OneTap")->addComponent<Button>();
    u->freemode = free = en.createObject("Free")->addComponent<Button>();
  });
  struct Row {
    int lessons, oneTapDone;
    bool parking, freeDriving;
  };
  // The rows sit on the limits. Both parking modes open from lesson level 4 and free driving from
  // 19 one-tap levels, and neither depends on the other, as {0, 19} shows. The last row falls back
  // under both limits, so open modes must close again.
  const Row rows[] = {
      {0, 0, false, false},  {3, 0, false, false},  {4, 0, true, false},   {4, 18, true, false},
      {4, 19, true, true},   {0, 19, false, true},  {30, 20, true, true},  {3, 18, false, false},
  };
  for (const Row& r : rows) {  // one scene: every frame re-evaluates, both ways
    SCOPED_TRACE("level " + std::to_string(r.lessons) + ", one-tap " + std::to_string(r.oneTapDone));
    e->prefs().setInt("level", r.lessons);
    e->prefs().setInt("parkinglevelonetap", r.oneTapDone);
    e->frame();
    EXPECT_EQ(classic->interactable(), r.parking);
    EXPECT_EQ(oneTap->interactable(), r.parking);
    EXPECT_EQ(free->interactable(), r.freeDriving);
  }
  EXPECT_EQ(e->log().errorCount(), 0u);
}

TEST_F(Frontend, UnlockmodesReportsAMissingButtonOnceAndServesTheOthers) {
  Button* free = nullptr;
  scene([&](Engine& en) { one<unlockmodes>(en, "Modes")->freemode = free = en.createObject("Free")->addComponent<Button>(); });
  e->prefs().setInt("parkinglevelonetap", 20);
  // Switched off by hand, so that finding it on shows the component still reached this button with
  // the other two unset.
  free->setInteractable(false);
  e->runFrames(3);
  EXPECT_TRUE(free->interactable());
  // Three frames with two missing buttons could give six errors. Two means one report per button,
  // not one per frame.
  EXPECT_EQ(e->log().errorCount(), 2u);
  EXPECT_TRUE(e->log().contains("parkingmode is not set"));
  EXPECT_TRUE(e->log().contains("newparkingmode is not set"));
}

TEST_F(Frontend, ActiveshinerShowsItsHighlightAfterTenLessonsAndNeverHidesIt) {
  // 10 and 11 lie on either side of the limit: the highlight needs more than ten lessons, so
  // exactly ten leaves it hidden.
  for (int lessons : {10, 11}) {
    SCOPED_TRACE(lessons);
    fresh();
    e->prefs().setInt("level", lessons);
    GameObject* glow = nullptr;
    scene([&](Engine& en) {
      GameObject* o = en.createObject("Shiner");
      // The component is added before its child exists and before the child is hidden. The
      // highlight is nevertheless right without a frame being run, so the check comes after the
      // whole scene is built.
      o->addComponent<activeshiner>();
      glow = en.createObject("Glow", o);
      glow->setActive(false);
    });
    EXPECT_EQ(glow->activeSelf(), lessons > 10);
    e->prefs().setInt("level", 0);
    auto* shiner = e->findObjectOfType<activeshiner>();
    // Disabling and enabling gives the component another chance to look at the progress, now 0. A
    // highlight that is on must stay on, and one that is off must stay off.
    shiner->setEnabled(false);
    shiner->setEnabled(true);
    EXPECT_EQ(glow->activeSelf(), lessons > 10);
  }
}

// ---------------------------------------------------------------------------
// Language switch per label

struct Label {
  TranslatorController* controller = nullptr;
  Text* text = nullptr;  // the first text among the children
  Text* later = nullptr;  // another one after it
};

// Builds one translatable label with six texts. The set callback runs last, so a test can override
// any field, and it still runs before the first frame, in which the translation happens.
Label label(Engine& en, const std::string& name, std::function<void(TranslatorController&)> set = {}) {
  Label l;
  GameObject* o = en.createObject(name);
  l.controller = o->addComponent<TranslatorController>();
  // The first child carries no text, so the controller has to look for the first Text among the
  // children and not simply take the first child.
  en.createObject("Icon", o);
  l.text = en.createObject("Text", o)->addComponent<Text>();
  l.text->setText("untranslated");
  l.later = en.createObject("Other", o)->addComponent<Text>();
  l.later->setText("untouched");
  TranslatorController& c = *l.controller;
  c.Language_EN = "Play";
  c.Language_FI = "Pelaa";
  c.Language_DE = "Spielen";
  c.Language_SE = "Spela";
  c.Language_RU = "Играть";
  c.Language_AR = "العب";
  if (set) set(c);
  return l;
}

TEST_F(Frontend, TranslatorControllerShowsTheSelectedLanguagesText) {
  struct Case {
    std::string selected, fallback;  // SelectedLanguage and DefaultLanguage as the scene sets them
    std::string shown;               // empty: the label is left as it was
  };
  // Names are matched exactly, upper and lower case included, so "English" is found and "english"
  // is not. An empty selection falls back to the default language, and when that is empty too,
  // English is used and a line is logged.
  const std::vector<Case> cases = {
      {"English", "English", "Play"}, {"Suomi", "English", "Pelaa"},   {"Deutsch", "English", "Spielen"},
      {"Svenska", "English", "Spela"}, {"русский", "English", "Играть"}, {"Arabic", "English", "العب"},
      {"", "Deutsch", "Spielen"},     {"", "", "Play"},                  {"Klingon", "English", ""},
      {"english", "English", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("'" + c.selected + "' / '" + c.fallback + "'");
    fresh();
    Label l;
    scene([&](Engine& en) {
      l = label(en, "PlayButton [+]", [&](TranslatorController& t) {
        t.SelectedLanguage = c.selected;
        t.DefaultLanguage = c.fallback;
      });
    });
    e->frame();
    // An unknown language changes nothing: the label keeps its old text and the log reports it,
    // with no fallback to the default language.
    EXPECT_EQ(l.text->text(), c.shown.empty() ? "untranslated" : c.shown);
    EXPECT_EQ(l.later->text(), "untouched");
    EXPECT_EQ(e->log().contains("Language not found!"), c.shown.empty());
    EXPECT_EQ(e->log().contains("[AutoTranslator] Default Language set as English"), c.fallback.empty());
    EXPECT_EQ(l.controller->objectName(), "PlayButton [+]");
  }
}

TEST_F(Frontend, TranslatorControllerNeverTranslatesALabelWithoutTheMark) {
  Label l;
  scene([&](Engine& en) { l = label(en, "PlayButton", [](TranslatorController& t) { t.SelectedLanguage = "Suomi"; }); });
  e->frame();
  EXPECT_EQ(l.text->text(), "untranslated");
  EXPECT_TRUE(e->log().contains("[AutoTranslator] PlayButton doesn't contain [+]"));
  // Choosing a language afterwards does not get round the missing mark in the object's name: the
  // label stays as it was.
  l.controller->SelectLanguage("Deutsch");
  e->runFrames(3);
  EXPECT_EQ(l.text->text(), "untranslated");
  EXPECT_FALSE(e->log().contains("Language not found!"));
}

TEST_F(Frontend, TranslatorControllerSelectLanguageTakesEffectAtTheNextTranslation) {
  Label l;
  scene([&](Engine& en) { l = label(en, "Title [+]"); });
  e->frame();
  ASSERT_EQ(l.text->text(), "Play");
  l.controller->SelectLanguage("Svenska");
  // Frames alone do not translate again after the first time. The new choice shows once Translate
  // is called.
  e->runFrames(2);
  EXPECT_EQ(l.text->text(), "Play");
  l.controller->Translate();
  EXPECT_EQ(l.text->text(), "Spela");
}

TEST_F(Frontend, TranslatorControllerWithoutAChildTextReportsIt) {
  // The object has the mark but no children, so it gets as far as looking for a text and must cope
  // with finding none.
  scene([&](Engine& en) { one<TranslatorController>(en, "Lonely [+]"); });
  e->frame();
  EXPECT_TRUE(e->log().contains("Lonely [+] has no text to translate"));
}

// ---------------------------------------------------------------------------
// Zoomable scroll view

class Pinch : public Frontend {
 protected:
  // A 1000 x 1000 view at the origin; its 400 x 400 content's pivot (the
  // middle) sits at (500, 500).
  void build() {
    scene([&](Engine& en) {
      GameObject* v = en.createObject("View");
      v->addComponent<UiRect>()->setRect({0, 0, 1000, 1000});
      view = v->addComponent<PinchableScrollRect>();
      content = en.createObject("Content", v);
      content->addComponent<UiRect>()->setRect({300, 300, 400, 400});
      // The pivot is the middle of the content, so 300 + 400 / 2 = 500 on both axes. The position
      // is set to match the rectangle given just above.
      content->transform().setLocalPosition({500, 500, 0});
      view->setContent(content);
    });
  }
  // Where a point of the content (from its bottom-left corner, unscaled) is on screen.
  Vec2 onScreen(Vec2 point) const {
    // At zoom 1 with the pivot in the middle, the corner (0, 0) lies (-200, -200) from the pivot,
    // which is at (500, 500), so it is on screen at (300, 300). At zoom 2 the offset doubles and
    // the corner moves to (100, 100).
    const Vec2 size = view->contentSize();
    const Vec2 fromPivot = point - view->contentPivot() * size;
    return view->contentAnchoredPosition() + fromPivot * view->contentScale().x;
  }
  // The first call puts both fingers down and later calls move them, with one frame after each.
  // down_ is not cleared when a test lifts a finger, so after a touchEnd this helper would move
  // touches that have ended.
  void fingers(Vec2 a, Vec2 b) {
    if (!down_) {
      input().touchBegin(1, a);
      input().touchBegin(2, b);
      down_ = true;
    } else {
      input().touchMove(1, a);
      input().touchMove(2, b);
    }
    e->frame();
  }
  // Two fingers on a horizontal line through y = 500, `apart` pixels apart about x = 500.
  void spread(float apart) { fingers({500 - apart / 2, 500}, {500 + apart / 2, 500}); }

  PinchableScrollRect* view = nullptr;
  GameObject* content = nullptr;
  bool down_ = false;
};

TEST_F(Pinch, TheFingersDistanceSetsTheZoomWithinItsLimits) {
  build();
  // 200 pixels at zoom 1 is the reference for the whole pinch, so the zoom is the distance divided
  // by 200.
  spread(200);  // the pinch begins at zoom 1
  EXPECT_TRUE(view->_isPinching);
  EXPECT_FLOAT_EQ(view->_startPinchZoom, 1);
  // 400 / 200 gives 2 and 300 / 200 gives 1.5. 2400 would give 12 and is held at 10, and 10 would
  // give 0.05 and is raised to 0.1. The values after a limit show that the zoom still follows the
  // starting distance and not the value that was cut off.
  const std::pair<float, float> rows[] = {{400, 2}, {1000, 5}, {2400, 10}, {200, 1}, {10, 0.1f}, {300, 1.5f}};
  for (const auto& [apart, zoom] : rows) {
    SCOPED_TRACE(apart);
    spread(apart);
    EXPECT_NEAR(view->_currentZoom, zoom, 1e-4f);
    // _currentZoom is the target and changes at once, while the content's scale eases towards it,
    // so the scale is compared after a second's worth of frames.
    e->runFrames(60);  // the fingers rest; the content's scale catches up
    EXPECT_NEAR(view->_currentZoom, zoom, 1e-4f) << "resting fingers keep the zoom while the scale changes";
    EXPECT_NEAR(view->contentScale().x, zoom, 1e-3f);
    EXPECT_NEAR(view->contentScale().z, zoom, 1e-3f);
  }
}

TEST_F(Pinch, ThePinchZoomsAboutThePointBetweenTheFingersWithoutAJump) {
  build();
  // Taken before the pinch starts. Moving the pivot alone would shift the content, so its position
  // has to be corrected at the same time to keep both corners where they are.
  const Vec2 corner = onScreen({0, 0}), far = onScreen({400, 400});
  fingers({560, 620}, {640, 620});  // about (600, 620), right of and above the middle
  EXPECT_NEAR(onScreen({0, 0}).x, corner.x, 1e-3f) << "moving the pivot does not move the content";
  EXPECT_NEAR(onScreen({0, 0}).y, corner.y, 1e-3f);
  EXPECT_NEAR(onScreen({400, 400}).x, far.x, 1e-3f);
  // The content covers 300 to 700 on both axes, so the middle of the fingers at (600, 620) is (600
  // - 300) / 400 = 0.75 across and (620 - 300) / 400 = 0.8 up.
  EXPECT_NEAR(view->contentPivot().x, 0.75f, 1e-5f);
  EXPECT_NEAR(view->contentPivot().y, 0.8f, 1e-5f);
  const Vec2 under = view->contentPivot() * view->contentSize();  // the content point under the fingers
  // The distance goes from 80 to 160 about the same middle, so the zoom becomes 2 while the point
  // to keep still does not move.
  fingers({520, 620}, {680, 620});  // twice as far apart
  e->runFrames(60);
  const Vec2 now = onScreen(under);
  EXPECT_NEAR(now.x, 600, 1e-2f) << "the point between the fingers stays under them";
  EXPECT_NEAR(now.y, 620, 1e-2f);
  EXPECT_NEAR(view->contentScale().x, 2, 1e-3f);
}

TEST_F(Pinch, NoPanningWhilePinchingOrUntilEveryFingerLifts) {
  build();
  spread(200);
  const Vec2 at = view->contentAnchoredPosition();
  view->setContentAnchoredPosition({0, 0});
  EXPECT_EQ(view->contentAnchoredPosition(), at) << "refused during the pinch";
  // One finger up ends the pinch but leaves blockPan set. Otherwise the remaining finger would
  // start to drag the content, which would jump.
  input().touchEnd(2, {600, 500});
  e->runFrames(2);
  EXPECT_FALSE(view->_isPinching);
  EXPECT_TRUE(view->blockPan);
  view->setContentAnchoredPosition({0, 0});
  EXPECT_EQ(view->contentAnchoredPosition(), at) << "refused while a finger is still down";
  // With the last finger gone the block is lifted, and the same setter that was refused twice now
  // moves the content.
  input().touchEnd(1, {400, 500});
  e->runFrames(2);
  EXPECT_FALSE(view->blockPan);
  view->setContentAnchoredPosition({10, 20});
  EXPECT_EQ(view->contentAnchoredPosition(), Vec2(10, 20));
}

TEST_F(Pinch, FingersOnOneSpotBeginNoPinch) {
  build();
  // The starting distance is what later distances are divided by, so a pinch that began at 0 would
  // give a zoom that is not finite.
  fingers({500, 500}, {500, 500});
  EXPECT_FALSE(view->_isPinching);
  EXPECT_FLOAT_EQ(view->_currentZoom, 1);
  fingers({500, 500}, {500.5f, 500});
  EXPECT_FALSE(view->_isPinching) << "under a pixel apart";
  // The pinch begins at this distance of 100, not at the earlier touch, so 200 in the next move
  // gives a zoom of 2.
  fingers({450, 500}, {550, 500});  // now they are apart: the pinch begins here, at zoom 1
  EXPECT_TRUE(view->_isPinching);
  fingers({400, 500}, {600, 500});
  EXPECT_NEAR(view->_currentZoom, 2, 1e-4f);
  EXPECT_TRUE(std::isfinite(view->contentScale().x));
}

TEST_F(Pinch, TheMouseWheelZoomsAboutThePointer) {
  build();
  input().setMousePosition({700, 300});
  const struct {
    float wheel, zoom;
  } rows[] = {{1, 2}, {-0.5f, 1}, {100, 10}, {-1.5f, 0.1f}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.wheel);
    input().scroll(r.wheel);
    e->frame();
    EXPECT_NEAR(view->_currentZoom, r.zoom, 1e-5f);
    // The content's position is where its pivot sits, so this shows the pivot was moved under the
    // pointer and stays there whatever the scale is at that moment.
    const Vec2 pivotOnScreen = view->contentAnchoredPosition();
    EXPECT_NEAR(pivotOnScreen.x, 700, 1e-2f);
    EXPECT_NEAR(pivotOnScreen.y, 300, 1e-2f);
    EXPECT_FALSE(view->blockPan) << "the wheel does not block panning";
  }
}

TEST_F(Pinch, ItTurnsMultiTouchOnAndCopesWithoutContent) {
  // Switched off first, so that finding it on shows the view enabled it at creation, before any
  // frame.
  input().setMultiTouchEnabled(false);
  scene([&](Engine& en) { view = one<PinchableScrollRect>(en, "View"); });
  EXPECT_TRUE(input().multiTouchEnabled());
  input().scroll(1);
  e->frame();
  // The touches are sent directly because the distance grows on one side: from 200 to 400 pixels,
  // a factor of 2. The wheel had already brought the zoom to 2, and the pinch multiplies that
  // instead of starting again from 1.
  input().touchBegin(1, {100, 100});
  input().touchBegin(2, {300, 100});
  e->frame();  // the pinch begins at the wheel's zoom
  input().touchMove(2, {500, 100});
  e->frame();
  EXPECT_NEAR(view->_currentZoom, 4, 1e-4f) << "twice from the wheel, twice from the fingers";
  EXPECT_EQ(view->contentPivot(), Vec2(0.5f)) << "no content rectangle: the pivot stays";
}

}  // namespace
