// The result screen's banner, the scene-bound advert and analytics calls, and
// the analytics events and start-up check, on small scenes built in code.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/prefs/Prefs.h"
#include "engine/core/Registry.h"
#include "engine/services/Ads.h"
#include "engine/services/Analytics.h"
#include "engine/services/Device.h"
#include "engine/services/Settings.h"
#include "game/Statics.h"
#include "game/frontend/AdsCallerManager.h"
#include "game/frontend/CustomAnalytics.h"
#include "game/frontend/FrontendTypes.h"
#include "game/frontend/RectangleBannerAd_aa.h"
#include "game/shared/PrefKeys.h"

// Test conditions are written as designated initialisers that leave the rest at its defaults.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace {

using namespace engine;
using game::AdsCallerManager;
using game::CustomAnalytics;
using game::RectangleBannerAd_aa;
namespace keys = game::keys;

// The tests read the project's own advert settings, not a copy, so an edit to that file can change
// what they see. start() lays its overrides on top.
const std::string kAdsSettings = std::string(DS_SOURCE_DIR) + "/content/settings/ads.json";

// The defaults describe a device that passes the banner's limits: 2048 MB is above the 1024 MB
// bound, and Wifi counts as online. A test names only what it changes. Designated initialisers
// must follow declaration order, so moving a field here breaks the cases that set several.
struct Conditions {
  int memoryMB = 2048;
  Reachability reachability = Reachability::Wifi;
  Platform platform = Platform::Android;
  bool withManager = true;
  bool withAnalytics = true;
  // Each entry is a "key=value" string. start() applies them after its own latency settings, so
  // "standIn.latency=3" replaces the usual 1.
  std::vector<std::string> ads;        // stand-in overrides
  std::vector<std::string> analytics;  // stand-in overrides
};

// Scene 0: the persistent advertising manager (unless left out).
// Scenes 1 and 2: gameplay scenes with a result banner and an eventcaller.
class World : public ::testing::Test {
 protected:
  // Class statics such as BannerAdCounter outlive an engine, so they are cleared before a test as
  // well as after it. A test then starts from the same state whatever ran earlier.
  void SetUp() override {
    game::resetStatics("AdsCallerManager");
    game::resetStatics("RectangleBannerAd_aa");
  }
  // The engine goes first, so anything its objects write to the statics while being torn down is
  // cleared too.
  void TearDown() override {
    e_.reset();
    game::resetStatics("AdsCallerManager");
    game::resetStatics("RectangleBannerAd_aa");
  }

  // Builds a fresh engine, then the services, then the scenes, and ends with scene 0 having run
  // one frame. The new engine is constructed before the assignment drops an old one, so tests that
  // loop over cases call e_.reset() first to keep two from overlapping.
  void start(const Conditions& s = {}) {
    // Without this, a case with withAnalytics false would keep the pointer from an earlier engine.
    analytics_ = nullptr;
    e_ = std::make_unique<Engine>();
    game::registerFrontendTypes(e_->registry());
    device_ = &Device::install(*e_);
    device_->setMemoryMB(s.memoryMB);
    device_->setReachability(s.reachability);
    device_->setPlatform(s.platform);
    Settings settings = Settings::fromFile(kAdsSettings);
    // Latency counted in frames makes loading repeatable: with 1, a banner requested in a level's
    // first frame is loaded in the next one. The case's own overrides come afterwards so that they
    // win.
    settings.applyOverrides({"standIn.latency=1", "standIn.latencyUnit=frames"});
    settings.applyOverrides(s.ads);
    ads_ = &AdServiceStandIn::install(*e_, settings);
    if (s.withAnalytics) {
      Settings a;
      a.applyOverride("analytics.writeFile=false");
      a.applyOverrides(s.analytics);
      analytics_ = &AnalyticsStandIn::install(*e_, a);
    }
    // The flag is copied because the engine keeps the scene builder after start() has returned,
    // when the Conditions object may already be gone.
    const bool manager = s.withManager;
    e_->registerScene({0, "boot", [manager](Engine& e) {
                         if (manager)
                           e.createObject("AdCallerScriptComboObj")->addComponent<AdsCallerManager>()->EnableTestAds =
                               true;
                       }});
    // Both gameplay scenes share this builder, so going from 1 to 2 replaces the objects with new
    // ones of the same kind.
    auto level = [](Engine& e) {
      auto* result = e.createObject("ResultBanner")->addComponent<RectangleBannerAd_aa>();
      // This id is expected only on Platform::Other; Android and iOS are expected to take theirs
      // from elsewhere.
      result->adUnitId = "scene/result-banner";
      e.createObject("Buttons")->addComponent<game::eventcaller>();
    };
    e_->registerScene({1, "level", level});
    e_->registerScene({2, "level2", level});
    e_->loadSceneNow(0);
    e_->frame();
  }

