// The golden run: lesson 0 driven by the autopilot from a fresh store ends in
// the same state on every machine, compiler and standard library. Its digest
// (the player car's poses and every stored key, see app/Digest.h) is fixed here.
//
// When behaviour changes on purpose (the physics, the lesson's content, the
// autopilot, the keys a win writes), the digest changes: check that the run
// still does what it should, then put the new digest below. The failing test
// prints it; by hand (one command line):
//   ./tools/play.sh --data "$(mktemp -d)" --level 0 --mode lesson --clock "2026-12-18 09:00:00"
//       --seed 1 --script tests/fixtures/scripts/golden_lesson0.txt | grep digest
#include <gtest/gtest.h>

#include <string>

#include "tests/app/SessionFixture.h"

namespace {

constexpr const char* kGoldenDigest = "25ccfed6cd011dfc";

class GoldenRun : public SessionTest {
 protected:
  // The golden run in a fresh data folder of its own.
  void expectTheGoldenDigest() {
    options = {};
    options.dataDir = (dir / "golden").string();
    options.level = 0;
    options.mode = "lesson";
    options.clock = "2026-12-18 09:00:00";
    options.seed = 1;
    options.script = std::string(DS_SOURCE_DIR) + "/tests/fixtures/scripts/golden_lesson0.txt";
    out.str("");
    ASSERT_EQ(app::runSession(options, out), 0) << out.str();
    ASSERT_TRUE(printed("Analytics: driving_level_clear_0")) << "the run must still win the lesson\n" << out.str();
    const std::string head = "digest: ";
    const size_t at = out.str().find(head);
    ASSERT_NE(at, std::string::npos) << out.str();
    const std::string digest = out.str().substr(at + head.size(), 16);
    EXPECT_EQ(digest, kGoldenDigest)
        << "the golden run ended in another state. If behaviour changed on purpose, set kGoldenDigest in "
           "tests/app/golden_run_test.cpp to \""
        << digest << "\" (see the comment at its top); if not, something drifted.";
  }
};

TEST_F(GoldenRun, LessonZeroWithTheAutopilotEndsInTheGoldenState) { expectTheGoldenDigest(); }

// What one session leaves in the game's statics never reaches the next: after a
// lesson left half-way (its zones armed, its managers registered) and a menu
// session, the golden run in the same process still ends in the golden state.
TEST_F(GoldenRun, SessionsBeforeItInTheSameProcessLeaveItGolden) {
  options.level = 6;
  options.mode = "lesson";
  options.seed = 7;
  ASSERT_EQ(run("set int pakistani_style 1\nset int chooseside 1\nscene 3\nautopilot\nwait 4\n"), 0)
      << out.str();
  options = {};
  options.dataDir = (dir / "data").string();
  ASSERT_EQ(run("wait 3\ntap Canvas/PrivacyPolicy/Accept\nwait 1\n"), 0) << out.str();
  expectTheGoldenDigest();
}

}  // namespace
