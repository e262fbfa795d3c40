/*
 * Records named events on the main thread and runs each start-up check on its own thread. An event
 * goes through logEvent to append, which opens the file on first use, and joins the in-memory list
 * only once the write has succeeded. A check copies the status, waits out the delay on its worker
 * and then calls back. Workers never touch the engine log: their lines queue in lines_ until the
 * main thread drains them with writeLines. Shutdown wakes the waiting workers, joins them and
 * drains that queue one last time.
 */
#include "engine/services/Analytics.h"

#include <chrono>

#include "engine/core/Handle.h"
#include "engine/scene_io/Json.h"
#include "engine/services/Device.h"

namespace engine {

namespace {

// The order must match AnalyticsStatus, because both conversions below go by index: "disabled" is
// entry 2 and so becomes Disabled.
const std::vector<std::string> kStatusNames{"available", "missing", "disabled", "updateRequired", "other"};

AnalyticsStatus toStatus(const std::string& s) {
  for (size_t i = 0; i < kStatusNames.size(); ++i)
    if (kStatusNames[i] == s) return static_cast<AnalyticsStatus>(i);
  return AnalyticsStatus::Other;
}

}  // namespace

const char* analyticsStatusName(AnalyticsStatus s) {
  const auto i = static_cast<size_t>(s);
  return i < kStatusNames.size() ? kStatusNames[i].c_str() : "other";
}

// ---------------------------------------------------------------------------

AnalyticsService::AnalyticsService(Engine& engine) : engine_(engine), mainThread_(std::this_thread::get_id()) {}

AnalyticsService::~AnalyticsService() = default;

AnalyticsService* AnalyticsService::find() {
  if (!Engine::exists()) return nullptr;
  return Engine::get().subsystem<AnalyticsService>();
}

AnalyticsService& AnalyticsService::current() {
  AnalyticsService* s = find();
  if (!s) throw MissingReference("no analytics service installed in the engine");
  return *s;
}

void AnalyticsService::log(const std::string& text, Log::Level level) {
  if (onMainThread()) {
    writeLines();  // keep the order of lines handed over earlier
    if (level == Log::Level::Error)
      engine_.log().error(text);
    else
      engine_.log().info(text);
    return;
  }
  std::lock_guard<std::mutex> lock(linesMutex_);
  lines_.push_back({level, text});
}

// Swaps the queue out under the lock and logs after releasing it, so a worker adding a line never
// waits for the log to be written.
void AnalyticsService::writeLines() {
  std::vector<Log::Line> batch;
  {
    std::lock_guard<std::mutex> lock(linesMutex_);
    batch.swap(lines_);
  }
  for (const auto& l : batch) {
    if (l.level == Log::Level::Error)
      engine_.log().error(l.text);
    else
      engine_.log().info(l.text);
  }
}

// ---------------------------------------------------------------------------

AnalyticsStandIn::AnalyticsStandIn(Engine& engine, const Settings& s) : AnalyticsService(engine) {
  writeFile_ = s.getBool("analytics.writeFile", true);
  status_ = toStatus(s.getChoice("analytics.dependencyStatus", kStatusNames, "available"));
  checkDelay_ = s.getNumber("analytics.checkDelay", 0);
  if (checkDelay_ < 0) s.fail("analytics.checkDelay", "must be 0 or more");
}

// stop_ is set under the mutex the workers wait with, so none can miss the wake-up between testing
// it and going to sleep. A check still in its delay ends without calling back; a callback already
// running is waited for.
AnalyticsStandIn::~AnalyticsStandIn() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stop_ = true;
  }
  stopped_.notify_all();
  for (auto& w : workers_)
    if (w.thread.joinable()) w.thread.join();
  writeLines();  // the engine's log outlives its subsystems
}

AnalyticsStandIn& AnalyticsStandIn::install(Engine& engine, const Settings& settings) {
  if (engine.subsystem<AnalyticsService>()) throw std::logic_error("the engine has an analytics service already");
  return static_cast<AnalyticsStandIn&>(engine.addSubsystem(std::make_unique<AnalyticsStandIn>(engine, settings)));
}

