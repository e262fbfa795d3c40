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
  EXPECT_EQ(cmds[11].value, "two words");
  EXPECT_EQ(cmds[14].kind, Command::Kind::Quit);
}

TEST(Script, ErrorsNameFileAndLine) {
  struct Case {
    const char* text;
    const char* message;
  };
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
      ADD_FAILURE() << "no error for " << c.text;
    } catch (const app::ScriptError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
  }
}

TEST(Script, NumbersAtTheirBoundsAreAccepted) {
  auto cmds = app::parseScript("frames 60000000\nwait 1000000\ntilt -100 100 0\nset float f 3.4e38\n", "b.txt");
  ASSERT_EQ(cmds.size(), 4u);
  EXPECT_DOUBLE_EQ(cmds[0].number, 6e7);
  EXPECT_DOUBLE_EQ(cmds[1].number, 1e6);
  EXPECT_DOUBLE_EQ(cmds[2].x, -100);
  EXPECT_DOUBLE_EQ(cmds[3].number, 3.4e38);
}
