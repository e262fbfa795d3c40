#pragma once
// The device's local wall clock as the daily reward reads it, and the stored
// form of a date and time: "YYYY-MM-DD HH:MM:SS", the same in every locale.

#include <optional>
#include <string>

namespace game {

struct LocalDateTime {
  int year = 1970, month = 1, day = 1, hour = 0, minute = 0, second = 0;
  bool operator==(const LocalDateTime&) const = default;
};

// Now, on the local clock.
LocalDateTime localNow();
// Tests and the app's script set the clock; nullopt goes back to the device's.
void setLocalNow(std::optional<LocalDateTime> now);

std::string formatDateTime(const LocalDateTime& t);
// The date and time of a stored text; nullopt for anything but a real date
// and time in the stored form.
std::optional<LocalDateTime> parseDateTime(const std::string& text);
// Seconds from `from` to `to` on the wall clock (negative when `to` is earlier).
long long secondsBetween(const LocalDateTime& from, const LocalDateTime& to);
// `t` moved by whole seconds (may be negative).
LocalDateTime addSeconds(const LocalDateTime& t, long long seconds);

}  // namespace game
