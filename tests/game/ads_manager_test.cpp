// The advertising manager: its first frame, the mailbox, the reward report and
// its one persistent instance, on small scenes built in code.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/prefs/Prefs.h"
#include "engine/core/Registry.h"
#include "engine/services/Ads.h"
#include "engine/services/Device.h"
#include "engine/services/Settings.h"
#include "game/Statics.h"
#include "game/frontend/AdsCallerManager.h"
#include "game/frontend/FrontendTypes.h"
#include "game/frontend/RectangleBannerAd_aa.h"
#include "game/shared/PrefKeys.h"

// Test conditions are written as designated initialisers that leave the rest at its defaults.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace {

using namespace engine;
using game::AdsCallerManager;
namespace keys = game::keys;

// Tests start from the settings that ship with the game, so a bad value there shows up here as
// well.
const std::string kAdsSettings = std::string(DS_SOURCE_DIR) + "/content/settings/ads.json";

// The defaults describe a device on which every advert is allowed, so a test names just what it
// changes. Designated initialisers must follow the order of declaration, which fixes where a new
// field may go.
struct Conditions {
  int memoryMB = 2048;
  Reachability reachability = Reachability::Wifi;
  Platform platform = Platform::Android;
  int width = 1920, height = 1080;
  bool enableTestAds = true;
  bool useBanner = true;
  // Each entry is a "key=value" text. They are applied after the fixture's own overrides, so a
  // test can replace the one-frame latency.
  std::vector<std::string> ads;  // stand-in overrides
  std::map<std::string, int> prefs;  // set before the first scene
};

// Scene 0 holds the manager; scene 1 holds a second copy of it; scene 2 none.
class AdsManager : public ::testing::Test {
 protected:
  // Runs once per test. A test that starts several engines has to reset the manager's statics
  // itself between them, or the next manager would meet the instance and counter of the last.
  void SetUp() override {
    game::resetStatics("AdsCallerManager");
    game::resetStatics("RectangleBannerAd_aa");
  }

  // Sets up the device, service, preferences and scenes, then loads scene 0 without running a
  // frame. Everything the manager may read is in place before it is created. Assigning e_ builds
  // the new engine before it destroys an old one, which is why the loops below reset e_ at the end
  // of each pass.
  void start(const Conditions& s = {}) {
    e_ = std::make_unique<Engine>();
    game::registerFrontendTypes(e_->registry());
    device_ = &Device::install(*e_);
    device_->setMemoryMB(s.memoryMB);
    device_->setReachability(s.reachability);
    device_->setPlatform(s.platform);
    device_->setScreenSize(s.width, s.height);
    Settings settings = Settings::fromFile(kAdsSettings);
    // With latency counted in frames, a load requested in one frame completes in the next,
    // whatever the speed of the machine.
    settings.applyOverrides({"standIn.latency=1", "standIn.latencyUnit=frames"});
    settings.applyOverrides(s.ads);
    ads_ = &AdServiceStandIn::install(*e_, settings);
    for (const auto& [k, v] : s.prefs) e_->prefs().setInt(k, v);
    // Copied by value because the registered loader outlives this call, while the conditions are
    // often a temporary.
    const bool test = s.enableTestAds, banner = s.useBanner;
    e_->registerScene({0, "boot", [test, banner](Engine& e) {
                         auto* m = e.createObject("AdCallerScriptComboObj")->addComponent<AdsCallerManager>();
                         m->EnableTestAds = test;
                         m->UseBanner = banner;
                       }});
    e_->registerScene({1, "menu", [](Engine& e) {
                         auto* copy = e.createObject("AdsCopy");
                         copy->addComponent<AdsCallerManager>()->EnableTestAds = true;
                         e.createObject("menu");
                       }});
    e_->registerScene({2, "level", [](Engine& e) { e.createObject("level"); }});
    e_->loadSceneNow(0);
    // A raw pointer that later tests go on using after scene changes; it holds because the manager
    // persists through them.
    manager_ = e_->findObjectOfType<AdsCallerManager>();
  }

  // Start, then let the first loads complete (the banner is hidden again).
  void startLoaded(const Conditions& s = {}) {
    start(s);
    // The first frame makes the requests and the second sees them complete.
    e_->runFrames(2);
  }

