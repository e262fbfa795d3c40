// The golden run: lesson 0 driven by the autopilot from a fresh store ends in
// the same state on every machine, compiler and standard library. Its digest
// (the player car's poses and every stored key, see app/Digest.h) is fixed here.
//
// When behaviour changes on purpose (the physics, the lesson's content, the
// autopilot, the keys a win writes), the digest changes: check that the run
// still does what it should, then put the new digest below. The failing test
// prints it; by hand:
//   ./tools/play.sh --data "$(mktemp -d)" --level 0 --mode lesson --clock "2026-12-18 09:00:00" \
//       --seed 1 --script tests/fixtures/scripts/golden_lesson0.txt | grep digest
#include <gtest/gtest.h>

#include <string>

#include "tests/app/SessionFixture.h"

namespace {

constexpr const char* kGoldenDigest = "9635afaf9ce0c087";

class GoldenRun : public SessionTest {};

TEST_F(GoldenRun, LessonZeroWithTheAutopilotEndsInTheGoldenState) {
  options.level = 0;
  options.mode = "lesson";
  options.clock = "2026-12-18 09:00:00";
  options.seed = 1;
  options.script = std::string(DS_SOURCE_DIR) + "/tests/fixtures/scripts/golden_lesson0.txt";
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

}  // namespace
