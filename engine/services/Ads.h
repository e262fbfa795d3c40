#pragma once
// The advertising service: banner views, one interstitial at a time and the
// run-long rewarded video, as the game sees them.
//
// The game talks to AdService and its ad objects only. The one implementation
// here is AdServiceStandIn: it needs no network and makes its outcomes from
// settings, so every path the game takes can be driven by a test.
//
// Events and threads
//   Each ad object raises its events through AdEvent members. A service may
//   raise them on any thread, also from inside the call that caused them, so a
//   handler must only do thread-safe work: set an atomic, write a line through
//   AdService::log, or hand work to the main thread with AdService::post.
//   Posted work runs on the main thread at the service's next beginFrame, in
//   the order it was posted; components see its effects in that frame. Work
//   posted by an event delivered during a beginFrame (on any thread) waits for
//   the next one, so where an event runs never changes when its work does.
//   After destroy() of an ad object returns, none of its events is delivered
//   any more, not even those of a load still in flight; after unsubscribe()
//   returns, the handler is not running and is never called again.
//
// The stand-in (settings, defaults in brackets; content/settings/ads.json)
//   standIn.fill               how loads end: "loaded", "noFill" or
//                              "networkError"                              ["loaded"]
//   standIn.fill.banner, standIn.fill.interstitial, standIn.fill.rewarded
//                              the same for one format                [standIn.fill]
//   standIn.latency            how long a load takes, >= 0                      [1]
//   standIn.latencyUnit        "frames" (whole frames) or "seconds" of the
//                              engine's real (unscaled) clock             ["frames"]
//   standIn.eventThread        where events arrive: "caller" (the main thread:
//                              inside the call when nothing is to wait for,
//                              else in beginFrame) or "worker" (one background
//                              thread of the service; the main thread waits
//                              until the worker has delivered what it handed
//                              over, so runs repeat)                      ["caller"]
//   standIn.rewardAmount       the reward of a watched video                    [1]
//   standIn.rewardType                                                    ["coins"]
//   standIn.rewardOutcome      "watched" or "closedEarly" (no reward)     ["watched"]
//   Loads fail with "Network error" while the device's reachability is none
//   (sampled at the load call), and with "Invalid unit id" for an empty unit
//   id. Other settings in the table (the game's) are kept for settings().
//
//   What it models: a new banner view is visible, so it appears on screen as
//   soon as it has loaded, until hide(); show() and hide() only set that flag,
//   and loading never changes it. An interstitial or rewarded video shows only
//   when loaded; showing consumes the load: opening, then closed (a rewarded
//   video raises started and, when watched, rewarded in between). These show
//   events are due at once. Destroying an interstitial that is showing ends
//   the show with no further event. Every call and delivered event goes into
//   an ordered journal, and what a player would see ("banner shown ...",
//   "interstitial shown", "rewarded video shown", ...) into the engine log at
//   info level.

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/services/Settings.h"

namespace engine {

enum class AdFormat { Banner, Interstitial, Rewarded };

struct AdSize {
  int width = 0;
  int height = 0;
  bool operator==(const AdSize&) const = default;
};
inline constexpr AdSize kStandardBanner{320, 50};
inline constexpr AdSize kMediumRectangle{300, 250};

enum class AdPosition { Top, Bottom, TopLeft, TopRight, BottomLeft, BottomRight, Center };
// "top", "top-left", ...
const char* adPositionName(AdPosition p);

enum class AdGender { Unknown, Male, Female };

struct AdDate {
  int year = 0, month = 0, day = 0;
  bool operator==(const AdDate&) const = default;
};

// What a load asks for. Recorded by the stand-in, never sent anywhere.
struct AdRequest {
  // The test-device id that stands for any simulator or emulator.
  static constexpr const char* kSimulatorDevice = "SIMULATOR";

  std::vector<std::string> testDevices;
  std::vector<std::string> keywords;
  AdGender gender = AdGender::Unknown;
  std::optional<AdDate> birthday;
  std::optional<bool> childDirected;  // unset: not tagged either way
  std::vector<std::pair<std::string, std::string>> extras;

  AdRequest& addTestDevice(std::string id) { testDevices.push_back(std::move(id)); return *this; }
  AdRequest& addKeyword(std::string word) { keywords.push_back(std::move(word)); return *this; }
  AdRequest& setGender(AdGender g) { gender = g; return *this; }
  AdRequest& setBirthday(AdDate d) { birthday = d; return *this; }
  AdRequest& tagForChildDirectedTreatment(bool on) { childDirected = on; return *this; }
  AdRequest& addExtra(std::string key, std::string value) {
    extras.emplace_back(std::move(key), std::move(value));
    return *this;
  }
  bool operator==(const AdRequest&) const = default;
};

struct AdReward {
  double amount = 0;
  std::string type;
};

using AdSubscription = std::uint64_t;

// One event of an ad object. Thread-safe: subscribe and unsubscribe from any
// thread, also from inside a handler.
template <class... Args>
class AdEvent {
 public:
  using Handler = std::function<void(Args...)>;

