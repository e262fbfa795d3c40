// Adverts in headless sessions from a fresh data folder: what scene 0's
// advertising manager loads, the interstitial a won lesson asks for through
// the mailbox, the memory gate, and a reward raised on a worker thread.
#include <gtest/gtest.h>

#include "tests/app/SessionFixture.h"

namespace {

// Scene 0 runs half a second (its manager loads the adverts), then lesson 0
// is played to its goal by the autopilot.
constexpr const char* kWinLessonZero =
    "wait 0.5\n"
    "set int pakistani_style 1\n"
    "set int chooseside 1\n"
    "scene 2\n"
    "autopilot\n"
    "wait 20\n"
    "print LvlCompleteAdCallDB\n";

class AdvertRun : public SessionTest {
 protected:
  void SetUp() override {
    SessionTest::SetUp();
    options.level = 0;
    options.mode = "lesson";
  }
};

TEST_F(AdvertRun, AWonLessonsInterstitialIsServedOnTheNextFrame) {
  ASSERT_EQ(run(kWinLessonZero), 0) << out.str();
  // More than 1024 MB, online, and the store check wrote "PServicesDB" = 0.
  EXPECT_GT(stampOf("HandleRewardBasedVideoLoaded"), 0) << out.str();
  EXPECT_GT(stampOf("HandleInterstitialLoaded"), 0);
  EXPECT_GT(stampOf("banner hidden: 320x50 top"), 0) << "the top banner loads hidden";

  const double won = stampOf("Analytics: driving_level_clear_0");
  const double shown = stampOf("interstitial shown");
  ASSERT_GT(won, 0) << out.str();
  ASSERT_GT(shown, 0) << out.str();
  EXPECT_NEAR(shown - won, 1.0 / 60, 0.002) << "served on the frame after the win";
  EXPECT_TRUE(printed("LvlCompleteAdCallDB = 0")) << "written back once served";
}

TEST_F(AdvertRun, OnA1024MegabyteDeviceTheMailboxKeysStay) {
  options.overrides = {"memoryMB=1024"};
  ASSERT_EQ(run(kWinLessonZero), 0) << out.str();
  EXPECT_GT(stampOf("Analytics: driving_level_clear_0"), 0) << out.str();
  EXPECT_FALSE(printed("HandleInterstitialLoaded")) << out.str();
  EXPECT_FALSE(printed("interstitial shown"));
  EXPECT_TRUE(printed("LvlCompleteAdCallDB = 1")) << out.str();
}

TEST_F(AdvertRun, ARewardRaisedOnAWorkerThreadIsWrittenOnTheMainThread) {
  options.overrides = {"standIn.eventThread=worker"};
  ASSERT_EQ(run("wait 1\n"
                "set int RewardAdCallDB 1\n"
                "wait 0.5\n"
                "print RewardAdCallDB\n"
                "print RewardWacthed\n"),
            0)
      << out.str();
  const double loaded = stampOf("HandleRewardBasedVideoLoaded");
  const double shown = stampOf("rewarded video shown");
  ASSERT_GT(loaded, 0) << out.str();
  EXPECT_GT(shown, loaded) << out.str();
  EXPECT_GT(stampOf("HandleRewardBasedVideoRewarded event received for 1 coins"), shown);
  EXPECT_TRUE(printed("RewardAdCallDB = 0")) << out.str();
  EXPECT_TRUE(printed("RewardWacthed = 1")) << out.str();
}

}  // namespace
