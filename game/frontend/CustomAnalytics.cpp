/*
 * Sends named events to the analytics service and turns failures into log lines, so callers in
 * play code need no error handling. A separate start-up component checks the service once and does
 * not hold back events sent meanwhile.
 */
#include "game/frontend/CustomAnalytics.h"

#include <algorithm>
#include <stdexcept>

#include "engine/core/Engine.h"
#include "engine/services/Analytics.h"

namespace game {

void CustomAnalytics::eventMessage(const std::string& eventName) {
  if (!engine::Engine::exists()) return;  // no run: nowhere to send or log
  engine::Log& log = engine::Engine::get().log();
  try {
    // Thrown to the handler below, so an empty name is logged the same way as a failed send.
    if (eventName.empty()) throw std::invalid_argument("the event name is missing");
    std::string name = eventName;
    // Works on a copy: "level 3 done" is sent and logged as "level_3_done".
    std::replace(name.begin(), name.end(), ' ', '_');
    engine::AnalyticsService::current().logEvent(name);
    log.info("Analytics: " + name);
  } catch (const std::exception& e) {
    log.info(std::string("Analytics: Error in Analytics: ") + e.what());
  } catch (...) {
    log.info("Analytics: Error in Analytics: unknown error");
  }
}

void AnalyticsStartup::start() {
  engine().log().error("Analytics: starting the analytics service");
  engine::AnalyticsService* service = engine::AnalyticsService::find();
  if (!service) {
    engine().log().error("Analytics: no analytics service is installed");
    return;
  }
  // The completion may run on a worker thread: it only logs, through the
  // service's thread-safe log.
  service->checkDependencies([service](engine::AnalyticsStatus status) {
    // The callback holds the service pointer rather than this component, which may be gone when it
    // runs.
    if (status == engine::AnalyticsStatus::Available) return;
    service->log("Analytics: the analytics service cannot be used", engine::Log::Level::Error);
    service->log(std::string("Analytics: dependency status: ") + engine::analyticsStatusName(status),
                 engine::Log::Level::Error);
  });
}

}  // namespace game
