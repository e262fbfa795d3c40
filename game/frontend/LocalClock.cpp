/*
 * Reads the local wall clock and converts dates to text and back, and to plain seconds for
 * arithmetic. Differences and shifts go through toSeconds, which counts days from 1970-01-01, and
 * addSeconds turns the result back into a date with civilFromDays. A time set through setLocalNow
 * replaces the device clock in localNow until it is cleared.
 */
#include "game/frontend/LocalClock.h"

#include <cstdio>
#include <ctime>

namespace game {

namespace {

std::optional<LocalDateTime>& fixedNow() {
  static std::optional<LocalDateTime> now;
  return now;
}

// Days since 1970-01-01 of a proleptic Gregorian date.
long long daysFromCivil(long long y, unsigned m, unsigned d) {
  // January and February count as the end of the previous year, which puts the leap day last.
  // 1970-01-01 becomes year 1969, day 306 from 1 March, and the final sum is 0.
  y -= m <= 2;
  // Division truncates towards zero, so negative years are shifted first to round down; yoe then
  // stays within 0..399.
  const long long era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  // March maps to 0 and February to 11. The -3 wraps as unsigned, but the sum comes out right.
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<long long>(doe) - 719468;
}

LocalDateTime civilFromDays(long long z) {
  z += 719468;
  const long long era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  // Takes out the leap days so that dividing by 365 gives the year within the 400-year block,
  // 0..399.
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const long long y = static_cast<long long>(yoe) + era * 400;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  const unsigned d = doy - (153 * mp + 2) / 5 + 1;
  const unsigned m = mp < 10 ? mp + 3 : mp - 9;
  LocalDateTime t;
  t.year = static_cast<int>(y + (m <= 2));
  t.month = static_cast<int>(m);
  t.day = static_cast<int>(d);
  return t;
}

long long toSeconds(const LocalDateTime& t) {
  // Neither time zone nor daylight saving enters, so a span across a clock change differs from the
  // real time elapsed.
  return daysFromCivil(t.year, static_cast<unsigned>(t.month), static_cast<unsigned>(t.day)) * 86400LL +
         t.hour * 3600LL + t.minute * 60LL + t.second;
}

bool leap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int daysIn(int y, int m) {
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // Needs m in 1..12; parseDateTime tests the month before it calls this.
  return m == 2 && leap(y) ? 29 : kDays[m - 1];
}

}  // namespace

LocalDateTime localNow() {
  if (fixedNow()) return *fixedNow();
  const std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
}

void setLocalNow(std::optional<LocalDateTime> now) { fixedNow() = now; }

std::string formatDateTime(const LocalDateTime& t) {
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", t.year, t.month, t.day, t.hour, t.minute,
                t.second);
  return text;
}

std::optional<LocalDateTime> parseDateTime(const std::string& s) {
  // Exactly "YYYY-MM-DD HH:MM:SS".
  static const char kShape[] = "dddd-dd-dd dd:dd:dd";
  // The array size includes the terminator, hence the - 1: 19 characters.
  if (s.size() != sizeof kShape - 1) return std::nullopt;
  for (size_t i = 0; i < s.size(); ++i) {
    if (kShape[i] == 'd' ? (s[i] < '0' || s[i] > '9') : s[i] != kShape[i]) return std::nullopt;
  }
  auto num = [&](size_t at, size_t n) {
    int v = 0;
    for (size_t i = 0; i < n; ++i) v = v * 10 + (s[at + i] - '0');
    return v;
  };
  LocalDateTime t{num(0, 4), num(5, 2), num(8, 2), num(11, 2), num(14, 2), num(17, 2)};
  // The digits cannot form a negative number, so the times need upper bounds only. 2023-02-29
  // fails here and 2024-02-29 passes.
  if (t.month < 1 || t.month > 12 || t.day < 1 || t.day > daysIn(t.year, t.month) || t.hour > 23 ||
      t.minute > 59 || t.second > 59)
    return std::nullopt;
  return t;
}

long long secondsBetween(const LocalDateTime& from, const LocalDateTime& to) { return toSeconds(to) - toSeconds(from); }

LocalDateTime addSeconds(const LocalDateTime& t, long long seconds) {
  const long long s = toSeconds(t) + seconds;
  long long days = s / 86400, rest = s % 86400;
  // The remainder takes the sign of s. One second before 1970-01-01 00:00:00 gives rest -1, which
  // becomes 86399 on day -1: 1969-12-31 23:59:59.
  if (rest < 0) {
    rest += 86400;
    --days;
  }
  LocalDateTime out = civilFromDays(days);
  out.hour = static_cast<int>(rest / 3600);
  out.minute = static_cast<int>(rest / 60 % 60);
  out.second = static_cast<int>(rest % 60);
  return out;
}

}  // namespace game
