#pragma once
// The analytics service: bare named events, and a start-up check that the
// service can be used.
//
// The game talks to AnalyticsService only. AnalyticsStandIn keeps every event
// in memory, in order, for tests, and appends it as one JSON line
//   {"event": "<name>", "frame": <frame count>, "time": <real seconds>}
// to <Device::dataFolder()>/analytics.jsonl, flushed after each line, so a run
// can be read back afterwards. Without a device installed, or with
// analytics.writeFile false, it keeps events in memory only. Tests that leave
// the file on must point the device's data folder somewhere temporary.
//
// Settings (defaults in brackets):
//   analytics.writeFile         append events to analytics.jsonl        [true]
//   analytics.dependencyStatus  what the start-up check reports: "available",
//                               "missing", "disabled", "updateRequired" or
//                               "other"                                 ["available"]
//   analytics.checkDelay        seconds the check takes, >= 0              [0]
//
// logEvent runs on the main thread. The check completes on a worker thread of
// the service; its callback must only do thread-safe work, such as writing a
// line through log(), which reaches the engine log at the next beginFrame.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/services/Settings.h"

namespace engine {

enum class AnalyticsStatus { Available, Missing, Disabled, UpdateRequired, Other };
// "available", "missing", "disabled", "updateRequired", "other".
const char* analyticsStatusName(AnalyticsStatus s);

// The service refused or could not record an event. The message says why.
struct AnalyticsError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

class AnalyticsService : public Subsystem {
 public:
  explicit AnalyticsService(Engine& engine);
  ~AnalyticsService() override;

  // The current engine's service, or null when there is no engine or it has none.
  static AnalyticsService* find();
  // The same; throws MissingReference when there is none.
  static AnalyticsService& current();

  // Sends one event by name. Throws AnalyticsError when it cannot.
  virtual void logEvent(const std::string& name) = 0;
  // Checks asynchronously that the service can be used; `done` runs once, on
  // a worker thread, with the outcome.
  virtual void checkDependencies(std::function<void(AnalyticsStatus)> done) = 0;

  // A line for the engine log, from any thread: at once on the main thread,
  // otherwise at the next beginFrame.
  void log(const std::string& text, Log::Level level = Log::Level::Info);
  bool onMainThread() const { return std::this_thread::get_id() == mainThread_; }

  void beginFrame() override { writeLines(); }

 protected:
  void writeLines();
  Engine& engine_;

 private:
  std::thread::id mainThread_;
  std::mutex linesMutex_;
  std::vector<Log::Line> lines_;
};

class AnalyticsStandIn final : public AnalyticsService {
 public:
  // Throws SettingsError naming the file (or --set option) and the key of a bad value.
  AnalyticsStandIn(Engine& engine, const Settings& settings);
  ~AnalyticsStandIn() override;

  // Adds a stand-in to the engine. Throws std::logic_error when it has an
  // analytics service already.
  static AnalyticsStandIn& install(Engine& engine, const Settings& settings = Settings());
  // The current engine's stand-in; throws MissingReference when there is none.
  static AnalyticsStandIn& current();

  void logEvent(const std::string& name) override;
  void checkDependencies(std::function<void(AnalyticsStatus)> done) override;

  // ---- for tests
  const std::vector<std::string>& events() const { return events_; }
  void clearEvents() { events_.clear(); }
  // While set, every logEvent throws AnalyticsError with this message and
  // records nothing.
  void setSendFailure(std::optional<std::string> message) { failure_ = std::move(message); }
  void setDependencyStatus(AnalyticsStatus s);
  // Waits until every check begun so far has completed.
  void waitIdle();
  // The file events go to; empty when they stay in memory.
  std::string filePath();
  int checksBegun() const { return checks_; }

 private:
  void append(const std::string& name);

  bool writeFile_ = true;
  double checkDelay_ = 0;
  std::vector<std::string> events_;
  std::optional<std::string> failure_;
  std::ofstream file_;
  std::string path_;
  int checks_ = 0;

  std::mutex mutex_;
  std::condition_variable stopped_;
  bool stop_ = false;
  AnalyticsStatus status_ = AnalyticsStatus::Available;
  struct Worker {
    std::thread thread;
    std::shared_ptr<std::atomic<bool>> done;
  };
  std::vector<Worker> workers_;
};

}  // namespace engine