  AdSubscription subscribe(Handler handler) {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    handlers_.emplace_back(++next_, std::move(handler));
    return next_;
  }
  // When it returns, the handler is not running (unless it is the caller) and
  // is never called again.
  void unsubscribe(AdSubscription id) {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    std::erase_if(handlers_, [id](const auto& h) { return h.first == id; });
  }
  size_t subscriberCount() const {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    return handlers_.size();
  }

  // For services: calls the handlers in subscription order. A handler removed
  // by an earlier one in the same raise is not called.
  void raise(Args... args) {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    const auto copy = handlers_;
    for (const auto& [id, handler] : copy) {
      const bool still = std::any_of(handlers_.begin(), handlers_.end(), [id = id](const auto& h) { return h.first == id; });
      if (still && handler) handler(args...);
    }
  }

 private:
  mutable std::recursive_mutex mutex_;
  std::vector<std::pair<AdSubscription, Handler>> handlers_;
  AdSubscription next_ = 0;
};

// A banner view: made for a unit at a size and position, then loaded.
class BannerView {
 public:
  virtual ~BannerView() = default;
  virtual int id() const = 0;  // unique within its service
  virtual const std::string& unitId() const = 0;
  virtual AdSize size() const = 0;
  virtual AdPosition position() const = 0;
  virtual void loadAd(const AdRequest& request) = 0;
  virtual void show() = 0;
  virtual void hide() = 0;
  // Removes the view; later calls do nothing and no event follows.
  virtual void destroy() = 0;

  AdEvent<> onAdLoaded;
  AdEvent<const std::string&> onAdFailedToLoad;  // the service's message
  AdEvent<> onAdOpening;
  AdEvent<> onAdClosed;
  AdEvent<> onAdLeavingApplication;
};

// A full-screen advert, shown once per load.
class InterstitialAd {
 public:
  virtual ~InterstitialAd() = default;
  virtual int id() const = 0;
  virtual const std::string& unitId() const = 0;
  virtual void loadAd(const AdRequest& request) = 0;
  virtual bool isLoaded() const = 0;
  virtual void show() = 0;  // nothing unless loaded
  virtual void destroy() = 0;

  AdEvent<> onAdLoaded;
  AdEvent<const std::string&> onAdFailedToLoad;
  AdEvent<> onAdOpening;
  AdEvent<> onAdClosed;
  AdEvent<> onAdLeavingApplication;
};

// The service's one rewarded-video object; each load names its unit.
class RewardedVideo {
 public:
  virtual ~RewardedVideo() = default;
  virtual void loadAd(const AdRequest& request, const std::string& unitId) = 0;
  virtual bool isLoaded() const = 0;
  virtual void show() = 0;  // nothing unless loaded

  AdEvent<> onAdLoaded;
  AdEvent<const std::string&> onAdFailedToLoad;
  AdEvent<> onAdOpening;
  AdEvent<> onAdStarted;
  AdEvent<const AdReward&> onAdRewarded;
  AdEvent<> onAdClosed;
  AdEvent<> onAdLeavingApplication;
};

class AdService : public Subsystem {
 public:
  explicit AdService(Engine& engine, Settings settings);
  ~AdService() override;

  // The current engine's service, or null when there is no engine or it has none.
  static AdService* find();
  // The same; throws MissingReference when there is none.
  static AdService& current();

  // Starts the service; later calls only run the callback. The callback (may
  // be empty) is an event like any other.
  virtual void initialize(std::function<void()> onComplete = {}) = 0;
  virtual std::shared_ptr<BannerView> createBanner(const std::string& unitId, AdSize size, AdPosition position) = 0;
  virtual std::shared_ptr<InterstitialAd> createInterstitial(const std::string& unitId) = 0;
  virtual RewardedVideo& rewardedVideo() = 0;
  // The service's published sample unit ids, which always serve test adverts.
  virtual std::string sampleUnitId(AdFormat format) const = 0;

  // The settings the service was made from; the game keeps its advert
  // settings (unit ids, request values) in the same table.
  const Settings& settings() const { return settings_; }

  // ---- thread hand-over, for event handlers (any thread)
  // Runs `work` on the main thread at the next beginFrame.
  void post(std::function<void()> work);
  // A line for the engine log: at once on the main thread (after the lines
  // handed over before it), otherwise handed over like post().
  void log(const std::string& text, Log::Level level = Log::Level::Info);
  bool onMainThread() const { return std::this_thread::get_id() == mainThread_; }

  void beginFrame() override;

 protected:
  struct Posted;
  // Takes the work handed over so far; runPosted(batch) runs it (main thread).
  std::vector<Posted> takePosted();
  void runPosted(std::vector<Posted>& batch);
  // Runs the work handed over since the last call (main thread).
  void runPosted();
  Engine& engine_;

  struct Posted {
    std::function<void()> work;  // or a log line
    std::string text;
    Log::Level level = Log::Level::Info;
  };

