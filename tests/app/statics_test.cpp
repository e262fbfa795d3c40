// The game's statics, read through their one table (game/Statics.h).
#include <gtest/gtest.h>

#include "game/Statics.h"
#include "tests/app/SessionFixture.h"

namespace {

class Statics : public SessionTest {};

// A lesson played half-way leaves its managers and zone flags behind; the
// reset puts every static of the table back, handles included.
TEST_F(Statics, TheResetPutsBackWhatASessionLeft) {
  options.level = 6;
  options.mode = "lesson";
  ASSERT_EQ(run("set int pakistani_style 1\nset int chooseside 1\nscene 3\nautopilot\nwait 4\n"), 0) << out.str();
  bool changed = false;
  for (const game::GameStatic& s : game::gameStatics()) changed = changed || !s.atStart();
  EXPECT_TRUE(changed) << "the lesson should leave some static set, or this test shows nothing";
  game::resetStatics();
  for (const game::GameStatic& s : game::gameStatics()) EXPECT_TRUE(s.atStart()) << s.name << " = " << s.read();
}

// `get static` reads every static of the table by its name, and names them
// all when asked for one that is not there.
TEST_F(Statics, TheAppReadsEachByItsName) {
  std::string text;
  for (const game::GameStatic& s : game::gameStatics()) text += "get static " + s.name + "\n";
  ASSERT_EQ(run(text + "wait 0.1\n"), 0) << out.str();
  for (const game::GameStatic& s : game::gameStatics())
    EXPECT_TRUE(printed("get static " + s.name + " = ")) << s.name << "\n" << out.str();
  EXPECT_NE(run("get static Nobody.nothing\n"), 0);
  for (const game::GameStatic& s : game::gameStatics()) EXPECT_TRUE(printed(s.name)) << s.name << "\n" << out.str();
}

}  // namespace
