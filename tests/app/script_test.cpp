/*
 * Feeds short scripts to app::parseScript and checks the commands that come back, or the text of
 * the ScriptError thrown for a bad line. No session runs here, so only the grammar, the defaults
 * and the bounds are settled; whether a path or a component exists is not asked. The fields of a
 * Command change meaning with its kind: number holds a duration, a count or a value, while text,
 * value and arg hold its words. Error messages are matched in part, so a case may give just the
 * beginning of one.
 */
#include <gtest/gtest.h>

#include "app/Script.h"

using app::Command;

TEST(Script, ParsesEveryCommand) {
  auto cmds = app::parseScript(
      "# a comment\n"
      "wait 2.5\n"
      "frames 10   # trailing comment\n"
      "tap Canvas/Menu/Play\n"
      "press Canvas/Controls/Gas\n"
      "release Canvas/Controls/Gas\n"
      "key hold UpArrow\nkey release UpArrow\nkey tap Escape\n"
      "tilt 0.5 -0.25 0\n"
      "set int level 3\nset float MusicVolume 0.17\nset string s  two words \n"
      "print level\nprefs\nquit\n",
      "t.txt");
  // Sixteen lines give fifteen commands, as the leading comment yields none. The assertion is
  // fatal because the indexing below would read past the end of a shorter result.
  ASSERT_EQ(cmds.size(), 15u);
  EXPECT_EQ(cmds[0].kind, Command::Kind::Wait);
  EXPECT_DOUBLE_EQ(cmds[0].number, 2.5);
  EXPECT_EQ(cmds[0].line, 2);
  EXPECT_EQ(cmds[1].kind, Command::Kind::Frames);
  EXPECT_EQ(cmds[2].text, "Canvas/Menu/Play");
  EXPECT_EQ(cmds[5].kind, Command::Kind::KeyHold);
  EXPECT_EQ(cmds[7].kind, Command::Kind::KeyTap);
  EXPECT_DOUBLE_EQ(cmds[8].y, -0.25);
  EXPECT_EQ(cmds[9].kind, Command::Kind::SetInt);
  EXPECT_DOUBLE_EQ(cmds[9].number, 3);
  EXPECT_EQ(cmds[11].kind, Command::Kind::SetString);
  EXPECT_EQ(cmds[11].text, "s");
  // The script has two blanks before the value and one after it; both ends are trimmed, while the
  // blank between the words stays without quotes.
  EXPECT_EQ(cmds[11].value, "two words");
  EXPECT_EQ(cmds[14].kind, Command::Kind::Quit);
}

