#include "engine/services/Ads.h"

#include <sstream>
#include <stdexcept>

#include "engine/core/Handle.h"
#include "engine/services/Device.h"

namespace engine {

namespace {

// A load takes at most this many seconds or frames.
constexpr double kMaxLatency = 1e6;

std::string sizeText(AdSize s) { return std::to_string(s.width) + "x" + std::to_string(s.height); }

// Shortest text of a reward amount: "10", "2.5".
std::string amountText(double amount) {
  // The default stream format drops trailing zeros and keeps at most six significant digits.
  std::ostringstream out;
  out << amount;
  return out.str();
}

// Any text other than the two failure names counts as loaded, so a name added to kFills needs a
// branch here too.
AdServiceStandIn::Fill toFill(const std::string& s) {
  if (s == "noFill") return AdServiceStandIn::Fill::NoFill;
  if (s == "networkError") return AdServiceStandIn::Fill::NetworkError;
  return AdServiceStandIn::Fill::Loaded;
}

const std::vector<std::string> kFills{"loaded", "noFill", "networkError"};

}  // namespace

const char* adPositionName(AdPosition p) {
  switch (p) {
    case AdPosition::Top: return "top";
    case AdPosition::Bottom: return "bottom";
    case AdPosition::TopLeft: return "top-left";
    case AdPosition::TopRight: return "top-right";
    case AdPosition::BottomLeft: return "bottom-left";
    case AdPosition::BottomRight: return "bottom-right";
    case AdPosition::Center: return "center";
  }
  return "?";
}

// ---------------------------------------------------------------------------
// AdService: lookup and the hand-over to the main thread.

AdService::AdService(Engine& engine, Settings settings)
    : engine_(engine), settings_(std::move(settings)), mainThread_(std::this_thread::get_id()) {}

AdService::~AdService() = default;

// Null both when there is no engine and when the engine has no advertising service; the engine is
// asked for only once it is known to exist.
AdService* AdService::find() {
  if (!Engine::exists()) return nullptr;
  return Engine::get().subsystem<AdService>();
}

AdService& AdService::current() {
  AdService* s = find();
  if (!s) throw MissingReference("no advertising service installed in the engine");
  return *s;
}

void AdService::post(std::function<void()> work) {
  // An entry without work is taken for a log line by log() and runPosted(), so empty work must not
  // enter the queue.
  if (!work) return;
  std::lock_guard<std::mutex> lock(postMutex_);
  posted_.push_back({std::move(work), {}, Log::Level::Info});
}

void AdService::log(const std::string& text, Log::Level level) {
  if (onMainThread()) {
    // Lines handed over before this one are written first: the log keeps the
    // order the lines were said in, whichever thread said them.
    std::vector<Posted> earlier;
    {
      std::lock_guard<std::mutex> lock(postMutex_);
      for (auto it = posted_.begin(); it != posted_.end();) {
        // Work stays queued for its frame and only text lines are pulled out. With A, work W and B
        // queued, logging C writes A, B, C and leaves W.
        if (it->work) {
          ++it;
          continue;
        }
        earlier.push_back(std::move(*it));
        it = posted_.erase(it);
      }
    }
    // The new line goes last, and the writing happens after postMutex_ has been released.
    earlier.push_back({nullptr, text, level});
    for (const Posted& p : earlier) {
      if (p.level == Log::Level::Error)
        engine_.log().error(p.text);
      else
        engine_.log().info(p.text);
    }
    return;
  }
  // Off the main thread the line is only queued; the next log() call on the main thread or the
  // next frame writes it.
  std::lock_guard<std::mutex> lock(postMutex_);
  posted_.push_back({nullptr, text, level});
}

std::vector<AdService::Posted> AdService::takePosted() {
  std::vector<Posted> batch;
  std::lock_guard<std::mutex> lock(postMutex_);
  // The swap empties the queue in one step, so whatever is posted while the batch runs lands in a
  // later batch.
  batch.swap(posted_);
  return batch;
}

void AdService::runPosted() {
  std::vector<Posted> batch = takePosted();
  runPosted(batch);
}

void AdService::runPosted(std::vector<Posted>& batch) {
  for (Posted& p : batch) {
    if (!p.work) {
      log(p.text, p.level);
      continue;
    }
    // A standard exception from one piece of work is logged here, and the rest of the batch still
    // runs.
    try {
      p.work();
    } catch (const std::exception& e) {
      engine_.log().error(std::string("advert work handed to the main thread failed: ") + e.what());
    }
  }
}

void AdService::beginFrame() { runPosted(); }

// ---------------------------------------------------------------------------
// The stand-in's ad objects. Their state is guarded by the service's mutex_;
// `alive` is read by deliveries, which run under deliverMutex_.

struct AdServiceStandIn::Ad {
  Ad(AdServiceStandIn& s, int i, AdFormat f, std::string u) : service(&s), id(i), format(f), unit(std::move(u)) {}
  virtual ~Ad() = default;