  // Loads a gameplay scene and runs its first frame.
  void enterLevel(int scene = 1) {
    e_->loadScene(scene);
    e_->frame();  // the scene is built at the end of this frame
    e_->frame();  // its first frame
    // Looked up again on each entry, because the previous scene's components went away with it.
    result_ = e_->findObjectOfType<RectangleBannerAd_aa>();
    caller_ = e_->findObjectOfType<game::eventcaller>();
  }

  // A null view counts as not on screen, which is the state when no banner was requested. result_
  // itself is dereferenced unchecked, so enterLevel() must come first.
  bool resultOnScreen() { return result_->bannerView && ads_->onScreen(*result_->bannerView); }
  bool topOnScreen() {
    // With no manager in the scene Instance() gives null, and the answer is false.
    auto* m = AdsCallerManager::Instance();
    return m && m->bannerView && ads_->onScreen(*m->bannerView);
  }
  // Calls an eventcaller operation by the name scenes bind.
  void bound(const std::string& op) {
    // The lookup goes through the registry by string, so a missing registration or a renamed
    // operation fails here. A failed ASSERT leaves only this helper: the call is skipped and the
    // test carries on.
    const TypeInfo* t = e_->registry().find("eventcaller");
    ASSERT_NE(t, nullptr);
    const MethodInfo* m = t->method(op);
    ASSERT_NE(m, nullptr) << op;
    m->call(*caller_, MethodArg::none());
  }

  std::unique_ptr<Engine> e_;
  // These pointers refer to the engine now held by e_. After e_.reset() they must not be used
  // until start() and enterLevel() have set them again.
  Device* device_ = nullptr;
  AdServiceStandIn* ads_ = nullptr;
  AnalyticsStandIn* analytics_ = nullptr;
  RectangleBannerAd_aa* result_ = nullptr;
  game::eventcaller* caller_ = nullptr;
};

// The three subclasses add nothing to World; they only group the tests under separate names.
class BannerResult : public World {};
class BannerEventCaller : public World {};
class AnalyticsEvents : public World {};

// ---------------------------------------------------------------------------