TEST(Script, ErrorsNameFileAndLine) {
  struct Case {
    const char* text;
    const char* message;
  };
  // Some cases sit just past a bound: 60000001 frames is one too many. 1e39 still fits a double,
  // so it is read and then refused by range, but 1e400 overflows a double and is reported as no
  // number at all.
  const Case cases[] = {
      {"wait\n", "s.txt:1: \"wait\" takes 1 argument(s)"},
      {"\nwait soon\n", "s.txt:2: expected a number, found \"soon\""},
      {"frames 1.5\n", "s.txt:1: \"frames\" needs a non-negative whole number"},
      {"wait -1\n", "s.txt:1: \"wait\" needs a non-negative number"},
      {"jump 3\n", "s.txt:1: unknown command \"jump\""},
      {"key press A\n", "s.txt:1: \"key\" takes hold, release or tap"},
      {"set int level 1.5\n", "s.txt:1: \"set int\" needs a whole number"},
      {"set bool a 1\n", "s.txt:1: \"set\" takes int, float or string"},
      {"wait nan\n", "s.txt:1: expected a number"},
      // Numbers past what a command can carry out are errors, not a cast out of range
      // or a wait of no frame at all.
      {"frames 1e19\n", "s.txt:1: \"frames\" needs a non-negative whole number up to 60000000, found \"1e19\""},
      {"frames 60000001\n", "s.txt:1: \"frames\" needs a non-negative whole number"},
      {"wait 1e300\n", "s.txt:1: \"wait\" needs a non-negative number of seconds up to 1000000, found \"1e300\""},
      {"wait 1000001\n", "s.txt:1: \"wait\" needs a non-negative number"},
      {"wait 1e400\n", "s.txt:1: expected a number, found \"1e400\""},
      {"tilt 0 1e39 0\n", "s.txt:1: \"tilt\" needs numbers from -100 to 100, found \"1e39\""},
      {"set float f 1e39\n", "s.txt:1: \"set float\" needs a number a float can hold, found \"1e39\""},
      {"set float f -1e39\n", "s.txt:1: \"set float\" needs a number a float can hold"},
  };
  for (const Case& c : cases) {
    try {
      app::parseScript(c.text, "s.txt");
      // Reached only when the parser accepted the bad line. The failure is recorded without
      // leaving the loop, so the remaining cases still run.
      ADD_FAILURE() << "no error for " << c.text;
    } catch (const app::ScriptError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
  }
}

// The bounds themselves are allowed, so a check with >= in place of > would fail here. 3.4e38 lies
// just under the largest float, about 3.403e38, and must come back as that double, not rounded
// through a float.
TEST(Script, NumbersAtTheirBoundsAreAccepted) {
  auto cmds = app::parseScript("frames 60000000\nwait 1000000\ntilt -100 100 0\nset float f 3.4e38\n", "b.txt");
  ASSERT_EQ(cmds.size(), 4u);
  EXPECT_DOUBLE_EQ(cmds[0].number, 6e7);
  EXPECT_DOUBLE_EQ(cmds[1].number, 1e6);
  EXPECT_DOUBLE_EQ(cmds[2].x, -100);
  EXPECT_DOUBLE_EQ(cmds[3].number, 3.4e38);
}

TEST(Script, QuotedPathsAndTheInspectingCommands) {
  auto cmds = app::parseScript(
      "tap \"Canvas/Main Menu/Play\"  # a path with a blank\n"
      "get \"Main Camera\" Camera.cullingMask\n"
      "get static Levelselection.levelnum\n"
      "call LessonManager gamemanger.setfunc pause\n"
      "call \"Canvas/HUD\" GameObject.x \"two words # not a comment\"\n"
      "wait until Canvas/LessonFailed active\n"
      "wait until \"Intro Camera\" inactive 7.5\n"
      "ads\n"
      "clock \"2026-12-18 10:00:00\"\n"
      "press \"Canvas/HUD/Steering Wheel\" 150 -20\n",
      "t.txt");
  ASSERT_EQ(cmds.size(), 10u);
  EXPECT_EQ(cmds[9].kind, Command::Kind::Press);
  EXPECT_EQ(cmds[9].text, "Canvas/HUD/Steering Wheel");
  EXPECT_DOUBLE_EQ(cmds[9].x, 150);
  EXPECT_DOUBLE_EQ(cmds[9].y, -20);
  EXPECT_EQ(cmds[0].text, "Canvas/Main Menu/Play");
  EXPECT_EQ(cmds[1].kind, Command::Kind::Get);
  EXPECT_EQ(cmds[1].text, "Main Camera");
  EXPECT_EQ(cmds[1].value, "Camera.cullingMask");
  // A static has no object path, so its class and field go into value, where a plain get puts its
  // component and field.
  EXPECT_EQ(cmds[2].kind, Command::Kind::GetStatic);
  EXPECT_EQ(cmds[2].value, "Levelselection.levelnum");
  EXPECT_EQ(cmds[3].kind, Command::Kind::Call);
  EXPECT_EQ(cmds[3].value, "gamemanger.setfunc");
  EXPECT_EQ(cmds[3].arg, "pause");
  // Inside quotes a # is text, while the one after the closing quote of the first tap starts a
  // comment, so comments cannot be cut off before the quotes are read.
  EXPECT_EQ(cmds[4].arg, "two words # not a comment");
  EXPECT_EQ(cmds[5].kind, Command::Kind::WaitUntil);
  EXPECT_EQ(cmds[5].value, "active");
  // Without a timeout of its own, wait until gets 60 s.
  EXPECT_DOUBLE_EQ(cmds[5].number, 60);
  EXPECT_EQ(cmds[6].text, "Intro Camera");
  EXPECT_DOUBLE_EQ(cmds[6].number, 7.5);
  EXPECT_EQ(cmds[7].kind, Command::Kind::Ads);
  EXPECT_EQ(cmds[8].text, "2026-12-18 10:00:00");

  const struct {
    const char* text;
    const char* message;
  } bad[] = {
      {"tap \"Canvas/Open\n", "s.txt:1: a quote is not closed"},
      {"get Canvas/HUD\n", "s.txt:1: \"get\" takes 2 argument(s)"},
      {"call Canvas/HUD\n", "s.txt:1: \"call\" takes a path, Component.method"},
      {"wait until Canvas/HUD shown\n", "s.txt:1: \"wait until\" takes a path, active or inactive"},
      {"wait until Canvas/HUD active -1\n", "s.txt:1: \"wait until\" needs a timeout"},
      {"ads now\n", "s.txt:1: \"ads\" takes 0 argument(s)"},
      {"press Canvas/Wheel left 0\n", "s.txt:1: expected a number"},
      {"car speed fast\n", "s.txt:1: expected a number"},
      {"car speed 1000\n", "s.txt:1: \"car speed\" needs km/h from -400 to 400"},
      {"digest all\n", "s.txt:1: \"digest\" takes 0 argument(s)"},
  };
  for (const auto& c : bad) {
    try {
      app::parseScript(c.text, "s.txt");
      ADD_FAILURE() << "no error for " << c.text;
    } catch (const app::ScriptError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
  }
}