  // Not owned, and valid only while `alive` is true: the service's destructor clears the flag on
  // ads that outlive it. Calls must therefore test `alive` before they touch the service or its
  // mutex.
  AdServiceStandIn* service;
  // 0 for the rewarded video, which shares that number with the service's own "initialized" event.
  const int id;
  const AdFormat format;
  std::string unit;
  std::atomic<bool> alive{true};
  bool loaded = false;
  // Starts true, so a banner appears as soon as its load succeeds, without a call to show().
  bool visible = true;  // banners only

  // The caller holds the service's mutex_, so the three flags are read as one state.
  bool onScreen() const { return alive && loaded && visible; }
  // Raises the event that ends a load.
  virtual void raiseLoaded() = 0;
  virtual void raiseFailed(const std::string& message) = 0;
};

// Must be created through make_shared, since loadAd() passes shared_from_this() on. The id()
// method hides the field of the same name, hence the qualified Ad::id in the code below.
class AdServiceStandIn::Banner final : public BannerView,
                                       public AdServiceStandIn::Ad,
                                       public std::enable_shared_from_this<AdServiceStandIn::Banner> {
 public:
  Banner(AdServiceStandIn& s, int i, std::string u, AdSize size, AdPosition pos)
      : Ad(s, i, AdFormat::Banner, std::move(u)), size_(size), position_(pos) {}

  int id() const override { return Ad::id; }
  const std::string& unitId() const override { return unit; }
  AdSize size() const override { return size_; }
  AdPosition position() const override { return position_; }
  std::string where() const { return sizeText(size_) + " " + adPositionName(position_); }

  // Leaves `loaded` as it is until the result arrives, so a banner already on screen stays there
  // during a reload and goes only if that load fails.
  void loadAd(const AdRequest& request) override {
    if (!alive) return;
    service->record(false, "banner load", Ad::id, unit);
    service->startLoad(shared_from_this(), AdFormat::Banner, unit, request);
  }
  void show() override { setVisible(true, "banner show"); }
  void hide() override { setVisible(false, "banner hide"); }
  void destroy() override {
    // A second destroy() ends here, without another journal entry.
    if (!alive) return;
    // The callback runs with mutex_ held, so it may log but not call record(), which takes the
    // same mutex. The journal entry is made after markDestroyed() for that reason.
    service->markDestroyed(*this, [this](bool was) {
      if (was) service->log("banner hidden: " + where());
    });
    service->record(false, "banner destroy", Ad::id, unit);
  }

  void raiseLoaded() override {
    // The state changes before the event is raised, so a handler that asks sees the banner as
    // loaded.
    setLoaded(true);
    service->record(true, "banner loaded", Ad::id, unit);
    onAdLoaded.raise();
  }
  void raiseFailed(const std::string& message) override {
    setLoaded(false);
    service->record(true, "banner failed to load", Ad::id, unit, message);
    onAdFailedToLoad.raise(message);
  }

  bool screen() const {
    // Tested before locking, because the mutex belongs to a service that may be gone.
    if (!alive) return false;
    std::lock_guard<std::mutex> lock(service->mutex_);
    return onScreen();
  }
  bool isVisible() const {
    if (!alive) return false;
    std::lock_guard<std::mutex> lock(service->mutex_);
    // Reports the show/hide flag whether or not an ad is loaded: a new banner is visible here but
    // not yet on screen().
    return alive && visible;
  }

 private:
  // A change of state and its line are made under one lock, so the lines
  // follow the changes in order whichever thread makes them.
  void changeState(bool* flag, bool on) {
    std::lock_guard<std::mutex> lock(service->mutex_);
    // Compares the combined state rather than the flag. With a banner hidden before its load,
    // show() leaves was and now both false and logs nothing; the load then turns now true and logs
    // "banner shown".
    const bool was = onScreen();
    *flag = on;
    const bool now = onScreen();
    if (was != now) service->log(std::string(now ? "banner shown: " : "banner hidden: ") + where());
  }
  void setLoaded(bool on) { changeState(&loaded, on); }
  void setVisible(bool on, const char* what) {
    if (!alive) return;
    // The call is journaled even when it leaves the flag unchanged.
    service->record(false, what, Ad::id, unit);
    changeState(&visible, on);
  }

  AdSize size_;
  AdPosition position_;
};

// One successful load pays for one show: show() clears `loaded`, and the ad must be loaded again
// before the next.
class AdServiceStandIn::Interstitial final : public InterstitialAd,
                                             public AdServiceStandIn::Ad,
                                             public std::enable_shared_from_this<AdServiceStandIn::Interstitial> {
 public:
  Interstitial(AdServiceStandIn& s, int i, std::string u) : Ad(s, i, AdFormat::Interstitial, std::move(u)) {}

  int id() const override { return Ad::id; }
  const std::string& unitId() const override { return unit; }
  void loadAd(const AdRequest& request) override {
    if (!alive) return;
    service->record(false, "interstitial load", Ad::id, unit);
    service->startLoad(shared_from_this(), AdFormat::Interstitial, unit, request);
  }
  bool isLoaded() const override {
    if (!alive) return false;  // the service may be gone
    std::lock_guard<std::mutex> lock(service->mutex_);
    return alive && loaded;
  }
  void show() override {
    if (!alive) return;
    {
      std::lock_guard<std::mutex> lock(service->mutex_);
      if (!loaded) {
        // mutex_ is already held and is not recursive, so record() would block here. A show
        // without a loaded ad leaves this entry and raises no event.
        service->recordLocked(false, "interstitial show", Ad::id, unit, "not loaded");
        return;
      }
      // Cleared under the same lock that tested it, so two threads calling show() cannot both use
      // one load.
      loaded = false;
    }
    service->record(false, "interstitial show", Ad::id, unit);
    service->log("interstitial shown");
    // The deliveries share ownership, so the ad outlives its queued events even if the game lets
    // go of it meanwhile.
    auto self = shared_from_this();
    service->schedule(Ad::id, false, [self] {
      if (!self->alive) return;
      self->service->record(true, "interstitial opening", self->Ad::id, self->unit);
      self->onAdOpening.raise();
    });
    service->schedule(Ad::id, false, [self] {
      // Tested again because the handler of the opening event may have destroyed the ad; the
      // closed event is then not raised.
      if (!self->alive) return;
      self->service->record(true, "interstitial closed", self->Ad::id, self->unit);
      self->onAdClosed.raise();
    });
  }
  void destroy() override {
    if (!alive) return;
    service->markDestroyed(*this);
    service->record(false, "interstitial destroy", Ad::id, unit);
  }

  void raiseLoaded() override {
    {
      // The lock ends before record(), which takes it again, and before the handler, which may
      // call back into this ad.
      std::lock_guard<std::mutex> lock(service->mutex_);
      loaded = true;
    }
    service->record(true, "interstitial loaded", Ad::id, unit);
    onAdLoaded.raise();
  }
  void raiseFailed(const std::string& message) override {
    {
      std::lock_guard<std::mutex> lock(service->mutex_);
      loaded = false;
    }
    service->record(true, "interstitial failed to load", Ad::id, unit, message);
    onAdFailedToLoad.raise(message);
  }
};

// The service makes one of these in its constructor and reuses it for each load, so the unit id
// changes with loadAd() instead of being fixed at creation.
class AdServiceStandIn::Rewarded final : public RewardedVideo,
                                         public AdServiceStandIn::Ad,
                                         public std::enable_shared_from_this<AdServiceStandIn::Rewarded> {
 public:
  explicit Rewarded(AdServiceStandIn& s) : Ad(s, 0, AdFormat::Rewarded, "") {}

  void loadAd(const AdRequest& request, const std::string& unitId) override {
    if (!alive) return;
    {
      std::lock_guard<std::mutex> lock(service->mutex_);
      // Written under the lock because deliveries on the worker thread read it.
      unit = unitId;
    }
    service->record(false, "rewarded video load", 0, unitId);
    service->startLoad(shared_from_this(), AdFormat::Rewarded, unitId, request);
  }
  bool isLoaded() const override {
    if (!alive) return false;  // the service may be gone
    std::lock_guard<std::mutex> lock(service->mutex_);
    return alive && loaded;
  }
  void show() override {
    if (!alive) return;
    std::string u;
    AdReward reward;
    bool watched;
    {
      std::lock_guard<std::mutex> lock(service->mutex_);
      // The unit, reward and outcome are copied together with the loaded test. All events of this
      // show then report the same values, even if a handler loads another unit or setReward() is
      // called in between.
      u = unit;
      if (!loaded) {
        service->recordLocked(false, "rewarded video show", 0, u, "not loaded");
        return;
      }
      loaded = false;
      reward = service->reward_;
      watched = service->watched_;
    }
    service->record(false, "rewarded video show", 0, u);
    service->log("rewarded video shown");
    auto self = shared_from_this();
    // Schedules one journaled event as its own delivery. The inner closure holds self but not the
    // service pointer from this scope, which it reaches through self after the alive test.
    auto step = [this, self, u](const char* what, std::string detail, std::function<void()> raise) {
      service->schedule(0, false, [self, u, what, detail, raise] {
        if (!self->alive) return;
        self->service->record(true, what, 0, u, detail);
        raise();
      });
    };
    step("rewarded video opening", "", [self] { self->onAdOpening.raise(); });
    step("rewarded video started", "", [self] { self->onAdStarted.raise(); });
    // A watched video gives opening, started, rewarded, closed; one closed early skips rewarded.
    // An amount of 2.5 and type coins journal the detail "2.5 coins".
    if (watched)
      step("rewarded video rewarded", amountText(reward.amount) + " " + reward.type,
           [self, reward] { self->onAdRewarded.raise(reward); });
    step("rewarded video closed", "", [self] { self->onAdClosed.raise(); });
  }

  void raiseLoaded() override {
    std::string u;
    {
      std::lock_guard<std::mutex> lock(service->mutex_);
      loaded = true;
      u = unit;
    }
    service->record(true, "rewarded video loaded", 0, u);
    onAdLoaded.raise();
  }
  void raiseFailed(const std::string& message) override {
    std::string u;
    {
      std::lock_guard<std::mutex> lock(service->mutex_);
      loaded = false;
      u = unit;
    }
    service->record(true, "rewarded video failed to load", 0, u, message);
    onAdFailedToLoad.raise(message);
  }
};

// ---------------------------------------------------------------------------
// The stand-in service.

std::string AdServiceStandIn::Entry::text() const { return detail.empty() ? what : what + ": " + detail; }

AdServiceStandIn::AdServiceStandIn(Engine& engine, const Settings& s) : AdService(engine, s) {
  // The general setting is the default for the three formats: "noFill" here with "loaded" for
  // standIn.fill.banner lets banners load while the other two get no fill.
  const std::string fill = s.getChoice("standIn.fill", kFills, "loaded");
  fill_[AdFormat::Banner] = toFill(s.getChoice("standIn.fill.banner", kFills, fill));
  fill_[AdFormat::Interstitial] = toFill(s.getChoice("standIn.fill.interstitial", kFills, fill));
  fill_[AdFormat::Rewarded] = toFill(s.getChoice("standIn.fill.rewarded", kFills, fill));

  latency_.seconds = s.getChoice("standIn.latencyUnit", {"frames", "seconds"}, "frames") == "seconds";
  if (latency_.seconds) {
    latency_.amount = s.getNumber("standIn.latency", 1);
  } else {
    latency_.amount = s.getInt("standIn.latency", 1);
  }
  // Written as a negated range test so that NaN, which fails every comparison, is rejected too.
  if (!(latency_.amount >= 0 && latency_.amount <= kMaxLatency))
    s.fail("standIn.latency", "must be from 0 to 1000000, not " + amountText(latency_.amount));

  thread_ = s.getChoice("standIn.eventThread", {"caller", "worker"}, "caller") == "worker" ? EventThread::Worker
                                                                                        : EventThread::Caller;
  reward_.amount = s.getNumber("standIn.rewardAmount", 1);
  if (reward_.amount < 0) s.fail("standIn.rewardAmount", "must be 0 or more, not " + amountText(reward_.amount));
  reward_.type = s.getString("standIn.rewardType", "coins");
  watched_ = s.getChoice("standIn.rewardOutcome", {"watched", "closedEarly"}, "watched") == "watched";

  rewarded_ = std::make_shared<Rewarded>(*this);
  // Started last, when the settings and the rewarded video that deliveries use are in place.
  if (thread_ == EventThread::Worker) worker_ = std::thread([this] { workerLoop(); });
}

AdServiceStandIn::~AdServiceStandIn() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Set under the mutex so the worker cannot miss it between testing its wait condition and
    // going to sleep.
    stop_ = true;
  }
  wake_.notify_all();
  // Joined before the locks below are taken, since the worker may need both of them to finish its
  // current delivery.
  if (worker_.joinable()) worker_.join();
  // Objects the game still holds go quiet: their calls do nothing now.
  std::lock_guard<std::recursive_mutex> d(deliverMutex_);
  std::lock_guard<std::mutex> lock(mutex_);
  // ads_ holds weak pointers, so only ads the game still owns are found here. The rewarded video
  // is not in the map and is silenced separately.
  for (auto& [id, weak] : ads_)
    if (auto ad = weak.lock()) ad->alive = false;
  rewarded_->alive = false;
  pending_.clear();
  ready_.clear();
}

