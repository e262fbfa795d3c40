// The wall clock: local date and time, set from settings or code, running on
// with the engine's real time.
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/services/Settings.h"
#include "engine/services/WallClock.h"

using namespace engine;

TEST(WallClock, TextFormsParseAndPrint) {
  struct Case {
    const char* text;
    bool ok;
    const char* printed;
  };
  // Each row gives an input, whether it should parse, and the text it should print. A date alone
  // reads as midnight, and "T" may replace the space. The match must cover the whole text: "10:00"
  // without seconds and a time followed by a space are both refused.
  const Case cases[] = {
      {"2026-12-18 09:30:05", true, "2026-12-18 09:30:05"},
      {"2026-12-18T23:59:59", true, "2026-12-18 23:59:59"},
      {"2026-12-18", true, "2026-12-18 00:00:00"},
      {"2024-02-29 12:00:00", true, "2024-02-29 12:00:00"},  // a leap day
      {"2023-02-29 12:00:00", false, ""},
      {"1900-02-29", false, ""},                              // not a leap year
      {"2000-02-29", true, "2000-02-29 00:00:00"},            // a leap year
      {"2026-13-01", false, ""},
      {"2026-04-31", false, ""},
      {"2026-12-18 24:00:00", false, ""},
      {"2026-12-18 10:60:00", false, ""},
      {"2026-12-18 10:00", false, ""},
      {"2026-12-18 10:00:00 ", false, ""},
      {"18.12.2026", false, ""},
      {"", false, ""},
      {"0000-01-01", false, ""},
  };
  for (const Case& c : cases) {
    const auto t = LocalDateTime::parse(c.text);
    EXPECT_EQ(t.has_value(), c.ok) << c.text;
    if (t && c.ok) {
      EXPECT_EQ(t->text(), c.printed);
    }
  }
}

TEST(WallClock, DayNumbersAndArithmeticCrossMonthsAndYears) {
  // The parsed optional is dereferenced without a check, so pass valid dates here.
  const auto day = [](const char* s) { return LocalDateTime::parse(s)->dayNumber(); };
  EXPECT_EQ(day("1970-01-01"), 0);
  EXPECT_EQ(day("1969-12-31"), -1);
  EXPECT_EQ(day("2026-12-19 00:00:00") - day("2026-12-18 23:59:59"), 1) << "a new date is a new day, however close";
  EXPECT_EQ(day("2027-01-01") - day("2026-12-31"), 1);
  // 2024 has a 29 February, so the step from the 28th to 1 March is two days.
  EXPECT_EQ(day("2024-03-01") - day("2024-02-28"), 2);
  // Midnight comes after 30 of the 45 seconds, which leaves 15 in the new year.
  EXPECT_EQ(LocalDateTime::parse("2026-12-31 23:59:30")->plusSeconds(45).text(), "2027-01-01 00:00:15");
  EXPECT_EQ(LocalDateTime::parse("2026-03-01 00:00:00")->plusSeconds(-1).text(), "2026-02-28 23:59:59");
  EXPECT_EQ(LocalDateTime::parse("2026-12-18")->dayOfWeek(), 5);  // a Friday
  EXPECT_LT(*LocalDateTime::parse("2026-12-18 10:00:00"), *LocalDateTime::parse("2026-12-18 10:00:01"));
}

TEST(WallClock, SetClockRunsOnWithTheEnginesRealTime) {
  Engine e;
  Settings s;
  s.applyOverride("localTime=2026-12-18 23:59:00");
  WallClock& clock = WallClock::install(e, s);
  EXPECT_EQ(&WallClock::current(), &clock);
  EXPECT_TRUE(clock.isSet());
  EXPECT_EQ(clock.now().text(), "2026-12-18 23:59:00");
  e.time().setTimeScale(0);  // game time stands still; the wall clock does not
  // 23:59:00 plus 90 seconds is 00:00:30 on the next date, even with the time scale at 0.
  e.runSeconds(90);
  EXPECT_EQ(clock.now().text(), "2026-12-19 00:00:30");

  // A new setting replaces the old time and the count starts afresh from it: the 90 seconds
  // already run are not added.
  clock.set(*LocalDateTime::parse("2027-01-05 08:00:00"));
  e.runSeconds(2);
  EXPECT_EQ(clock.now().text(), "2027-01-05 08:00:02");

  clock.useMachineClock();
  EXPECT_FALSE(clock.isSet());
  const auto machine = clock.now();
  // The real date is unknown to the test, so a lower bound on the year is the most it can check.
  EXPECT_GE(machine.year, 2020) << machine.text();
  EXPECT_THROW(WallClock::install(e), std::logic_error);
}

TEST(WallClock, BadSettingNamesWhereItCameFrom) {
  Settings s;
  s.applyOverride("localTime=yesterday");
  try {
    WallClock clock(s);
    // FAIL returns from the test, so the default-settings check at the end is not reached after
    // it.
    FAIL() << "a bad time was taken";
  } catch (const SettingsError& ex) {
    // The message must hold both the override as it was given and the form a valid time takes.
    EXPECT_NE(std::string(ex.what()).find("--set localTime=yesterday"), std::string::npos) << ex.what();
    EXPECT_NE(std::string(ex.what()).find("YYYY-MM-DD HH:MM:SS"), std::string::npos) << ex.what();
  }
  EXPECT_FALSE(WallClock(Settings()).isSet()) << "no setting: the machine's clock";
}
