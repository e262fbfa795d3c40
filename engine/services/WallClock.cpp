/*
 * Converts between calendar fields and a running count of seconds since 1970, and builds a
 * settable clock on that. Text is parsed and range-checked into a LocalDateTime; adding seconds
 * goes through the day number and back to fields. A set clock keeps its base reading with the
 * engine's real time at that moment, and now() adds what has passed since; with no base it reads
 * the machine's local time.
 */
#include "engine/services/WallClock.h"

#include <chrono>
#include <cstdio>
#include <ctime>

#include "engine/core/Handle.h"

namespace engine {

namespace {

bool leap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int daysIn(int y, int m) {
  static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && leap(y) ? 29 : days[m - 1];
}

// Days from 1970-01-01 to y-m-d in the proleptic Gregorian calendar.
std::int64_t daysFromCivil(std::int64_t y, unsigned m, unsigned d) {
  // Years are counted from March, so a leap day comes last in its year; January and February
  // belong to the year before. 1970-01-01 thus becomes year 1969, day 306, and the result is 0.
  y -= m <= 2;
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

void civilFromDays(std::int64_t z, int& y, int& m, int& d) {
  z += 719468;
  // Division truncates towards zero, so a negative count is shifted first to round down; this
  // keeps doe within 0 to 146096.
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  // Takes out the leap days passed so far, so that dividing by 365 does not run into the next year
  // early.
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  y = static_cast<int>(static_cast<std::int64_t>(yoe) + era * 400 + (m <= 2));
}

// Reads exactly `n` digits at text[i].
bool digits(const std::string& text, size_t& i, int n, int& out) {
  out = 0;
  for (int k = 0; k < n; ++k, ++i) {
    // On failure `i` stays at the offending character and `out` holds a partial number, so callers
    // must give up.
    if (i >= text.size() || text[i] < '0' || text[i] > '9') return false;
    out = out * 10 + (text[i] - '0');
  }
  return true;
}

bool expect(const std::string& text, size_t& i, char c) {
  if (i >= text.size() || text[i] != c) return false;
  ++i;
  return true;
}

}  // namespace

std::optional<LocalDateTime> LocalDateTime::parse(const std::string& text) {
  LocalDateTime t;
  size_t i = 0;
  if (!digits(text, i, 4, t.year) || !expect(text, i, '-') || !digits(text, i, 2, t.month) || !expect(text, i, '-') ||
      !digits(text, i, 2, t.day))
    return std::nullopt;
  // With a date alone the time fields keep their defaults, which is midnight.
  if (i < text.size()) {
    if (text[i] != ' ' && text[i] != 'T') return std::nullopt;
    ++i;
    if (!digits(text, i, 2, t.hour) || !expect(text, i, ':') || !digits(text, i, 2, t.minute) ||
        !expect(text, i, ':') || !digits(text, i, 2, t.second) || i != text.size())
      return std::nullopt;
  }
  // The month is checked before daysIn, which uses it as an array index.
  if (t.year < 1 || t.month < 1 || t.month > 12 || t.day < 1 || t.day > daysIn(t.year, t.month) || t.hour > 23 ||
      t.minute > 59 || t.second > 59)
    return std::nullopt;
  return t;
}

std::string LocalDateTime::text() const {
  char s[40];
  std::snprintf(s, sizeof s, "%04d-%02d-%02d %02d:%02d:%02d", year, month, day, hour, minute, second);
  return s;
}

std::string LocalDateTime::dateText() const { return text().substr(0, 10); }

std::int64_t LocalDateTime::dayNumber() const {
  return daysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day));
}

std::int64_t LocalDateTime::secondsSinceEpoch() const {
  return dayNumber() * 86400 + hour * 3600 + minute * 60 + second;
}

LocalDateTime LocalDateTime::fromSecondsSinceEpoch(std::int64_t s) {
  std::int64_t days = s / 86400, rest = s % 86400;
  // Before 1970 the remainder is negative, so a day is borrowed: -1 gives day -1 and 86399 s, or
  // 1969-12-31 23:59:59.
  if (rest < 0) {
    rest += 86400;
    --days;
  }
  LocalDateTime t;
  civilFromDays(days, t.year, t.month, t.day);
  t.hour = static_cast<int>(rest / 3600);
  t.minute = static_cast<int>(rest / 60 % 60);
  t.second = static_cast<int>(rest % 60);
  return t;
}

int LocalDateTime::dayOfWeek() const {
  const std::int64_t d = dayNumber();  // 1970-01-01 was a Thursday
  // Adding 7 keeps days before 1970 from going negative: day -1 gives (-1 + 7 + 4) % 7 = 3,
  // Wednesday.
  return static_cast<int>(((d % 7) + 7 + 4) % 7);
}

WallClock::WallClock(const Settings& settings) {
  if (!settings.has("localTime")) return;
  const std::string text = settings.getString("localTime");
  const auto t = LocalDateTime::parse(text);
  if (!t) settings.fail("localTime", "must be a local date and time \"YYYY-MM-DD HH:MM:SS\", not \"" + text + "\"");
  set(*t);
}

WallClock& WallClock::install(Engine& engine, const Settings& settings) {
  if (engine.subsystem<WallClock>()) throw std::logic_error("the engine has a wall clock already");
  return static_cast<WallClock&>(engine.addSubsystem(std::make_unique<WallClock>(settings)));
}

WallClock& WallClock::current() {
  WallClock* c = Engine::get().subsystem<WallClock>();
  if (!c) throw MissingReference("no wall clock installed in the engine");
  return *c;
}

// With no engine this is 0, so a clock set and read without one stands still.
Micros WallClock::engineRealNow() { return Engine::exists() ? Engine::get().time().realNow() : 0; }

void WallClock::set(const LocalDateTime& t) {
  base_ = t;
  setAt_ = engineRealNow();
}

LocalDateTime WallClock::now() const {
  // Part seconds are dropped: 1999999 us after setting adds 1 s.
  if (base_) return base_->plusSeconds((engineRealNow() - setAt_) / 1000000);
  const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm local{};
  localtime_r(&now, &local);
  return LocalDateTime{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
                       local.tm_sec};
}

}  // namespace engine