AdServiceStandIn& AdServiceStandIn::install(Engine& engine, const Settings& settings) {
  if (engine.subsystem<AdService>()) throw std::logic_error("the engine has an advertising service already");
  return static_cast<AdServiceStandIn&>(engine.addSubsystem(std::make_unique<AdServiceStandIn>(engine, settings)));
}

AdServiceStandIn& AdServiceStandIn::current() {
  // Without any service AdService::current() has already thrown; a null cast means that a
  // different implementation is installed.
  auto* s = dynamic_cast<AdServiceStandIn*>(&AdService::current());
  if (!s) throw MissingReference("the advertising service is not the stand-in");
  return *s;
}

// The caller holds mutex_.
void AdServiceStandIn::recordLocked(bool event, std::string what, int object, const std::string& unit,
                                    std::string detail) {
  // At the limit the oldest half is dropped at once, so the front is not erased on each new entry.
  // With a limit of 1000, the 1001st entry would leave 501.
  if (journal_.size() >= kMaxJournal) journal_.erase(journal_.begin(), journal_.begin() + kMaxJournal / 2);
  const bool main = onMainThread();
  // Other threads use the frame number beginFrame() stored in the atomic frame_ instead of reading
  // the engine's clock.
  journal_.push_back({main ? engine_.time().frameCount() : frame_.load(), event, std::move(what), object, unit,
                      std::move(detail), main});
}

