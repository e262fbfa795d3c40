#pragma once
// Analytics: the game reports play progress as bare named events, all sent
// through CustomAnalytics::eventMessage. AnalyticsStartup checks at launch
// that the analytics service can be used, and only logs when it cannot.

#include <string>

#include "engine/core/Component.h"

namespace game {

class CustomAnalytics {
 public:
  // Sends one event: blanks in the name become "_". Never fails: an error
  // (an empty name, no service, a refused send) becomes the log line
  // "Analytics: Error in Analytics: <error>".
  static void eventMessage(const std::string& eventName);
};

// One per scene that places it. On its first frame it logs a start-up line and
// begins the service's dependency check, whose completion (on a worker
// thread) logs two error lines when the service cannot be used.
class AnalyticsStartup : public engine::Component {
 public:
  void start() override;
};

}  // namespace game