TEST_F(BannerResult, LoadsOneHiddenMediumRectanglePerScene) {
  struct Case {
    Platform platform;
    const char* unit;
  };
  const std::vector<Case> cases = {
      {Platform::Android, "android/result-banner"},
      {Platform::IOS, "ios/result-banner"},
      {Platform::Other, "scene/result-banner"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(platformName(c.platform));
    // SetUp runs once per test, not once per case, so the loop clears the statics itself.
    // Otherwise the counter would begin at the value the previous platform left.
    game::resetStatics("RectangleBannerAd_aa");
    game::resetStatics("AdsCallerManager");
    start({.platform = c.platform, .withManager = false});
    enterLevel();
    const auto created = ads_->entries("banner create");
    // An ASSERT, since created[0] is read next.
    ASSERT_EQ(created.size(), 1u);
    EXPECT_EQ(created[0].unitId, c.unit);
    EXPECT_EQ(created[0].detail, "300x250 top-left");
    EXPECT_EQ(ads_->lastRequest(created[0].object),
              game::AdsSettings::read(Settings::fromFile(kAdsSettings)).request())
        << "the same request as the advertising manager's";
    EXPECT_GE(ads_->initializeCount(), 1);

    e_->frame();  // loaded and hidden in the same frame
    // The counter stands at 2 once a load has completed; AFailedLoadLeavesNoBanner expects 0 after
    // a failed one.
    EXPECT_EQ(RectangleBannerAd_aa::BannerAdCounter.load(), 2);
    EXPECT_FALSE(resultOnScreen());
    result_->ShowBanner();
    EXPECT_TRUE(resultOnScreen());
    e_->runFrames(2);
    EXPECT_TRUE(resultOnScreen()) << "shown over the result, it stays";
    result_->HideBanner();
    EXPECT_FALSE(resultOnScreen());
    e_.reset();
  }
}

TEST_F(BannerResult, RequestedOnlyOnlineWithMoreThan1024MB) {
  struct Case {
    const char* label;
    int memoryMB;
    Reachability reachability;
    bool requested;
  };
  // 1025 and 1024 sit on either side of the limit, which shows the comparison is strict. The
  // offline case has plenty of memory, so only the connection can refuse it.
  const std::vector<Case> cases = {
      {"1025 MB", 1025, Reachability::Wifi, true},
      {"1024 MB", 1024, Reachability::Wifi, false},
      {"offline", 4096, Reachability::None, false},
      {"mobile network", 4096, Reachability::Carrier, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    game::resetStatics("RectangleBannerAd_aa");
    start({.memoryMB = c.memoryMB, .reachability = c.reachability, .withManager = false});
    enterLevel();
    // The bool compares as 1 or 0, so a second request would fail as well. Leaving out the manager
    // keeps its own banner from being counted.
    EXPECT_EQ(ads_->count("banner create"), c.requested);
    EXPECT_EQ(result_->bannerView != nullptr, c.requested);
    // In the refused cases there is no view, and both calls must still pass without logging an
    // error.
    result_->ShowBanner();
    result_->HideBanner();
    EXPECT_EQ(e_->log().errorCount(), 0u);
    e_.reset();
  }
}

TEST_F(BannerResult, ShowChecksItsOwnServicesKey) {
  start({.withManager = false});
  enterLevel();
  // Lets the load finish first. Otherwise the banner would be off screen for that reason, and the
  // key would not be tested.
  e_->frame();
  e_->prefs().setInt(keys::PServices, 1);
  result_->ShowBanner();
  EXPECT_FALSE(resultOnScreen());
  e_->prefs().setInt(keys::PServices, 0);
  e_->prefs().setInt(keys::PServicesDB, 1);
  result_->ShowBanner();
  EXPECT_TRUE(resultOnScreen()) << "the top banner's key does not apply here";
}

TEST_F(BannerResult, ALevelEndingWhileTheBannerLoadsShowsNone) {
  start({.withManager = false, .ads = {"standIn.latency=3"}});
  enterLevel();
  result_->ShowBanner();  // the level ends at once
  // With a latency of 3, two frames leave the load still pending. The third, below, completes it,
  // and completion hides the banner even though ShowBanner was already called.
  e_->runFrames(2);
  EXPECT_FALSE(resultOnScreen());
  e_->frame();  // the load completes: hidden again in this frame
  EXPECT_FALSE(resultOnScreen());
  EXPECT_EQ(RectangleBannerAd_aa::BannerAdCounter.load(), 2);
}

TEST_F(BannerResult, AFailedLoadLeavesNoBanner) {
  start({.withManager = false, .ads = {"standIn.fill.banner=noFill"}});
  enterLevel();
  // The failure is due after one frame; the extra frames give a retry time to appear in the count
  // below.
  e_->runFrames(3);
  EXPECT_TRUE(e_->log().contains("HandleFailedToReceiveAd event received with message: No fill"));
  EXPECT_EQ(RectangleBannerAd_aa::BannerAdCounter.load(), 0);
  result_->ShowBanner();
  EXPECT_FALSE(resultOnScreen());
  EXPECT_EQ(ads_->count("banner create"), 1) << "no retry";
}

TEST_F(BannerResult, SeparateFromTheTopBanner) {
  start();
  enterLevel();
  e_->frame();
  auto* top = AdsCallerManager::Instance();
  ASSERT_NE(top, nullptr);
  ASSERT_TRUE(top->bannerView);
  // Each banner is hidden in turn while the other is showing, so shared visibility state would be
  // caught in either direction. The counters are compared separately for the same reason.
  top->ShowBanner();
  result_->ShowBanner();
  EXPECT_TRUE(topOnScreen());
  EXPECT_TRUE(resultOnScreen());
  result_->HideBanner();
  EXPECT_TRUE(topOnScreen());
  result_->ShowBanner();
  top->HideBanner();
  EXPECT_TRUE(resultOnScreen());
  EXPECT_EQ(AdsCallerManager::BannerAdCounter.load(), 2);
  EXPECT_EQ(RectangleBannerAd_aa::BannerAdCounter.load(), 2);
}

TEST_F(BannerResult, LivesWithItsScene) {
  start({.withManager = false, .ads = {"standIn.latency=3"}});
  enterLevel(1);
  // The id is copied now because result_ points at the second scene's banner after the next
  // enterLevel.
  const int first = result_->bannerView->id();
  // The first banner would load on the third frame after its request. This call runs two, and the
  // scene is replaced at the end of the first, so the view is gone before its load is due.
  enterLevel(2);  // before the first banner has loaded
  e_->runFrames(5);
  int destroyed = 0, loadedFirst = 0;
  for (const auto& en : ads_->journal()) {
    destroyed += en.what == "banner destroy" && en.object == first;
    loadedFirst += en.what == "banner loaded" && en.object == first;
  }
  EXPECT_EQ(destroyed, 1);
  EXPECT_EQ(loadedFirst, 0) << "no event after the view was destroyed with its scene";
  EXPECT_EQ(ads_->count("banner create"), 2);
  EXPECT_NE(result_->bannerView->id(), first);
  EXPECT_EQ(RectangleBannerAd_aa::BannerAdCounter.load(), 2);
}

// ---------------------------------------------------------------------------

TEST_F(BannerEventCaller, BoundOperationsReachTheManagerAndAnalytics) {
  start();
  enterLevel();
  e_->frame();
  EXPECT_TRUE(analytics_->events().empty()) << "the engine's first frame sends nothing";
  // These calls bypass the mailbox and its gates.
  e_->prefs().setInt(keys::PServicesDB, 0);

  bound("start");
  bound("restart");
  // The whole list is compared, so an extra event, a different order or a change of letter case
  // fails.
  EXPECT_EQ(analytics_->events(), (std::vector<std::string>{"level_Start0", "level_restart0"}));
  EXPECT_TRUE(e_->log().contains("Analytics: level_Start0"));

  // The spelling is the name the operation is registered under, and bound() needs it exactly.
  bound("showinterstaial");
  int shows = 0;
  // Only entries with an empty detail count as a show; an attempt journalled with a note is left
  // out.
  for (const auto& en : ads_->entries("interstitial show")) shows += en.detail.empty();
  EXPECT_EQ(shows, 1);
  // One is the interstitial just shown, the other a further one.
  EXPECT_EQ(ads_->count("interstitial create"), 2);

  bound("showbanner");
  EXPECT_TRUE(topOnScreen());
  EXPECT_FALSE(resultOnScreen());
  bound("hidebanner");
  EXPECT_FALSE(topOnScreen());

  bound("showreward");
  int videos = 0;
  for (const auto& en : ads_->entries("rewarded video show")) videos += en.detail.empty();
  EXPECT_EQ(videos, 1);
  // The reward is checked after one more frame has run.
  e_->frame();
  EXPECT_EQ(e_->prefs().getInt(keys::RewardWacthed), 1);
}

TEST_F(BannerEventCaller, DoesNothingWithoutAManagerOrAdverts) {
  struct Case {
    const char* label;
    Conditions setup;
    bool interstitialShown, videoShown;
  };
  const std::vector<Case> cases = {
      {"no manager", {.withManager = false}, false, false},
      {"1024 MB: no interstitial", {.memoryMB = 1024}, false, true},
      {"no video loaded", {.ads = {"standIn.fill.rewarded=noFill"}}, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    game::resetStatics("AdsCallerManager");
    start(c.setup);
    enterLevel();
    e_->frame();
    // Drops what start-up and loading recorded, so the counts below cover only the bound
    // operations.
    ads_->clearJournal();
    bound("showbanner");
    // With no manager the answer is false. At 1024 MB, 1024 > 1024 is false as well. The last case
    // keeps the default 2048 MB, so the top banner shows although no video loaded.
    EXPECT_EQ(topOnScreen(), !c.setup.withManager ? false : c.setup.memoryMB > 1024);
    for (const char* op : {"hidebanner", "showinterstaial", "showreward"}) bound(op);
    int interstitials = 0, videos = 0;
    for (const auto& en : ads_->journal()) {
      // Here an entry counts whatever its detail, so a false case allows no show attempt at all.
      // For videos, an attempt with a detail is tolerated.
      interstitials += en.what == "interstitial show";
      videos += en.what == "rewarded video show" && en.detail.empty();
    }
    EXPECT_EQ(interstitials, c.interstitialShown);
    EXPECT_EQ(videos, c.videoShown);
    EXPECT_EQ(e_->log().errorCount(), 0u);
    e_.reset();
  }
}

// ---------------------------------------------------------------------------

TEST_F(AnalyticsEvents, NamesAreSentWithBlanksReplaced) {
  // The last name shows that blanks are neither trimmed nor merged: the leading, the trailing and
  // both middle ones each become an underscore.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"driving_level_start_0", "driving_level_start_0"},
      {"classic_parking_level_clear_40", "classic_parking_level_clear_40"},
      {"challenging parking level fail 7", "challenging_parking_level_fail_7"},
      {" free mode  start ", "_free_mode__start_"},
  };
  start({.withManager = false});
  for (const auto& [sent, expected] : cases) {
    CustomAnalytics::eventMessage(sent);
    EXPECT_EQ(analytics_->events().back(), expected);
    EXPECT_EQ(e_->log().lines().back().text, "Analytics: " + expected);
    EXPECT_EQ(e_->log().lines().back().level, Log::Level::Info);
  }
  EXPECT_EQ(analytics_->events().size(), cases.size());
}

TEST_F(AnalyticsEvents, AFailingSendIsOnlyLogged) {
  struct Case {
    const char* label;
    bool withService;
    const char* failure;  // injected, or null
    std::string name;
    std::string line;
  };
  // The three failures arise in different places: the service refuses, the name is empty, or no
  // service is installed. Each gives the same prefix followed by its reason, at Info level rather
  // than Error.
  const std::vector<Case> cases = {
      {"refused", true, "quota exceeded", "level_Start0", "Analytics: Error in Analytics: quota exceeded"},
      {"missing name", true, nullptr, "", "Analytics: Error in Analytics: the event name is missing"},
      {"no service", false, nullptr, "level_Start0",
       "Analytics: Error in Analytics: no analytics service installed in the engine"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    start({.withManager = false, .withAnalytics = c.withService});
    if (c.failure) analytics_->setSendFailure(c.failure);
    EXPECT_NO_THROW(CustomAnalytics::eventMessage(c.name));
    EXPECT_EQ(e_->log().lines().back().text, c.line);
    EXPECT_EQ(e_->log().lines().back().level, Log::Level::Info);
    // The line for a successful send must be absent. For the empty name that line would be the
    // bare "Analytics: ".
    for (const auto& l : e_->log().lines()) EXPECT_NE(l.text, "Analytics: " + c.name);
    // analytics_ is null in the case without a service.
    if (c.withService) {
      EXPECT_TRUE(analytics_->events().empty());
    }
    e_->frame();  // the game goes on
    e_.reset();
  }
  // The loop has reset its last engine, so this call runs with none in existence.
  EXPECT_NO_THROW(CustomAnalytics::eventMessage("no engine at all"));
}

TEST_F(AnalyticsEvents, StartupCheckLogsOnlyWhenTheServiceCannotBeUsed) {
  struct Case {
    std::string status;
    std::vector<std::string> errors;
  };
  const std::vector<Case> cases = {
      {"available", {"Analytics: starting the analytics service"}},
      {"missing",
       {"Analytics: starting the analytics service", "Analytics: the analytics service cannot be used",
        "Analytics: dependency status: missing"}},
      {"updateRequired",
       {"Analytics: starting the analytics service", "Analytics: the analytics service cannot be used",
        "Analytics: dependency status: updateRequired"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.status);
    start({.withManager = false, .analytics = {"analytics.dependencyStatus=" + c.status}});
    // Only this test needs the scene, so it is registered after start() rather than inside it.
    e_->registerScene({3, "startup", [](Engine& e) { e.createObject("Analytics")->addComponent<game::AnalyticsStartup>(); }});
    e_->loadScene(3);
    e_->frame();
    e_->frame();  // its first frame: the check begins
    EXPECT_EQ(analytics_->checksBegun(), 1);
    // Waits for the check to finish, so the next two expectations do not depend on timing.
    analytics_->waitIdle();
    auto errors = [&] {
      std::vector<std::string> out;
      for (const auto& l : e_->log().lines())
        if (l.level == Log::Level::Error) out.push_back(l.text);
      return out;
    };
    // The check is over, yet only the starting line is logged; the remaining lines are due in the
    // next frame. For "available" the count stays at one after that frame too.
    EXPECT_EQ(errors().size(), 1u) << "the completion's lines reach the log on the main thread";
    e_->frame();
    EXPECT_EQ(errors(), c.errors);
    CustomAnalytics::eventMessage("free_mode_start");
    EXPECT_EQ(analytics_->events(), std::vector<std::string>{"free_mode_start"}) << "events are sent regardless";
    e_.reset();
  }
}

}  // namespace