void AdServiceStandIn::record(bool event, std::string what, int object, const std::string& unit,
                              std::string detail) {
  std::lock_guard<std::mutex> lock(mutex_);
  recordLocked(event, std::move(what), object, unit, std::move(detail));
}

AdServiceStandIn::Fill AdServiceStandIn::fillFor(AdFormat format) const {
  std::lock_guard<std::mutex> lock(mutex_);
  return fill_.at(format);
}

void AdServiceStandIn::initialize(std::function<void()> onComplete) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    ++initialized_;
    recordLocked(false, "initialize", 0, "");
  }
  // Scheduled after the lock is released, because in caller mode the closure runs right here and
  // record() locks again. Each call to initialize() gets its own completion, and load=false keeps
  // a rewarded load, also object 0, from dropping it.
  schedule(0, false, [this, onComplete = std::move(onComplete)] {
    record(true, "initialized", 0, "");
    if (onComplete) onComplete();
  });
}

std::shared_ptr<BannerView> AdServiceStandIn::createBanner(const std::string& unitId, AdSize size,
                                                          AdPosition position) {
  std::shared_ptr<Banner> b;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    b = std::make_shared<Banner>(*this, ++nextId_, unitId, size, position);
    // Stored as a weak pointer: the caller's shared pointer is what keeps the banner alive. The
    // id, the map entry and the journal entry are made under one lock, so journal order follows id
    // order.
    ads_[b->Ad::id] = b;
    recordLocked(false, "banner create", b->Ad::id, unitId, b->where());
  }
  return b;
}