 private:
  Settings settings_;
  std::thread::id mainThread_;
  std::mutex postMutex_;
  std::vector<Posted> posted_;
};

class AdServiceStandIn final : public AdService {
 public:
  enum class Fill { Loaded, NoFill, NetworkError };
  enum class EventThread { Caller, Worker };
  struct Latency {
    double amount = 1;
    bool seconds = false;  // else frames
  };

  // One call of the game or one delivered event, in order.
  struct Entry {
    std::int64_t frame = 0;  // the engine's frame count at the time
    bool event = false;      // a delivered event, else a call
    std::string what;        // "banner load", "interstitial loaded", "rewarded video rewarded", ...
    int object = 0;          // the ad object's id; 0 for the service and the rewarded video
    std::string unitId;
    std::string detail;      // a message, a reward, a size...
    bool mainThread = true;  // where it happened
    // "what", or "what: detail".
    std::string text() const;
  };

  // Throws SettingsError naming the file (or --set option) and the key of a bad value.
  AdServiceStandIn(Engine& engine, const Settings& settings);
  ~AdServiceStandIn() override;

  // Adds a stand-in to the engine. Throws std::logic_error when it has an
  // advertising service already.
  static AdServiceStandIn& install(Engine& engine, const Settings& settings = Settings());
  // The current engine's stand-in; throws MissingReference when there is none.
  static AdServiceStandIn& current();

  void initialize(std::function<void()> onComplete = {}) override;
  std::shared_ptr<BannerView> createBanner(const std::string& unitId, AdSize size, AdPosition position) override;
  std::shared_ptr<InterstitialAd> createInterstitial(const std::string& unitId) override;
  RewardedVideo& rewardedVideo() override;
  std::string sampleUnitId(AdFormat format) const override;

  void beginFrame() override;

  // ---- for tests
  std::vector<Entry> journal() const;
  // Entries whose `what` is exactly `what`.
  std::vector<Entry> entries(const std::string& what) const;
  int count(const std::string& what) const { return static_cast<int>(entries(what).size()); }
  void clearJournal();
  void setFill(AdFormat format, Fill fill);
  void setLatency(Latency latency);
  void setReward(AdReward reward, bool watched = true);
  EventThread eventThread() const { return thread_; }
  // Worker thread: waits until every event that is due has been delivered.
  void waitIdle();
  // Whether a banner is on screen: visible, loaded and not destroyed.
  bool onScreen(const BannerView& banner) const;
  bool visible(const BannerView& banner) const;
  // The request of the latest load of an object (0: the rewarded video).
  std::optional<AdRequest> lastRequest(int object) const;
  // The player taps a loaded banner: opening, leaving application, closed.
  void tapBanner(BannerView& banner);
  int initializeCount() const;

 private:
  struct Ad;
  class Banner;
  class Interstitial;
  class Rewarded;
  struct Pending {
    std::uint64_t seq = 0;
    int object = 0;
    bool load = false;  // a load's outcome (dropped by a newer load of the object)
    std::int64_t dueFrame = -1;
    Micros dueReal = -1;
    std::function<void()> deliver;
  };

  // Journals a call (main thread) or an event (any thread); recordLocked with mutex_ held.
  void record(bool event, std::string what, int object, const std::string& unit, std::string detail = "");
  void recordLocked(bool event, std::string what, int object, const std::string& unit, std::string detail = "");
  Fill fillFor(AdFormat format) const;
  // Starts a load of `ad` and schedules its outcome.
  void startLoad(const std::shared_ptr<Ad>& ad, AdFormat format, const std::string& unit, const AdRequest& request);
  // An event due at once: delivered here (caller thread) or handed to the worker.
  void schedule(int object, bool load, std::function<void()> deliver);
  void deliverNow(std::function<void()>& deliver);
  void release(std::vector<Pending>& due);
  void handedOver();
  void workerLoop();
  void dropPending(int object, bool loadsOnly);
  // Marks `ad` destroyed; `said` gets whether it was on screen, under the state lock.
  void markDestroyed(Ad& ad, const std::function<void(bool wasOnScreen)>& said = {});

  EventThread thread_ = EventThread::Caller;
  std::map<AdFormat, Fill> fill_;
  Latency latency_;
  AdReward reward_{1, "coins"};
  bool watched_ = true;

  mutable std::mutex mutex_;  // state, pending events, journal
  std::recursive_mutex deliverMutex_;  // held while an event is delivered
  std::vector<Entry> journal_;
  std::vector<Pending> pending_;
  std::deque<Pending> ready_;  // released to the worker
  bool delivering_ = false;
  bool stop_ = false;
  std::condition_variable wake_, idle_;
  std::thread worker_;
  std::uint64_t nextSeq_ = 0;
  int nextId_ = 0;
  std::atomic<std::int64_t> frame_{0};
  Micros realNow_ = 0;
  int initialized_ = 0;
  std::map<int, AdRequest> requests_;
  std::map<int, std::weak_ptr<Ad>> ads_;
  std::shared_ptr<Rewarded> rewarded_;
  static constexpr size_t kMaxJournal = 100000;
};

}  // namespace engine