AnalyticsStandIn& AnalyticsStandIn::current() {
  auto* s = dynamic_cast<AnalyticsStandIn*>(&AnalyticsService::current());
  if (!s) throw MissingReference("the analytics service is not the stand-in");
  return *s;
}

std::string AnalyticsStandIn::filePath() {
  if (!writeFile_) return "";
  // The path is fixed once a device is found; until then each call looks again.
  if (path_.empty()) {
    Device* d = engine_.subsystem<Device>();
    if (!d) return "";
    path_ = d->dataFolder() + "/analytics.jsonl";
  }
  return path_;
}

void AnalyticsStandIn::logEvent(const std::string& name) {
  if (failure_) throw AnalyticsError(*failure_);
  if (name.empty()) throw AnalyticsError("an event needs a name");
  // Comes before the push so that an event whose write throws is not listed in events_.
  append(name);
  events_.push_back(name);
}

void AnalyticsStandIn::append(const std::string& name) {
  const std::string path = filePath();
  if (path.empty()) return;
  if (!file_.is_open()) {
    // Append mode keeps the lines of earlier runs, and binary keeps "\n" as a single byte on every
    // platform.
    file_.open(path, std::ios::app | std::ios::binary);
    if (!file_) {
      file_ = std::ofstream();
      throw AnalyticsError("cannot open " + path);
    }
  }
  file_ << "{\"event\":" << jsonQuote(name) << ",\"frame\":" << engine_.time().frameCount()
        << ",\"time\":" << jsonNumber(toSeconds(engine_.time().realNow())) << "}\n";
  // Flushing here makes a failed write show up in the test below, for this event rather than a
  // later one.
  file_.flush();
  if (!file_) {
    file_ = std::ofstream();  // try opening again at the next event
    throw AnalyticsError("cannot write " + path);
  }
}

void AnalyticsStandIn::setDependencyStatus(AnalyticsStatus s) {
  std::lock_guard<std::mutex> lock(mutex_);
  status_ = s;
}

void AnalyticsStandIn::checkDependencies(std::function<void(AnalyticsStatus)> done) {
  ++checks_;
  AnalyticsStatus status;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Copied now, so a later setDependencyStatus affects only checks begun after it.
    status = status_;
  }
  // Finished checks give their threads back first.
  std::erase_if(workers_, [](Worker& w) {
    if (!*w.done) return false;
    w.thread.join();
    return true;
  });
  const auto delay = std::chrono::duration<double>(checkDelay_);
  auto finished = std::make_shared<std::atomic<bool>>(false);
  Worker w;
  w.done = finished;
  w.thread = std::thread([this, status, delay, finished, done = std::move(done)] {
    // Sets the flag on every way out, the early returns included, so the next check can join this
    // thread with hardly any wait.
    struct Mark {
      std::atomic<bool>& flag;
      ~Mark() { flag = true; }
    } mark{*finished};
    {
      std::unique_lock<std::mutex> lock(mutex_);
      // With a delay of 0 this only tests stop_ and goes on at once.
      if (stopped_.wait_for(lock, delay, [this] { return stop_; })) return;  // shutting down
    }
    if (!done) return;
    // An exception leaving a thread's function would end the whole program, so it becomes a log
    // line.
    try {
      done(status);
    } catch (const std::exception& e) {
      log(std::string("analytics check callback failed: ") + e.what(), Log::Level::Error);
    } catch (...) {
      log("analytics check callback failed", Log::Level::Error);
    }
  });
  workers_.push_back(std::move(w));
}

// Must not be called from a check's callback, which would then be joining its own thread.
void AnalyticsStandIn::waitIdle() {
  for (auto& w : workers_)
    if (w.thread.joinable()) w.thread.join();
  workers_.clear();
}

}  // namespace engine