std::shared_ptr<InterstitialAd> AdServiceStandIn::createInterstitial(const std::string& unitId) {
  std::shared_ptr<Interstitial> i;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    i = std::make_shared<Interstitial>(*this, ++nextId_, unitId);
    ads_[i->Ad::id] = i;
    recordLocked(false, "interstitial create", i->Ad::id, unitId);
  }
  return i;
}

RewardedVideo& AdServiceStandIn::rewardedVideo() { return *rewarded_; }

// The ids are not empty, so startLoad() does not turn them down as invalid.
std::string AdServiceStandIn::sampleUnitId(AdFormat format) const {
  switch (format) {
    case AdFormat::Banner: return "standin-sample/banner";
    case AdFormat::Interstitial: return "standin-sample/interstitial";
    case AdFormat::Rewarded: return "standin-sample/rewarded";
  }
  return "";
}

void AdServiceStandIn::startLoad(const std::shared_ptr<Ad>& ad, AdFormat format, const std::string& unit,
                                 const AdRequest& request) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Kept for lastRequest() even when the load goes on to fail.
    requests_[ad->id] = request;
  }
  dropPending(ad->id, true);  // a newer load replaces one in flight

  // Empty means success. The outcome is settled now, so a change of fill or connection during the
  // wait does not alter it. An empty unit id is tested first, then the connection, then the
  // configured fill.
  std::string failure;
  // Without a Device subsystem the connection test is skipped.
  const Device* device = engine_.subsystem<Device>();
  if (unit.empty()) {
    failure = "Invalid unit id";
  } else if (device && device->internetReachability() == Reachability::None) {
    failure = "Network error";
  } else {
    switch (fillFor(format)) {
      case Fill::Loaded: break;
      case Fill::NoFill: failure = "No fill"; break;
      case Fill::NetworkError: failure = "Network error"; break;
    }
  }
  Latency latency;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    latency = latency_;
  }
  // A waiting load does not keep its ad alive; if the game drops the ad, the result is discarded.
  std::weak_ptr<Ad> weak = ad;
  auto deliver = [weak, failure] {
    auto a = weak.lock();
    if (!a || !a->alive) return;
    if (failure.empty())
      a->raiseLoaded();
    else
      a->raiseFailed(failure);
  };
  // With no latency in caller mode, the handler has run before loadAd() returns.
  if (latency.amount <= 0) {
    schedule(ad->id, true, std::move(deliver));
    return;
  }
  Pending p;
  p.object = ad->id;
  p.load = true;
  // Just one of the two due fields is set. A latency of 3 frames asked for at frame 10 gives
  // dueFrame 13, and a fraction of a frame is cut off.
  if (latency.seconds)
    p.dueReal = engine_.time().realNow() + toMicros(latency.amount);
  else
    p.dueFrame = engine_.time().frameCount() + static_cast<std::int64_t>(latency.amount);
  p.deliver = std::move(deliver);
  std::lock_guard<std::mutex> lock(mutex_);
  p.seq = ++nextSeq_;
  pending_.push_back(std::move(p));
}

