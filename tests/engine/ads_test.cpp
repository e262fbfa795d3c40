// The advertising service's stand-in: load outcomes, latency, threads,
// destruction and what it shows.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/services/Ads.h"
#include "engine/services/Device.h"
#include "engine/services/Settings.h"

namespace {

using namespace engine;
using Fill = AdServiceStandIn::Fill;

// DS_SOURCE_DIR has to come from the build as a string, because it is turned into a std::string
// before the rest of the path is appended.
const std::string kAdsSettings = std::string(DS_SOURCE_DIR) + "/content/settings/ads.json";

// A fresh engine with a device and the stand-in, made from the shipped
// settings plus overrides.
struct World {
  // Settings are layered, and the later layer wins: the shipped file, then zero latency counted in
  // frames, then the test's own overrides. A test that passes standIn.latency=2 therefore gets 2
  // frames, and one that passes nothing has its loads end without a frame being run.
  explicit World(std::vector<std::string> overrides = {}) {
    Settings s = Settings::fromFile(kAdsSettings);
    s.applyOverrides({"standIn.latency=0", "standIn.latencyUnit=frames"});
    s.applyOverrides(overrides);
    device = &Device::install(engine, Settings());
    ads = &AdServiceStandIn::install(engine, s);
  }
  // The two pointers below refer to services installed in this engine, so they must not be used
  // once the World is gone.
  Engine engine;
  Device* device;
  AdServiceStandIn* ads;
};

// Turning entries into text lets a test compare a whole journal, order included, with a single
// EXPECT_EQ.
std::vector<std::string> texts(const std::vector<AdServiceStandIn::Entry>& entries) {
  std::vector<std::string> out;
  for (const auto& e : entries) out.push_back(e.text());
  return out;
}

// The events of the journal, as text.
std::vector<std::string> events(const AdServiceStandIn& ads) {
  // Entries for calls, such as a load or a show, are dropped here, so what remains is what the
  // service reported back and not what the test asked for.
  std::vector<std::string> out;
  for (const auto& e : ads.journal())
    if (e.event) out.push_back(e.text());
  return out;
}

// ---------------------------------------------------------------------------

struct OutcomeCase {
  const char* label;
  std::vector<std::string> overrides;
  // Applied to the device after the World is built, so it is not part of the settings overrides.
  Reachability reachability;
  // An empty unit is a case of its own: the load has to fail with "Invalid unit id" even though
  // the network and the fill are good.
  const char* unit;
  // What a load of the banner, the interstitial and the rewarded video ends with.
  const char* banner;
  const char* interstitial;
  const char* rewarded;
};

// Runs each case in a fresh World and loads one ad of each format. The handlers write the outcome
// into a string, which is then compared with the table. No frame is run, so with zero latency the
// outcome must already be there when loadAd returns.
TEST(AdsStandIn, LoadOutcomesFollowFillReachabilityAndUnit) {
  const std::vector<OutcomeCase> cases = {
      {"filled", {}, Reachability::Wifi, "u", "loaded", "loaded", "loaded"},
      {"filled on a mobile network", {}, Reachability::Carrier, "u", "loaded", "loaded", "loaded"},
      {"no fill", {"standIn.fill=noFill"}, Reachability::Wifi, "u", "failed: No fill", "failed: No fill",
       "failed: No fill"},
      {"network error", {"standIn.fill=networkError"}, Reachability::Wifi, "u", "failed: Network error",
       "failed: Network error", "failed: Network error"},
      {"offline", {}, Reachability::None, "u", "failed: Network error", "failed: Network error",
       "failed: Network error"},
      {"offline wins over no fill", {"standIn.fill=noFill"}, Reachability::None, "u", "failed: Network error",
       "failed: Network error", "failed: Network error"},
      {"empty unit", {}, Reachability::Wifi, "", "failed: Invalid unit id", "failed: Invalid unit id",
       "failed: Invalid unit id"},
      {"one format overridden", {"standIn.fill.interstitial=noFill"}, Reachability::Wifi, "u", "loaded",
       "failed: No fill", "loaded"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    World w(c.overrides);
    // The network state changes after both services are installed, so the outcome has to follow
    // the device's current state and not a copy taken at install.
    w.device->setReachability(c.reachability);
    // A string that stays empty means that neither handler ran, which matches no expected value
    // and so fails the case.
    std::string banner, interstitial, rewarded;
    // Makes a pair of handlers that write to the same string. They capture a reference to the
    // caller's variable, so banner, interstitial and rewarded must outlive the deliveries.
    auto record = [](std::string& out) {
      return std::pair{[&out] { out = "loaded"; }, [&out](const std::string& m) { out = "failed: " + m; }};
    };

    auto b = w.ads->createBanner(c.unit, kStandardBanner, AdPosition::Top);
    auto [bl, bf] = record(banner);
    // Handlers are subscribed before loadAd because a load without latency ends inside that call;
    // a later subscription would miss the event.
    b->onAdLoaded.subscribe(bl);
    b->onAdFailedToLoad.subscribe(bf);
    b->loadAd(AdRequest());

    auto i = w.ads->createInterstitial(c.unit);
    auto [il, iff] = record(interstitial);
    i->onAdLoaded.subscribe(il);
    i->onAdFailedToLoad.subscribe(iff);
    i->loadAd(AdRequest());

    // The service has one rewarded video, and its unit is passed with each load. Banners and
    // interstitials get theirs when they are created.
    RewardedVideo& v = w.ads->rewardedVideo();
    auto [rl, rf] = record(rewarded);
    v.onAdLoaded.subscribe(rl);
    v.onAdFailedToLoad.subscribe(rf);
    v.loadAd(AdRequest(), c.unit);

    EXPECT_EQ(banner, c.banner);
    EXPECT_EQ(interstitial, c.interstitial);
    EXPECT_EQ(rewarded, c.rewarded);
    // The state read back has to agree with the event: loaded after onAdLoaded, not loaded after
    // any failure.
    EXPECT_EQ(i->isLoaded(), std::string(c.interstitial) == "loaded");
    EXPECT_EQ(v.isLoaded(), std::string(c.rewarded) == "loaded");
  }
}

// Checks in which frame a load ends for latencies given in frames and in seconds. The load is
// asked for in frame 1, so a latency of 3 frames ends it in frame 1 + 3 = 4.
TEST(AdsStandIn, LatencyCountsFramesOrRealSeconds) {
  struct Case {
    const char* label;
    std::vector<std::string> overrides;
    float timeScale;
    std::int64_t loadedInFrame;  // the load is asked for in frame 1
  };
  // 16 667 us frames: 0.1 s has passed in frame 7 (6 frames after the load).
  const std::vector<Case> cases = {
      {"1 frame", {"standIn.latency=1"}, 1, 2},
      {"3 frames", {"standIn.latency=3"}, 1, 4},
      {"0.1 s", {"standIn.latency=0.1", "standIn.latencyUnit=seconds"}, 1, 7},
      {"0.1 s of real time while paused", {"standIn.latency=0.1", "standIn.latencyUnit=seconds"}, 0, 7},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    World w(c.overrides);
    // A time scale of 0 holds game time. The case that uses it still expects frame 7, so a latency
    // in seconds must be measured on unscaled time.
    w.engine.time().setTimeScale(c.timeScale);
    w.engine.frame();
    auto i = w.ads->createInterstitial("u");
    i->loadAd(AdRequest());
    while (!i->isLoaded() && w.engine.time().frameCount() < 20) w.engine.frame();
    // The loop above gives up at frame 20, so a load that does not end fails here and does not
    // hang the test. For 0.1 s, 5 frames give 83 335 us, which is too short, and the sixth reaches
    // 100 002 us, hence frame 7.
    EXPECT_EQ(w.engine.time().frameCount(), c.loadedInFrame);
    const auto loaded = w.ads->entries("interstitial loaded");
    ASSERT_EQ(loaded.size(), 1u);
    // The journal stamps an entry with the frame of its delivery, which must match the frame in
    // which isLoaded turned true.
    EXPECT_EQ(loaded[0].frame, c.loadedInFrame);
    EXPECT_TRUE(loaded[0].mainThread);
  }
}

// The first load is asked for in frame 0 and would be due in frame 2. The second, asked for in
// frame 1, is due in frame 3. Running on to frame 5 covers both, so a count of 1 shows that the
// first was dropped and not just delayed.
TEST(AdsStandIn, ANewerLoadReplacesOneInFlight) {
  World w({"standIn.latency=2"});
  auto i = w.ads->createInterstitial("u");
  int loaded = 0;
  i->onAdLoaded.subscribe([&] { ++loaded; });
  i->loadAd(AdRequest());
  w.engine.frame();
  i->loadAd(AdRequest().addKeyword("second"));
  w.engine.runFrames(4);
  EXPECT_EQ(loaded, 1);
  // The remembered request must be the replacing one, keyword included.
  EXPECT_EQ(w.ads->lastRequest(i->id())->keywords, std::vector<std::string>{"second"});
}

// Both loads need 2 frames and are destroyed after 1, so they are still in flight. The 5 further
// frames go well past the point where they would have been delivered.
TEST(AdsStandIn, NothingIsDeliveredAfterDestroy) {
  World w({"standIn.latency=2"});
  auto b = w.ads->createBanner("u", kStandardBanner, AdPosition::Top);
  auto i = w.ads->createInterstitial("u");
  int calls = 0;
  b->onAdLoaded.subscribe([&] { ++calls; });
  i->onAdLoaded.subscribe([&] { ++calls; });
  b->loadAd(AdRequest());
  i->loadAd(AdRequest());
  w.engine.frame();
  b->destroy();
  i->destroy();
  w.engine.runFrames(5);
  EXPECT_EQ(calls, 0);
  EXPECT_FALSE(i->isLoaded());
  // The service still accepts a destroyed banner in this query and answers that it is not on
  // screen.
  EXPECT_FALSE(w.ads->onScreen(*b));

  // Calls on a destroyed object do nothing and are not journaled.
  const size_t before = w.ads->journal().size();
  b->show();
  b->loadAd(AdRequest());
  i->loadAd(AdRequest());
  i->show();
  b->destroy();
  w.engine.runFrames(3);
  // Comparing the size before and after catches a call that was journaled as well as an event that
  // got through.
  EXPECT_EQ(w.ads->journal().size(), before);
  EXPECT_EQ(calls, 0);
}

// Checks that no handler is still running once destroy has returned. The flag is raised right
// after destroy, so a handler that outlasted the call would find it set and be counted as late.
TEST(AdsStandIn, DestroyWaitsForADeliveryInFlightOnTheWorker) {
  World w({"standIn.eventThread=worker"});
  std::atomic<int> late{0};
  std::atomic<int> delivered{0};
  for (int n = 0; n < 200; ++n) {
    // Each round has its own flag, held by a shared pointer that the handler copies. A handler
    // therefore reads the flag of its own round, and the flag lives as long as the handler does.
    auto gone = std::make_shared<std::atomic<bool>>(false);
    auto i = w.ads->createInterstitial("u");
    i->onAdLoaded.subscribe([gone, &late, &delivered] {
      // The pause stretches the handler, so that a destroy which did not wait would have time to
      // return and raise the flag before it is read.
      std::this_thread::sleep_for(std::chrono::microseconds(20));
      if (*gone) ++late;
      ++delivered;
    });
    i->loadAd(AdRequest());  // due at once: the worker may be delivering right now
    // Odd rounds wait a little before destroying, so that destroy meets the worker at differing
    // points.
    if (n % 2) std::this_thread::sleep_for(std::chrono::microseconds(10));
    i->destroy();
    *gone = true;
  }
  // The counters are declared after the World and so are destroyed before it. Waiting here ensures
  // that no handler still refers to them when the test ends.
  w.ads->waitIdle();
  EXPECT_EQ(late.load(), 0);
  // Only an upper bound holds here: a load gives at most one event, and one destroyed before its
  // delivery gives none.
  EXPECT_LE(delivered.load(), 200);
}

// The handler is removed after the load was asked for but before it is due. The subscribers must
// therefore be looked up at delivery and not when loadAd is called.
TEST(AdsStandIn, UnsubscribedHandlersAreNotCalled) {
  World w({"standIn.latency=1"});
  RewardedVideo& v = w.ads->rewardedVideo();
  int first = 0, second = 0;
  // The returned subscription is what unsubscribe takes; the second handler discards its own and
  // stays until the end.
  const AdSubscription a = v.onAdLoaded.subscribe([&] { ++first; });
  v.onAdLoaded.subscribe([&] { ++second; });
  v.loadAd(AdRequest(), "u");
  v.onAdLoaded.unsubscribe(a);
  w.engine.frame();
  EXPECT_EQ(first, 0);
  EXPECT_EQ(second, 1);
  EXPECT_EQ(v.onAdLoaded.subscriberCount(), 1u);
}

// Follows one event from the worker to the main thread. The handler runs on the worker during
// frame 2, while the work it posts and the line it logs wait until the main thread runs frame 3.
TEST(AdsStandIn, WorkerEventsHandOverToTheMainThreadNextFrame) {
  World w({"standIn.eventThread=worker", "standIn.latency=1"});
  const auto mainId = std::this_thread::get_id();
  // Starts as true, so the check for false further down passes only if the handler really ran and
  // found itself on another thread.
  std::atomic<bool> handlerOnMain{true};
  std::atomic<int> handled{0};
  std::thread::id postedOn;
  // The value -1 stands for "not run yet", since no frame has that number. Neither this nor
  // postedOn is atomic: they are written by the posted work, which runs on the main thread that
  // also reads them.
  std::int64_t postedInFrame = -1;

  auto i = w.ads->createInterstitial("u");
  i->onAdLoaded.subscribe([&] {
    handlerOnMain = std::this_thread::get_id() == mainId;
    w.ads->log("line from the handler");
    w.ads->post([&] {
      postedOn = std::this_thread::get_id();
      postedInFrame = w.engine.time().frameCount();
    });
    ++handled;
  });
  w.engine.frame();           // frame 1: the load is asked for
  i->loadAd(AdRequest());
  w.engine.frame();           // frame 2: due, handed to the worker
  // Waits for the handler to finish before its results are read. It does not run posted work, as
  // the checks below show.
  w.ads->waitIdle();
  ASSERT_EQ(handled.load(), 1);
  EXPECT_FALSE(handlerOnMain.load());
  EXPECT_EQ(postedInFrame, -1) << "posted work waits for the main thread";
  EXPECT_FALSE(w.engine.log().contains("line from the handler"));

  w.engine.frame();           // frame 3
  EXPECT_EQ(postedOn, mainId);
  EXPECT_EQ(postedInFrame, 3);
  EXPECT_TRUE(w.engine.log().contains("line from the handler"));
  const auto loaded = w.ads->entries("interstitial loaded");
  ASSERT_EQ(loaded.size(), 1u);
  // The journal records which thread delivered an event, and for this one it was the worker.
  EXPECT_FALSE(loaded[0].mainThread);
}

// The World ends while handlers may still be queued. The counter and the ads are declared outside
// its scope, so handlers and held ads stay valid while the engine shuts down.
TEST(AdsStandIn, EngineShutdownWithEventsInFlightDeliversNothing) {
  std::atomic<int> delivered{0};
  std::vector<std::shared_ptr<InterstitialAd>> held;  // outlives the engine
  {
    World w({"standIn.eventThread=worker"});
    for (int n = 0; n < 20; ++n) {
      auto i = held.emplace_back(w.ads->createInterstitial("u"));
      i->onAdLoaded.subscribe([&] {
        // One millisecond for each of 20 handlers keeps the worker occupied, so that shutdown can
        // meet unfinished work.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ++delivered;
      });
      i->loadAd(AdRequest());
    }
  }  // the worker stops; what it had not delivered is dropped
  // How many were delivered before the stop is left open. What counts is that the number no longer
  // changes, which the 5 ms wait would reveal.
  const int after = delivered.load();
  std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_EQ(delivered.load(), after);
  for (auto& i : held) {  // objects kept past their service go quiet
    i->loadAd(AdRequest());
    i->show();
    i->destroy();
    EXPECT_FALSE(i->isLoaded());
  }
}

// A show uses up the loaded ad: it gives its events once, and the next show needs another load.
// The table covers rewarded videos with a whole reward, with a fractional reward and with none,
// and the end of the test repeats the rule for an interstitial.
TEST(AdsStandIn, ShowingConsumesTheLoad) {
  struct Case {
    const char* label;
    std::vector<std::string> overrides;
    std::vector<std::string> events;  // of the show
  };
  const std::vector<Case> cases = {
      {"watched", {"standIn.rewardAmount=10", "standIn.rewardType=coins"},
       {"rewarded video opening", "rewarded video started", "rewarded video rewarded: 10 coins",
        "rewarded video closed"}},
      {"fractional reward", {"standIn.rewardAmount=2.5", "standIn.rewardType=gems"},
       {"rewarded video opening", "rewarded video started", "rewarded video rewarded: 2.5 gems",
        "rewarded video closed"}},
      {"closed early", {"standIn.rewardOutcome=closedEarly"},
       {"rewarded video opening", "rewarded video started", "rewarded video closed"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    World w(c.overrides);
    RewardedVideo& v = w.ads->rewardedVideo();
    std::vector<AdReward> rewards;
    v.onAdRewarded.subscribe([&](const AdReward& r) { rewards.push_back(r); });
    v.show();  // not loaded: nothing
    // A show without a load is still journaled as a call, with its reason, yet it raises no event.
    EXPECT_EQ(texts(w.ads->entries("rewarded video show")), std::vector<std::string>{"rewarded video show: not loaded"});
    EXPECT_TRUE(events(*w.ads).empty());

    v.loadAd(AdRequest(), "u");
    // Clearing drops the events of the load, so the journal then holds just what the show adds.
    w.ads->clearJournal();
    v.show();
    EXPECT_EQ(events(*w.ads), c.events);
    EXPECT_FALSE(v.isLoaded());
    // The watched cases have four events, one of them the reward. The case that closes early has
    // three, so the handler must not have been called.
    EXPECT_EQ(rewards.size(), c.events.size() == 4 ? 1u : 0u);
    EXPECT_TRUE(w.engine.log().contains("rewarded video shown"));
    v.show();
    // The journal is not cleared between the two shows, so an unchanged number of events means
    // that the second one added none.
    EXPECT_EQ(events(*w.ads).size(), c.events.size()) << "a second show needs a new load";
  }

  World w;
  auto i = w.ads->createInterstitial("u");
  i->show();
  EXPECT_FALSE(w.engine.log().contains("interstitial shown"));
  i->loadAd(AdRequest());
  w.ads->clearJournal();
  i->show();
  EXPECT_EQ(events(*w.ads), (std::vector<std::string>{"interstitial opening", "interstitial closed"}));
  EXPECT_FALSE(i->isLoaded());
  EXPECT_TRUE(w.engine.log().contains("interstitial shown"));
}

// Destroys an interstitial directly after showing it. An onAdClosed handler that runs after
// destroy has returned would find the flag set and count as late.
TEST(AdsStandIn, DestroyingAShowingInterstitialEndsItsEvents) {
  World w({"standIn.eventThread=worker"});
  auto i = w.ads->createInterstitial("u");
  i->loadAd(AdRequest());
  // The load is settled first, so that show acts on a loaded ad and the test does not pass merely
  // because there was nothing to show.
  w.ads->waitIdle();
  ASSERT_TRUE(i->isLoaded());
  std::atomic<bool> gone{false};
  std::atomic<int> late{0};
  i->onAdClosed.subscribe([&] {
    if (gone) ++late;
  });
  i->show();
  i->destroy();
  gone = true;
  w.ads->waitIdle();
  EXPECT_EQ(late.load(), 0);
  // Destroying the ad does not take the show call out of the journal.
  EXPECT_EQ(w.ads->count("interstitial show"), 1);
}

// Being visible is the state that show and hide set; being on screen also needs a finished load.
// The test moves through the combinations, checks the log lines that go with them, and then taps
// and destroys the banner.
TEST(AdsStandIn, BannerIsOnScreenWhileVisibleAndLoaded) {
  World w({"standIn.latency=1"});
  auto b = w.ads->createBanner("u", kMediumRectangle, AdPosition::TopLeft);
  EXPECT_TRUE(w.ads->visible(*b)) << "a new view is visible";
  b->loadAd(AdRequest());
  EXPECT_FALSE(w.ads->onScreen(*b)) << "nothing to show before it has loaded";
  w.engine.frame();
  EXPECT_TRUE(w.ads->onScreen(*b));
  EXPECT_TRUE(w.engine.log().contains("banner shown: 300x250 top-left"));

  b->hide();
  EXPECT_FALSE(w.ads->onScreen(*b));
  EXPECT_TRUE(w.engine.log().contains("banner hidden: 300x250 top-left"));
  // Reloading while hidden must leave the banner hidden, although a fresh ad has arrived by the
  // next frame.
  b->loadAd(AdRequest());
  w.engine.frame();
  EXPECT_FALSE(w.ads->onScreen(*b)) << "loading never changes the visibility";
  b->show();
  EXPECT_TRUE(w.ads->onScreen(*b));

  std::vector<std::string> seen;
  b->onAdOpening.subscribe([&] { seen.push_back("opening"); });
  b->onAdLeavingApplication.subscribe([&] { seen.push_back("leaving"); });
  b->onAdClosed.subscribe([&] { seen.push_back("closed"); });
  // One tap gives three events in a fixed order, from opening the ad to coming back to the game.
  w.ads->tapBanner(*b);
  EXPECT_EQ(seen, (std::vector<std::string>{"opening", "leaving", "closed"}));

  // The earlier hide logged the same "banner hidden" line, so the log is cleared to make the check
  // below depend on destroy alone.
  w.engine.log().clear();
  b->destroy();
  EXPECT_FALSE(w.ads->onScreen(*b));
  EXPECT_TRUE(w.engine.log().contains("banner hidden: 300x250 top-left"));
  w.ads->tapBanner(*b);
  EXPECT_EQ(seen.size(), 3u) << "a destroyed banner cannot be tapped";
}

// Checks the journal as a full list, so a missing, extra or misplaced entry fails. With no
// latency, each load is followed at once by its loaded entry.
TEST(AdsStandIn, JournalKeepsCallsRequestsAndInitialisation) {
  World w;
  int completions = 0;
  w.ads->initialize([&] { ++completions; });
  // Called without a completion. The call is counted and journaled as "initialized" all the same,
  // while completions stays at 1.
  w.ads->initialize();
  EXPECT_EQ(w.ads->initializeCount(), 2);
  EXPECT_EQ(completions, 1);

  // Sets many fields at once, so the comparisons below would notice if one were lost on the way
  // into the service.
  AdRequest r;
  r.addTestDevice(AdRequest::kSimulatorDevice)
      .addKeyword("game")
      .setGender(AdGender::Female)
      .setBirthday({2000, 2, 29})
      .tagForChildDirectedTreatment(true)
      .addExtra("k", "v");
  auto b = w.ads->createBanner("unit-b", kStandardBanner, AdPosition::Top);
  b->loadAd(r);
  w.ads->rewardedVideo().loadAd(r, "unit-r");
  EXPECT_EQ(w.ads->lastRequest(b->id()), r);
  EXPECT_EQ(w.ads->lastRequest(0), r);
  // An id that no load was made for gives an empty result and does not throw.
  EXPECT_FALSE(w.ads->lastRequest(999).has_value());

  EXPECT_EQ(texts(w.ads->journal()),
            (std::vector<std::string>{"initialize", "initialized", "initialize", "initialized",
                                      "banner create: 320x50 top", "banner load", "banner loaded",
                                      "rewarded video load", "rewarded video loaded"}));
  const auto created = w.ads->entries("banner create");
  // The entry's text gives the size and the position; the unit and the object's id have fields of
  // their own.
  EXPECT_EQ(created[0].unitId, "unit-b");
  EXPECT_EQ(created[0].object, b->id());
  EXPECT_EQ(w.ads->entries("rewarded video load")[0].unitId, "unit-r");
}

// A bad value must be refused at install, with a message that names both where it came from and
// its key. For the first case that means the text "--set standIn.fill=full" and the quoted key
// 'standIn.fill'.
TEST(AdsStandIn, BadSettingsNameTheirOriginAndKey) {
  struct Case {
    const char* assignment;
    const char* key;
  };
  const std::vector<Case> cases = {
      {"standIn.fill=full", "standIn.fill"},
      {"standIn.fill.banner=sometimes", "standIn.fill.banner"},
      {"standIn.latency=-1", "standIn.latency"},
      {"standIn.latency=1.5", "standIn.latency"},  // frames are whole
      {"standIn.latencyUnit=minutes", "standIn.latencyUnit"},
      {"standIn.eventThread=main", "standIn.eventThread"},
      {"standIn.rewardAmount=lots", "standIn.rewardAmount"},
      {"standIn.rewardOutcome=maybe", "standIn.rewardOutcome"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.assignment);
    Engine e;
    Settings s;
    // This stands outside the try block, so taking the override must succeed; the value is judged
    // when the service is installed.
    s.applyOverride(c.assignment);
    try {
      AdServiceStandIn::install(e, s);
      ADD_FAILURE() << "accepted";
    } catch (const SettingsError& err) {
      EXPECT_NE(std::string(err.what()).find(std::string("--set ") + c.assignment), std::string::npos) << err.what();
      EXPECT_NE(std::string(err.what()).find(std::string("'") + c.key + "'"), std::string::npos) << err.what();
    }
  }

  namespace fs = std::filesystem;
  // The process id in the name keeps test processes that run side by side from sharing the file.
  const fs::path file = fs::path(::testing::TempDir()) / ("ads_bad_" + std::to_string(getpid()) + ".json");
  // The temporary stream is destroyed at the end of this statement, which flushes and closes the
  // file before fromFile reads it.
  std::ofstream(file) << R"({"standIn.latency": "soon"})";
  Engine e;
  try {
    AdServiceStandIn::install(e, Settings::fromFile(file.string()));
    ADD_FAILURE() << "accepted";
  } catch (const SettingsError& err) {
    // For a value read from a file the origin is the path, where an override gives its --set text.
    EXPECT_NE(std::string(err.what()).find(file.string()), std::string::npos) << err.what();
    EXPECT_NE(std::string(err.what()).find("standIn.latency"), std::string::npos) << err.what();
  }
  fs::remove(file);
}

TEST(AdsStandIn, ReachedThroughTheEngineLikeTheDevice) {
  // Holds even after other tests in the same process, so an engine has to take its service with it
  // when it ends.
  EXPECT_EQ(AdService::find(), nullptr);
  Engine e;
  EXPECT_EQ(AdService::find(), nullptr);
  EXPECT_THROW(AdService::current(), MissingReference);
  AdServiceStandIn& a = AdServiceStandIn::install(e);
  EXPECT_EQ(&AdService::current(), &a);
  EXPECT_EQ(&AdServiceStandIn::current(), &a);
  // A second service in one engine is refused and does not replace the first.
  EXPECT_THROW(AdServiceStandIn::install(e), std::logic_error);
  EXPECT_NE(a.sampleUnitId(AdFormat::Banner), a.sampleUnitId(AdFormat::Interstitial));
}

}  // namespace

// Work an event posts while the events of a frame are released runs on the
// next frame, whichever thread delivered the event: the batch of the frame is
// taken before anything is released.
TEST(AdsStandIn, WorkPostedByAnEventDueThisFrameRunsNextFrameOnEitherThread) {
  for (const char* thread : {"caller", "worker"}) {
    SCOPED_TRACE(thread);
    // Repeating the run lets the worker's timing vary; the outcome must be the same each time.
    for (int run = 0; run < 50; ++run) {
      World w({std::string("standIn.eventThread=") + thread, "standIn.latency=1"});
      std::int64_t ranInFrame = -1;
      auto i = w.ads->createInterstitial("u");
      i->onAdLoaded.subscribe([&] { w.ads->post([&] { ranInFrame = w.engine.time().frameCount(); }); });
      w.engine.frame();  // frame 1: the load is asked for
      i->loadAd(AdRequest());
      w.engine.frame();  // frame 2: due and delivered
      w.ads->waitIdle();
      // The event was delivered in frame 2, so posted work that ran in that same frame would
      // already have changed the -1.
      EXPECT_EQ(ranInFrame, -1);
      w.engine.frame();  // frame 3: the posted work
      ASSERT_EQ(ranInFrame, 3);
    }
  }
}

// A banner's shown and hidden lines follow its state in order, though its
// load ends on the worker while the main thread shows and hides it.
TEST(AdsStandIn, BannerLinesAgreeWithItsFinalState) {
  for (int run = 0; run < 200; ++run) {
    World w({"standIn.eventThread=worker", "standIn.latency=0"});
    auto b = w.ads->createBanner("u", kStandardBanner, AdPosition::Top);
    b->loadAd(AdRequest());  // loaded on the worker, now
    // Even k hides and odd k shows, so the loop ends on a show at k = 19. Odd runs then hide once
    // more, which makes the final state alternate from run to run.
    for (int k = 0; k < 20; ++k) (k % 2 ? b->show() : b->hide());
    if (run % 2) b->hide();
    w.ads->waitIdle();
    w.engine.frame();  // the worker's lines reach the log
    std::string last;
    int shown = 0, hidden = 0;
    for (const auto& line : w.engine.log().lines()) {
      // The comma joins both assignments under the one if, and rfind at position 0 tests for a
      // prefix. After the loop, last holds the kind of the newest banner line.
      if (line.text.rfind("banner shown", 0) == 0) ++shown, last = "shown";
      if (line.text.rfind("banner hidden", 0) == 0) ++hidden, last = "hidden";
    }
    const bool on = w.ads->onScreen(*b);
    // A banner on screen must have "shown" as its last line. One that is off screen must have
    // "hidden", or no line at all if it was not shown before.
    ASSERT_EQ(on ? "shown" : (shown ? "hidden" : ""), last) << "run " << run;
    // Shown and hidden lines have to alternate. If the load ends before the loop, an even run logs
    // 11 shown and 10 hidden, a difference of 1; the extra hide of an odd run makes it 11 and 11.
    ASSERT_EQ(shown - hidden, on ? 1 : 0) << "run " << run;
  }
}

// Events the main thread hands to the worker are delivered before the call
// that handed them over returns: they run on the worker, at a fixed point of
// the frame, so what the game reads of them (isLoaded, the journal) repeats.
TEST(AdsStandIn, HandedOverEventsAreDeliveredBeforeTheCallReturns) {
  for (int run = 0; run < 200; ++run) {
    World w({"standIn.eventThread=worker", "standIn.latency=0"});
    auto i = w.ads->createInterstitial("u");
    i->loadAd(AdRequest());
    // There is no waitIdle and no frame in between: the load must have been delivered by the time
    // loadAd returns.
    ASSERT_TRUE(i->isLoaded()) << "run " << run;
    i->show();
    ASSERT_EQ(w.ads->count("interstitial closed"), 1) << "run " << run;
    EXPECT_FALSE(w.ads->entries("interstitial closed")[0].mainThread);
  }
}