  int pref(const char* key) { return e_->prefs().getInt(key); }
  // An entry with text in its detail is not counted, so this gives the plain shows rather than
  // every line recorded as a show.
  int shows() {
    int n = 0;
    for (const auto& en : ads_->entries("interstitial show")) n += en.detail.empty();
    return n;
  }
  int videoShows() {
    int n = 0;
    for (const auto& en : ads_->entries("rewarded video show")) n += en.detail.empty();
    return n;
  }
  // The banner pointer is null when a gate kept the banner from being created, so it is tested
  // before it is used.
  bool bannerOnScreen() { return manager_->bannerView && ads_->onScreen(*manager_->bannerView); }

  // The engine is destroyed first, so the statics are cleared after the manager's own teardown.
  void TearDown() override {
    e_.reset();
    game::resetStatics("AdsCallerManager");
  }

  std::unique_ptr<Engine> e_;
  Device* device_ = nullptr;
  AdServiceStandIn* ads_ = nullptr;
  AdsCallerManager* manager_ = nullptr;
};

// ---------------------------------------------------------------------------
// Creation and first frame

TEST_F(AdsManager, FirstFrameLoadsVideoInterstitialAndAHiddenTopBanner) {
  // 1025 MB is the smallest whole number that passes the memory gate; FirstFrameGates shows 1024
  // failing.
  start({.memoryMB = 1025, .prefs = {{keys::PServicesDB, 0}}});
  EXPECT_TRUE(ads_->journal().empty()) << "creation makes no advert call";
  e_->frame();
  std::vector<std::string> calls;
  // The journal mixes the manager's calls with the events sent back to it. Dropping the events
  // leaves the calls, whose order is fixed: video, then banner, then interstitial.
  for (const auto& en : ads_->journal())
    if (!en.event) calls.push_back(en.what);
  EXPECT_EQ(calls, (std::vector<std::string>{"initialize", "rewarded video load", "banner create", "banner load",
                                             "interstitial create", "interstitial load"}));
  EXPECT_EQ(ads_->entries("banner create")[0].detail, "320x50 top");
  // The counter stays at 0 until the banner has loaded. The load makes it nonzero, and it becomes
  // 2 once the frame's update has hidden the banner.
  EXPECT_EQ(AdsCallerManager::BannerAdCounter.load(), 0);

  e_->frame();  // the loads complete; the banner shows itself, and is hidden in the same frame's update
  EXPECT_EQ(AdsCallerManager::BannerAdCounter.load(), 2);
  EXPECT_FALSE(bannerOnScreen());
  EXPECT_FALSE(ads_->visible(*manager_->bannerView));
  EXPECT_TRUE(manager_->interstitial->isLoaded());
  EXPECT_TRUE(manager_->rewardBasedVideo->isLoaded());
  for (const char* line : {"HandleAdLoaded event received", "HandleInterstitialLoaded event received",
                           "HandleRewardBasedVideoLoaded event received"})
    EXPECT_TRUE(e_->log().contains(line)) << line;
  // This field is the memory limit, not the measured size: the device reports 1025 and it still
  // reads 1024.
  EXPECT_EQ(manager_->RammmSize, 1024);
}

TEST_F(AdsManager, UnitIdsComeFromTestIdsOrThePlatform) {
  struct Case {
    bool test;
    Platform platform;
    const char* prefix;  // of the expected ids; empty: the service's samples
  };
  // Test ids win on either platform. Without them the platform selects the set, and a platform
  // that is neither Android nor iOS uses the Android one.
  const std::vector<Case> cases = {
      {true, Platform::Android, ""},
      {true, Platform::IOS, ""},
      {false, Platform::Android, "android/"},
      {false, Platform::IOS, "ios/"},
      {false, Platform::Other, "android/"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(platformName(c.platform)) + (c.test ? " test" : ""));
    game::resetStatics("AdsCallerManager");
    start({.platform = c.platform, .enableTestAds = c.test});
    // One frame is enough, because the ids are recorded when an advert is created or requested,
    // not when it has loaded.
    e_->frame();
    const std::string p = c.prefix;
    const std::string banner = p.empty() ? ads_->sampleUnitId(AdFormat::Banner) : p + "top-banner";
    const std::string inter = p.empty() ? ads_->sampleUnitId(AdFormat::Interstitial) : p + "interstitial";
    const std::string video = p.empty() ? ads_->sampleUnitId(AdFormat::Rewarded) : p + "rewarded-video";
    EXPECT_EQ(manager_->BannerUnitId, banner);
    EXPECT_EQ(ads_->entries("banner create")[0].unitId, banner);
    EXPECT_EQ(ads_->entries("interstitial create")[0].unitId, inter);
    EXPECT_EQ(ads_->entries("rewarded video load")[0].unitId, video);
    e_.reset();
  }
}