void AdServiceStandIn::schedule(int object, bool load, std::function<void()> deliver) {
  // Caller mode delivers before schedule() returns, on whichever thread called it, so callers must
  // not hold mutex_.
  if (thread_ == EventThread::Caller) {
    deliverNow(deliver);
    return;
  }
  {
    std::lock_guard<std::mutex> lock(mutex_);
    Pending p;
    p.seq = ++nextSeq_;
    p.object = object;
    p.load = load;
    p.deliver = std::move(deliver);
    ready_.push_back(std::move(p));
  }
  wake_.notify_all();
  handedOver();
}

void AdServiceStandIn::handedOver() {
  // The main thread goes on once the worker has delivered what it was handed:
  // events still arrive on the worker thread, but always at the same point of
  // a frame, so what the game sees of them does not depend on how the threads
  // happen to be scheduled.
  if (onMainThread()) waitIdle();
}

void AdServiceStandIn::deliverNow(std::function<void()>& deliver) {
  // Recursive because a handler may show, load or destroy ads, which delivers or locks again on
  // the same thread.
  std::lock_guard<std::recursive_mutex> lock(deliverMutex_);
  // Exceptions stop here so that later deliveries still run; one escaping on the worker thread
  // would end the process.
  try {
    deliver();
  } catch (const std::exception& e) {
    log(std::string("advert event handler failed: ") + e.what(), Log::Level::Error);
  } catch (...) {
    log("advert event handler failed", Log::Level::Error);
  }
}

