#pragma once
// The device's wall clock: the local date and time, as the phone's clock shows
// them (no time zone: the game only compares local dates and times).
//
// By default it reads the machine's clock in its local time zone. It can be
// set instead - from the device setting "localTime" (content/settings or
// "--set localTime=2026-12-18 09:30:00"), from the app's command line and
// script, or by a test - and then runs on from the time it was set to with the
// engine's real time, so a headless run that passes a minute of frames sees
// the clock a minute later, whatever the machine's clock does. That keeps runs
// repeatable.
//
// Text form: "YYYY-MM-DD HH:MM:SS"; "YYYY-MM-DD" alone means midnight, and a
// "T" may stand for the blank. The fields are checked (month 1-12, the day
// within its month, leap years included, 0-23, 0-59, 0-59); years 1 to 9999.
//
// The clock lives with the engine as a subsystem: install() adds one, current()
// finds the current engine's.

#include <compare>
#include <cstdint>
#include <optional>
#include <string>

#include "engine/core/Engine.h"
#include "engine/services/Settings.h"

namespace engine {

// A local date and time, to the second.
struct LocalDateTime {
  int year = 1970, month = 1, day = 1;
  int hour = 0, minute = 0, second = 0;

  // Empty when the text is not a valid date and time of the form above.
  static std::optional<LocalDateTime> parse(const std::string& text);
  // "YYYY-MM-DD HH:MM:SS"
  std::string text() const;
  // "YYYY-MM-DD"
  std::string dateText() const;

  // Whole days since 1970-01-01 (negative before it); the same number for
  // every time of one date, so two dates differ by dayNumber() - dayNumber().
  std::int64_t dayNumber() const;
  // Seconds since 1970-01-01 00:00:00 of this same local clock.
  std::int64_t secondsSinceEpoch() const;
  static LocalDateTime fromSecondsSinceEpoch(std::int64_t seconds);
  LocalDateTime plusSeconds(std::int64_t seconds) const {
    return fromSecondsSinceEpoch(secondsSinceEpoch() + seconds);
  }
  // 0 Sunday to 6 Saturday.
  int dayOfWeek() const;

  auto operator<=>(const LocalDateTime&) const = default;
  bool operator==(const LocalDateTime&) const = default;
};

class WallClock : public Subsystem {
 public:
  // A clock on the machine's time, or on "localTime" when the settings hold it.
  // Throws SettingsError naming where a bad "localTime" came from.
  explicit WallClock(const Settings& settings = Settings());

  // Adds a clock made from `settings` to the engine; throws std::logic_error
  // when it has one already.
  static WallClock& install(Engine& engine, const Settings& settings = Settings());
  // The current engine's clock. Throws MissingReference when there is no
  // engine or it has no clock.
  static WallClock& current();

  // The local date and time now.
  LocalDateTime now() const;
  // From now on the clock reads `t` and runs on with the engine's real time.
  void set(const LocalDateTime& t);
  // Back to the machine's clock.
  void useMachineClock() { base_.reset(); }
  bool isSet() const { return base_.has_value(); }

 private:
  static Micros engineRealNow();
  std::optional<LocalDateTime> base_;  // what the clock read at setAt_
  Micros setAt_ = 0;                   // the engine's real time when it was set
};

}  // namespace engine