TEST_F(AdsManager, EveryAdvertLoadsWithTheConfiguredRequest) {
  startLoaded();
  // The expected request is written out by hand, so a change to the shipped request settings has
  // to be repeated here.
  AdRequest want;
  want.addTestDevice(AdRequest::kSimulatorDevice)
      .addTestDevice("3FC49FB75C866338F57B5A22E3059F75")
      .addKeyword("game")
      .setGender(AdGender::Male)
      .setBirthday({1985, 1, 1})
      .tagForChildDirectedTreatment(false)
      .addExtra("color_bg", "9B30FF");
  EXPECT_EQ(manager_->CreateAdRequest(), want);
  EXPECT_EQ(ads_->lastRequest(manager_->bannerView->id()), want);
  EXPECT_EQ(ads_->lastRequest(manager_->interstitial->id()), want);
  // Object 0 is the rewarded video. The banner and the interstitial are looked up by their own
  // ids.
  EXPECT_EQ(ads_->lastRequest(0), want);
  // rfind with position 0 tests whether the text starts with this prefix.
  EXPECT_EQ(manager_->adsSettings().privacyPolicyUrl.rfind("https://", 0), 0u);
}

TEST_F(AdsManager, FirstFrameGates) {
  struct Case {
    const char* label;
    Conditions setup;
    bool banner, interstitial;
  };
  // Low memory stops both the banner and the interstitial. Being offline, having the services flag
  // set or not wanting a banner stops the banner alone.
  const std::vector<Case> cases = {
      {"1025 MB", {.memoryMB = 1025}, true, true},
      {"1024 MB", {.memoryMB = 1024}, false, false},
      {"offline", {.reachability = Reachability::None}, false, true},
      {"services off", {.prefs = {{keys::PServicesDB, 1}}}, false, true},
      {"no banner wanted", {.useBanner = false}, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    game::resetStatics("AdsCallerManager");
    start(c.setup);
    e_->runFrames(2);
    // The expected bool compares as 1 or 0, so this also fails if an advert is created twice.
    EXPECT_EQ(ads_->count("banner create"), c.banner);
    EXPECT_EQ(ads_->count("interstitial create"), c.interstitial);
    EXPECT_EQ(ads_->count("rewarded video load"), 1) << "the video is always requested";
    EXPECT_EQ(manager_->bannerView != nullptr, c.banner);
    e_.reset();
  }

  // Offline, the requests fail with a network error, which is only logged.
  game::resetStatics("AdsCallerManager");
  // The interstitial and video requests do not depend on the network gate, so they go out and come
  // back as failures. Those are logged as ordinary lines, which is why the error count stays 0.
  startLoaded({.reachability = Reachability::None});
  EXPECT_TRUE(e_->log().contains("HandleInterstitialFailedToLoad event received with message: Network error"));
  EXPECT_TRUE(e_->log().contains("HandleRewardBasedVideoFailedToLoad event received with message: Network error"));
  EXPECT_EQ(e_->log().errorCount(), 0u);
}

// ---------------------------------------------------------------------------
// The mailbox

TEST_F(AdsManager, MailboxServesOneInterstitialKeyPerFrameByPriority) {
  // The expected state after one frame. The two counts are running totals, and requests already
  // stands at 1 before the first of these frames because of the interstitial created at startup.
  struct Frame {
    std::map<std::string, int> keys;  // values after the frame
    int shows;                        // interstitials shown so far
    int requests;                     // interstitials created so far
  };
  struct Case {
    const char* label;
    int latency;
    std::vector<std::string> set;
    std::vector<Frame> frames;
  };
  using K = std::map<std::string, int>;
  // One key is served per frame, in the order load, pause, completion, failure. A load request
  // uses up its frame, but creates nothing while an interstitial is ready. With a latency of 2,
  // the replacement requested in frame 1 is not ready in frame 2: the failure key is cleared with
  // no second show, and a third interstitial is still requested, giving 1 show and 3 requests.
  const std::vector<Case> cases = {
      {"completion alone", 1, {keys::LvlCompleteAdCallDB},
       {{K{{keys::LvlCompleteAdCallDB, 0}}, 1, 2}, {K{{keys::LvlCompleteAdCallDB, 0}}, 1, 2}}},
      {"load request first, then pause", 1, {keys::LoadAdCallDB, keys::PauseAdCallDB},
       {{K{{keys::LoadAdCallDB, 0}, {keys::PauseAdCallDB, 1}}, 0, 1},
        {K{{keys::LoadAdCallDB, 0}, {keys::PauseAdCallDB, 0}}, 1, 2}}},
      {"completion then failure, next interstitial ready", 1, {keys::LvlCompleteAdCallDB, keys::LvlFailedAdCallDB},
       {{K{{keys::LvlCompleteAdCallDB, 0}, {keys::LvlFailedAdCallDB, 1}}, 1, 2},
        {K{{keys::LvlFailedAdCallDB, 0}}, 2, 3}}},
      {"completion then failure, next interstitial still loading", 2,
       {keys::LvlCompleteAdCallDB, keys::LvlFailedAdCallDB},
       {{K{{keys::LvlCompleteAdCallDB, 0}, {keys::LvlFailedAdCallDB, 1}}, 1, 2},
        {K{{keys::LvlFailedAdCallDB, 0}}, 1, 3}}},
      {"pause, completion, failure", 1, {keys::PauseAdCallDB, keys::LvlCompleteAdCallDB, keys::LvlFailedAdCallDB},
       {{K{{keys::PauseAdCallDB, 0}, {keys::LvlCompleteAdCallDB, 1}, {keys::LvlFailedAdCallDB, 1}}, 1, 2},
        {K{{keys::LvlCompleteAdCallDB, 0}, {keys::LvlFailedAdCallDB, 1}}, 2, 3},
        {K{{keys::LvlFailedAdCallDB, 0}}, 3, 4}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    game::resetStatics("AdsCallerManager");
    startLoaded();
    // Set after the first loads are done, so it affects just the replacements. At 1 the next
    // interstitial is ready for the following frame's update; at 2 it is not.
    ads_->setLatency({static_cast<double>(c.latency), false});
    // All keys are set before the frame runs, so the order of service comes from the manager and
    // not from the order of writing.
    for (const auto& k : c.set) e_->prefs().setInt(k, 1);
    for (size_t f = 0; f < c.frames.size(); ++f) {
      SCOPED_TRACE("frame " + std::to_string(f + 1));
      e_->frame();
      // Only the keys listed for the frame are compared; one left out of a row goes unchecked.
      for (const auto& [k, v] : c.frames[f].keys) EXPECT_EQ(pref(k.c_str()), v) << k;
      EXPECT_EQ(shows(), c.frames[f].shows);
      EXPECT_EQ(ads_->count("interstitial create"), c.frames[f].requests);
    }
    e_.reset();
  }
}

TEST_F(AdsManager, ServedInterstitialIsDiscardedAndRequestedAgain) {
  startLoaded();
  // Serving replaces the interstitial object, so the old id has to be saved before the frame.
  const int first = manager_->interstitial->id();
  e_->prefs().setInt(keys::LvlCompleteAdCallDB, 1);
  e_->frame();
  EXPECT_EQ(pref(keys::LvlCompleteAdCallDB), 0);
  EXPECT_TRUE(e_->log().contains("interstitial shown"));
  std::vector<std::string> order;
  for (const auto& en : ads_->journal())
    if (!en.event && en.what.rfind("interstitial", 0) == 0) order.push_back(en.what + " " + std::to_string(en.object));
  const std::string next = std::to_string(manager_->interstitial->id());
  EXPECT_NE(manager_->interstitial->id(), first);
  // The list opens with the create and load from startup, so just its last four calls are
  // compared. They show the old advert destroyed before the next is created, and all of it done
  // within one frame.
  EXPECT_EQ(std::vector<std::string>(order.end() - 4, order.end()),
            (std::vector<std::string>{"interstitial show " + std::to_string(first),
                                      "interstitial destroy " + std::to_string(first), "interstitial create " + next,
                                      "interstitial load " + next}));
}

TEST_F(AdsManager, ClosedGatesKeepTheInterstitialKeys) {
  struct Case {
    const char* label;
    Conditions setup;
    std::map<std::string, int> later;  // set after the first frame
  };
  // The second case closes its gate after startup, when an interstitial is already loaded. Its
  // keys therefore stay because the gate is looked at again in later frames, not for want of an
  // advert to show.
  const std::vector<Case> cases = {
      {"1024 MB", {.memoryMB = 1024}, {}},
      {"services off", {}, {{keys::PServicesDB, 1}}},
  };
  const std::vector<const char*> mailbox = {keys::LoadAdCallDB, keys::PauseAdCallDB, keys::LvlCompleteAdCallDB,
                                            keys::LvlFailedAdCallDB};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    game::resetStatics("AdsCallerManager");
    startLoaded(c.setup);
    for (const auto& [k, v] : c.later) e_->prefs().setInt(k, v);
    for (const char* k : mailbox) e_->prefs().setInt(k, 1);
    e_->prefs().setInt(keys::RewardAdCallDB, 1);
    // Ten frames are more than enough to serve four keys at one per frame, so keys still at 1 were
    // held back.
    e_->runFrames(10);
    for (const char* k : mailbox) EXPECT_EQ(pref(k), 1) << k;
    EXPECT_EQ(shows(), 0);
    EXPECT_EQ(pref(keys::RewardAdCallDB), 0) << "the video key is served whatever the gates";
    EXPECT_EQ(videoShows(), 1);
    e_.reset();
  }
}

// At 1024 MB no interstitial is ever created, so each of these public calls has to cope with there
// being none. None of them creates one as a side effect either.
TEST_F(AdsManager, DirectCallsDoNothingWithoutAnInterstitial) {
  startLoaded({.memoryMB = 1024});
  manager_->LevelCompleteAdCall();
  manager_->PauseAdCall();
  manager_->LevelFailedAdCall();
  manager_->IntestritialAdCall();
  manager_->ShowInterstitial();
  EXPECT_EQ(ads_->count("interstitial create"), 0);
  EXPECT_TRUE(e_->log().contains("Interstitial is not ready yet"));
}

TEST_F(AdsManager, IntestritialAdCallRequestsAgainOnlyAfterAShow) {
  // Five frames of latency leave room for calls made while the advert is still loading.
  start({.ads = {"standIn.latency=5"}});
  e_->frame();
  // An early call must leave the pending interstitial alone; creating another here would raise the
  // count to 2.
  manager_->IntestritialAdCall();  // not loaded yet
  EXPECT_EQ(ads_->count("interstitial create"), 1);
  manager_->ShowInterstitial();
  EXPECT_TRUE(e_->log().contains("Interstitial is not ready yet"));
  e_->runFrames(5);
  ASSERT_TRUE(manager_->interstitial->isLoaded());
  // Now that the advert has loaded, the same call shows it and requests the second one.
  manager_->IntestritialAdCall();
  EXPECT_EQ(shows(), 1);
  EXPECT_EQ(ads_->count("interstitial create"), 2);
}

// ---------------------------------------------------------------------------
// Rewarded videos and the reward report

TEST_F(AdsManager, RewardReachesTheStoreOnlyOnTheMainThreadNextFrame) {
  // The service can raise its events on the calling thread or on a worker. Both must give the same
  // result, because the handler leaves the preference write to the main thread's next frame.
  for (const char* thread : {"caller", "worker"}) {
    SCOPED_TRACE(thread);
    game::resetStatics("AdsCallerManager");
    start({.ads = {std::string("standIn.eventThread=") + thread, "standIn.rewardAmount=10"}});
    e_->runFrames(2);
    // With worker events, the load handler may still be running when the frames are over. Waiting
    // for the service to go idle keeps the checks from racing with it.
    ads_->waitIdle();
    ASSERT_TRUE(manager_->rewardBasedVideo->isLoaded());

    e_->prefs().setInt(keys::RewardAdCallDB, 1);
    // One frame serves the key, shows the video and raises the reward event, but does not yet
    // write the report.
    e_->frame();  // served: the video plays and pays
    ads_->waitIdle();
    EXPECT_EQ(pref(keys::RewardAdCallDB), 0);
    EXPECT_EQ(videoShows(), 1);
    const auto rewarded = ads_->entries("rewarded video rewarded");
    ASSERT_EQ(rewarded.size(), 1u);
    // Confirms that the event really came from the thread this pass is meant to cover.
    EXPECT_EQ(rewarded[0].mainThread, std::string(thread) == "caller");
    EXPECT_EQ(pref(keys::RewardWacthed), 0) << "the handler only hands the write over";

    // This frame's update picks up the reward that was handed over and writes it to the
    // preferences.
    e_->frame();
    EXPECT_EQ(pref(keys::RewardWacthed), 1);
    EXPECT_TRUE(e_->log().contains("HandleRewardBasedVideoRewarded event received for 10 coins"));
    for (const char* line : {"HandleRewardBasedVideoOpened event received", "HandleRewardBasedVideoStarted event received",
                             "HandleRewardBasedVideoClosed event received"})
      EXPECT_TRUE(e_->log().contains(line)) << line;
    // One load comes from startup and one follows the show.
    EXPECT_EQ(ads_->count("rewarded video load"), 2) << "the next video is requested after the show";

    // The garage consumes the report; nothing writes it again without a new reward.
    e_->prefs().setInt(keys::RewardWacthed, 0);
    // Several frames, a wait and one more frame give a leftover or repeated handover every chance
    // to appear before the final check.
    e_->runFrames(3);
    ads_->waitIdle();
    e_->frame();
    EXPECT_EQ(pref(keys::RewardWacthed), 0);
    e_.reset();
  }
}

// Traces the banner through two threads: the first frame requests it, the second passes its load
// to the worker, and the third hides it from the main thread.
TEST_F(AdsManager, WorkerBannerLoadIsHiddenByTheMainThread) {
  start({.ads = {"standIn.eventThread=worker"}});
  e_->frame();
  e_->frame();  // the banner's load is handed to the worker
  ads_->waitIdle();
  // On the worker, the handler has just marked the counter. The hiding waits for the next frame's
  // update, which also sets the counter to 2.
  EXPECT_NE(AdsCallerManager::BannerAdCounter.load(), 0);
  e_->frame();
  EXPECT_EQ(AdsCallerManager::BannerAdCounter.load(), 2);
  EXPECT_FALSE(bannerOnScreen());
  EXPECT_FALSE(ads_->entries("banner loaded")[0].mainThread);
}

TEST_F(AdsManager, RewardRequestWithoutAVideoIsClearedAndNotRetried) {
  struct Case {
    const char* label;
    std::vector<std::string> ads;
    int videoShows;
    int loads;  // rewarded loads after the request
  };
  // Without fill nothing is shown, and the startup load stays the sole one. A video closed early
  // does count as shown and brings a second load, but pays no reward. In both cases the request
  // key is cleared, so the player has to ask again.
  const std::vector<Case> cases = {
      {"no fill", {"standIn.fill.rewarded=noFill"}, 0, 1},
      {"closed early", {"standIn.rewardOutcome=closedEarly"}, 1, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    game::resetStatics("AdsCallerManager");
    startLoaded({.ads = c.ads});
    e_->prefs().setInt(keys::RewardAdCallDB, 1);
    // The extra frames would reveal a retry as a further show or load.
    e_->runFrames(3);
    EXPECT_EQ(pref(keys::RewardAdCallDB), 0);
    EXPECT_EQ(videoShows(), c.videoShows);
    EXPECT_EQ(ads_->count("rewarded video load"), c.loads);
    EXPECT_EQ(pref(keys::RewardWacthed), 0);
    e_.reset();
  }
  game::resetStatics("AdsCallerManager");
  startLoaded({.ads = {"standIn.fill.rewarded=noFill"}});
  EXPECT_TRUE(e_->log().contains("HandleRewardBasedVideoFailedToLoad event received with message: No fill"));
  // Called directly, with no key involved, the method logs that no video is ready and returns.
  manager_->ShowRewardBasedVideo();
  EXPECT_TRUE(e_->log().contains("Reward based video ad is not ready yet"));
}

// ---------------------------------------------------------------------------
// The top banner

TEST_F(AdsManager, ShowAndHideBannerNeedTheScreenAndServices) {
  struct Case {
    const char* label;
    int width, height;
    int pservices;
    bool effect;
  };
  // Both limits are inclusive and both must be met: 1280x720 passes, while one pixel less in
  // either direction fails. The services flag blocks the calls on a large screen too.
  const std::vector<Case> cases = {
      {"1920x1080", 1920, 1080, 0, true},
      {"1280x720", 1280, 720, 0, true},
      {"1280x719", 1280, 719, 0, false},
      {"1279x720", 1279, 720, 0, false},
      {"services off", 1920, 1080, 1, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    game::resetStatics("AdsCallerManager");
    startLoaded({.width = c.width, .height = c.height});
    e_->prefs().setInt(keys::PServicesDB, c.pservices);
    // The banner has loaded and been hidden again by now, so anything on screen after the next
    // call is that call's doing.
    ASSERT_FALSE(bannerOnScreen());
    manager_->ShowBanner();
    EXPECT_EQ(bannerOnScreen(), c.effect);
    // Goes round the manager to put the banner on screen, so that hiding can be tested even where
    // ShowBanner had no effect.
    manager_->bannerView->show();  // as if shown earlier
    manager_->HideBanner();
    // When the gate is closed, HideBanner does nothing either and the banner stays visible, hence
    // the negation.
    EXPECT_EQ(bannerOnScreen(), !c.effect);
    e_.reset();
  }
}

TEST_F(AdsManager, ABannerThatLoadsAfterShowIsHiddenNextFrame) {
  // Frame 1 requests the banner, frames 2 and 3 pass while it loads, and it arrives in frame 4.
  start({.width = 1280, .height = 720, .ads = {"standIn.latency=3"}});
  e_->frame();
  manager_->ShowBanner();  // still loading
  e_->runFrames(2);
  EXPECT_FALSE(bannerOnScreen());
  e_->frame();  // loaded now: shown at the start of the frame, hidden by its update
  EXPECT_FALSE(bannerOnScreen());
  // The log proves that the banner did appear for a moment; the check on the screen alone would
  // also pass if it had not loaded.
  EXPECT_TRUE(e_->log().contains("banner shown: 320x50 top"));
  EXPECT_TRUE(e_->log().contains("banner hidden: 320x50 top"));
  // The hiding belongs to the load event, which has now been dealt with, so a banner shown from
  // here on is left alone.
  manager_->ShowBanner();
  EXPECT_TRUE(bannerOnScreen());
  e_->runFrames(3);
  EXPECT_TRUE(bannerOnScreen()) << "shown on request, it stays";
}

TEST_F(AdsManager, BannerEventsLogAndSetTheCounter) {
  startLoaded({.ads = {"standIn.fill.banner=noFill"}});
  EXPECT_TRUE(e_->log().contains("HandleFailedToReceiveAd event received with message: No fill"));
  // A failed load leaves the counter at 0, so later frames have no banner to hide.
  EXPECT_EQ(AdsCallerManager::BannerAdCounter.load(), 0);
  manager_->ShowBanner();
  EXPECT_FALSE(bannerOnScreen()) << "nothing loaded, nothing shown";
  EXPECT_EQ(ads_->count("banner create"), 1) << "no retry";

  game::resetStatics("AdsCallerManager");
  e_.reset();
  startLoaded();
  manager_->ShowBanner();
  // One tap raises the opened, left-application and closed events, which reach three separate
  // handlers.
  ads_->tapBanner(*manager_->bannerView);
  for (const char* line : {"HandleAdOpened event received", "HandleAdLeftApplication event received",
                           "HandleAdClosed event received"})
    EXPECT_TRUE(e_->log().contains(line)) << line;
}

// ---------------------------------------------------------------------------
// One instance for the whole run

TEST_F(AdsManager, SurvivesSceneLoadsAsTheOneInstance) {
  startLoaded();
  // A handle turns false once its object is destroyed, where a raw pointer would simply dangle.
  Handle<AdsCallerManager> first = manager_;
  EXPECT_EQ(AdsCallerManager::Instance(), manager_);
  // Put there by hand so that the copy's clearing of the report can be seen.
  e_->prefs().setInt(keys::RewardWacthed, 1);

  e_->loadScene(1);  // holds a second copy
  e_->frame();
  EXPECT_EQ(pref(keys::RewardWacthed), 0) << "the copy clears the report before it goes";
  // The copy needs this second frame to be gone, while the rest of its scene stays.
  e_->frame();
  EXPECT_EQ(e_->find("AdsCopy"), nullptr);
  EXPECT_NE(e_->find("menu"), nullptr);
  ASSERT_TRUE(first);
  EXPECT_EQ(AdsCallerManager::_instance.get(), first.get());
  EXPECT_EQ(e_->findObjectsOfType<AdsCallerManager>().size(), 1u);

  // Goes from a scene without a copy to one with it and back, so both survival and the removal of
  // a duplicate are exercised again.
  for (int scene : {2, 1, 2}) {
    e_->loadScene(scene);
    e_->runFrames(2);
  }
  ASSERT_TRUE(first);
  EXPECT_EQ(AdsCallerManager::Instance(), first.get());
  EXPECT_EQ(e_->findObjectsOfType<AdsCallerManager>().size(), 1u);
  EXPECT_EQ(ads_->initializeCount(), 1) << "no copy ran a first frame";
  EXPECT_EQ(ads_->count("rewarded video load"), 1);

  // Checks that the surviving manager still serves the mailbox after all the loads, rather than
  // merely existing.
  e_->prefs().setInt(keys::LvlCompleteAdCallDB, 1);
  e_->frame();
  EXPECT_EQ(pref(keys::LvlCompleteAdCallDB), 0);
  EXPECT_EQ(shows(), 1);
}

TEST_F(AdsManager, InstanceFindsAManagerAndKeepsIt) {
  EXPECT_EQ(AdsCallerManager::Instance(), nullptr) << "no engine";
  startLoaded();
  // Clears the stored instance while the manager lives on, which forces the lookup below to search
  // the engine.
  game::resetStatics("AdsCallerManager");  // as if it had never registered itself
  Handle<AdsCallerManager> found = AdsCallerManager::Instance();
  EXPECT_EQ(found.get(), manager_);
  // Scene 2 has no manager of its own, so the handle stays true only if the one that was found
  // outlives the change of scene.
  e_->loadScene(2);
  e_->frame();
  EXPECT_TRUE(found) << "made persistent when found";

  e_->destroy(&manager_->gameObject());
  // The destroyed manager is gone after this frame, and the lookup must then give null rather than
  // the old pointer.
  e_->frame();
  EXPECT_EQ(AdsCallerManager::Instance(), nullptr);
}

TEST_F(AdsManager, WorksWithoutAnAdvertisingService) {
  e_ = std::make_unique<Engine>();
  game::registerFrontendTypes(e_->registry());
  // The device is installed but no advertising service is, so each call below has to manage
  // without one.
  Device::install(*e_);
  e_->registerScene({0, "boot", [](Engine& e) { e.createObject("ads")->addComponent<AdsCallerManager>(); }});
  e_->loadSceneNow(0);
  auto* m = e_->findObjectOfType<AdsCallerManager>();
  e_->prefs().setInt(keys::LvlCompleteAdCallDB, 1);
  e_->prefs().setInt(keys::RewardAdCallDB, 1);
  e_->runFrames(3);
  m->ShowBanner();
  m->HideBanner();
  m->LevelCompleteAdCall();
  m->RewardedAdShowMultiple();
  m->ShowRewardBasedVideo();
  EXPECT_TRUE(e_->log().contains("AdsCallerManager: no advertising service"));
  // Three frames and five direct calls add up to a single error line; the absence is not reported
  // again on every use.
  EXPECT_EQ(e_->log().errorCount(), 1u);
  // The reward key is cleared even though there is no service to show a video.
  EXPECT_EQ(pref(keys::RewardAdCallDB), 0);
}

TEST_F(AdsManager, BadAdvertSettingsNameTheKey) {
  // Pairs a bad assignment with the key its error must name. The birthdays are a day that does not
  // exist and a wrong format; the device ids are one too short and one with letters outside
  // hexadecimal; the policy addresses use a scheme other than https.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"request.birthday=1985-02-30", "request.birthday"},
      {"request.birthday=01/01/1985", "request.birthday"},
      {"request.testDevice=12345", "request.testDevice"},
      {"request.testDevice=3F9A1C7E5B2D48A6904E1F7C2B8D6AZZ", "request.testDevice"},
      {"request.gender=robot", "request.gender"},
      {"request.childDirected=perhaps", "request.childDirected"},
      {"request.extraKey=", "request.extraKey"},
      {"privacyPolicyUrl=http://example.com/privacy", "privacyPolicyUrl"},
      {"privacyPolicyUrl=javascript:alert(1)", "privacyPolicyUrl"},
  };
  for (const auto& [assignment, key] : cases) {
    SCOPED_TRACE(assignment);
    // Read afresh for each case, so the one override is the only bad value and an error cannot
    // come from an earlier case.
    Settings s = Settings::fromFile(kAdsSettings);
    s.applyOverride(assignment);
    try {
      game::AdsSettings::read(s);
      ADD_FAILURE() << "accepted";
    } catch (const SettingsError& err) {
      // The key is looked for in quotes, which tells it apart from the same text inside the
      // assignment.
      EXPECT_NE(std::string(err.what()).find("'" + key + "'"), std::string::npos) << err.what();
    }
  }
  // A bad value leaves the manager running with no adverts to show, and says why.
  start({.ads = {"request.birthday=1985-13-01"}});
  // No frame has run at this point: the bad value is already reported while the first scene loads.
  EXPECT_TRUE(e_->log().contains("request.birthday"));
  EXPECT_TRUE(e_->log().contains("--set request.birthday=1985-13-01"));
}

TEST_F(AdsManager, RegisteredForScenesWithItsBindings) {
  startLoaded();
  const TypeInfo* t = e_->registry().find("AdsCallerManager");
  ASSERT_NE(t, nullptr);
  for (const char* f : {"EnableTestAds", "UseBanner", "RammmSize"}) EXPECT_NE(t->field(f), nullptr) << f;
  e_->prefs().setInt(keys::PServicesDB, 0);
  // The methods are called through the registry by name, so renaming one on the class alone would
  // break this binding.
  t->method("ShowBanner")->call(*manager_, MethodArg::none());
  EXPECT_TRUE(bannerOnScreen());
  t->method("HideBanner")->call(*manager_, MethodArg::none());
  EXPECT_FALSE(bannerOnScreen());
  t->method("RewardedAdShowMultiple")->call(*manager_, MethodArg::none());
  EXPECT_EQ(videoShows(), 1);
  game::registerFrontendTypes(e_->registry());  // a second registration is harmless
}

}  // namespace