void AdServiceStandIn::beginFrame() {
  // The batch is taken before any event is released: what the events post,
  // from this thread or the worker, runs at the next frame, never at this one.
  std::vector<Posted> batch = takePosted();
  // Published before the release below, so events journaled on the worker carry this frame's
  // number.
  frame_ = engine_.time().frameCount();
  const Micros now = engine_.time().realNow();
  std::vector<Pending> due;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    auto isDue = [&](const Pending& p) {
      // A due field below 0 is not in use, so a load counts as due through the one that was set.
      return (p.dueFrame >= 0 && frame_ >= p.dueFrame) || (p.dueReal >= 0 && now >= p.dueReal);
    };
    std::vector<Pending> waiting;
    // Both lists keep the order in which the loads were started. The due ones leave the lock's
    // scope before they run, since their handlers take mutex_.
    for (auto& p : pending_) (isDue(p) ? due : waiting).push_back(std::move(p));
    pending_.swap(waiting);
  }
  // This frame's ad events come before the posted work; on the main thread, release() returns only
  // after the worker has delivered them.
  release(due);
  runPosted(batch);
}

void AdServiceStandIn::release(std::vector<Pending>& due) {
  if (due.empty()) return;
  if (thread_ == EventThread::Caller) {
    // These entries are no longer in pending_, so destroying an ad from a handler cannot remove
    // them there; the alive test inside each delivery stops them instead.
    for (auto& p : due) deliverNow(p.deliver);
    return;
  }
  {
    std::lock_guard<std::mutex> lock(mutex_);
    for (auto& p : due) ready_.push_back(std::move(p));
  }
  wake_.notify_all();
  handedOver();
}

void AdServiceStandIn::workerLoop() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return stop_ || !ready_.empty(); });
    // Stop is tested before the queue, so entries still in ready_ are not delivered at shutdown.
    if (stop_) break;
    Pending p = std::move(ready_.front());
    ready_.pop_front();
    // Set before unlocking: the queue may be empty now, and waitIdle() must not take that for idle
    // while the last delivery runs.
    delivering_ = true;
    lock.unlock();
    deliverNow(p.deliver);
    lock.lock();
    delivering_ = false;
    // The handler may have queued more, so waiters are woken only when nothing is left.
    if (ready_.empty()) idle_.notify_all();
  }
  delivering_ = false;
  idle_.notify_all();
}

// Must not be called from an event handler on the worker: delivering_ stays true until that
// handler returns, so the wait could not end.
void AdServiceStandIn::waitIdle() {
  if (thread_ != EventThread::Worker) return;
  std::unique_lock<std::mutex> lock(mutex_);
  idle_.wait(lock, [this] { return stop_ || (ready_.empty() && !delivering_); });
}

void AdServiceStandIn::dropPending(int object, bool loadsOnly) {
  std::lock_guard<std::mutex> lock(mutex_);
  // With loadsOnly, events of a show or of initialize() for the same object stay queued.
  auto match = [&](const Pending& p) { return p.object == object && (p.load || !loadsOnly); };
  std::erase_if(pending_, match);
  std::erase_if(ready_, match);
}

// Leaves the ad silent for good. The recursive lock lets a handler destroy the very ad whose event
// it is handling.
void AdServiceStandIn::markDestroyed(Ad& ad, const std::function<void(bool wasOnScreen)>& said) {
  // Waits for a delivery in flight, so none runs once destroy() has returned.
  std::lock_guard<std::recursive_mutex> d(deliverMutex_);
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Read before `alive` is cleared, as onScreen() is false afterwards.
    const bool was = ad.onScreen();
    ad.alive = false;
    if (said) said(was);
  }
  // Comes after the inner scope because dropPending() takes mutex_ itself. An entry already out of
  // the queues is stopped by `alive`.
  dropPending(ad.id, false);
}

// ---- for tests

std::vector<AdServiceStandIn::Entry> AdServiceStandIn::journal() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return journal_;
}

std::vector<AdServiceStandIn::Entry> AdServiceStandIn::entries(const std::string& what) const {
  std::lock_guard<std::mutex> lock(mutex_);
  std::vector<Entry> out;
  // Matches the name exactly, without the detail, and returns entries oldest first.
  for (const auto& e : journal_)
    if (e.what == what) out.push_back(e);
  return out;
}

void AdServiceStandIn::clearJournal() {
  std::lock_guard<std::mutex> lock(mutex_);
  journal_.clear();
}

void AdServiceStandIn::setFill(AdFormat format, Fill fill) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Applies to loads started from now on; those in flight keep their outcome.
  fill_[format] = fill;
}

void AdServiceStandIn::setLatency(Latency latency) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Loads already waiting keep the due time they were given.
  latency_ = latency;
}

void AdServiceStandIn::setReward(AdReward reward, bool watched) {
  std::lock_guard<std::mutex> lock(mutex_);
  reward_ = std::move(reward);
  watched_ = watched;
}

bool AdServiceStandIn::onScreen(const BannerView& banner) const {
  auto* b = dynamic_cast<const Banner*>(&banner);
  // False for a banner that another implementation made.
  return b && b->screen();
}

bool AdServiceStandIn::visible(const BannerView& banner) const {
  auto* b = dynamic_cast<const Banner*>(&banner);
  return b && b->isVisible();
}

std::optional<AdRequest> AdServiceStandIn::lastRequest(int object) const {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = requests_.find(object);
  // Nothing for an object that has not started a load; 0 asks for the rewarded video.
  if (it == requests_.end()) return std::nullopt;
  return it->second;
}

void AdServiceStandIn::tapBanner(BannerView& banner) {
  auto* b = dynamic_cast<Banner*>(&banner);
  // A banner that is hidden, not loaded or destroyed takes no tap.
  if (!b || !b->screen()) return;
  auto self = b->shared_from_this();
  auto step = [this, self](const char* what, AdEvent<>& ev) {
    // The event is captured by reference, which holds because self keeps the banner that contains
    // it alive.
    schedule(self->Ad::id, false, [this, self, what, &ev] {
      if (!self->alive) return;
      record(true, what, self->Ad::id, self->unit);
      ev.raise();
    });
  };
  step("banner opening", self->onAdOpening);
  step("banner leaving application", self->onAdLeavingApplication);
  step("banner closed", self->onAdClosed);
}

int AdServiceStandIn::initializeCount() const {
  std::lock_guard<std::mutex> lock(mutex_);
  // Counts the calls made, whether or not their completion has been delivered.
  return initialized_;
}

}  // namespace engine
