// The one-tap rewind recorder on the fixture parking scene: its sample limit,
// what it keeps, the playback order and what the HUD does around a rewind.
#include <gtest/gtest.h>

#include "game/driving/buttonactive_ongameplay.h"
#include "tests/game/ParkingScene.h"

using namespace engine;
using game::TimeBody;

namespace {

TEST(RewindLimit, RoundsHalvesToEven) {
  struct Case {
    float recordTime, step;
    int limit;
  };
  // A tie goes to the even neighbour: 2.5 / 1 gives 2 while 3.5 / 1 gives 4. 4.4 is no tie and
  // drops to 4, and a record time of 0 leaves a limit of 0.
  for (const Case c : {Case{5, 0.02f, 250}, Case{2.5f, 1, 2}, Case{3.5f, 1, 4}, Case{4.4f, 1, 4}, Case{0, 0.02f, 0}})
    EXPECT_EQ(TimeBody::sampleLimit(c.recordTime, c.step), c.limit) << c.recordTime << "/" << c.step;
}

class Rewind : public ParkingWorld {
 protected:
  TimeBody* body() { return scene.car()->getComponent<TimeBody>(); }
  // Drives the car along +z by 0.1 m each fixed step for `steps` steps.
  void drive(int steps) {
    for (int i = 0; i < steps; ++i) {
      scene.car()->transform().setPosition(scene.car()->transform().position() + Vec3(0, 0, 0.1f));
      e->frame(20000);
    }
  }
};

TEST_F(Rewind, KeepsFiveSecondsAndPlaysThemBackNewestFirst) {
  startLevel(true, 3);
  scene.car()->transform().setPosition(Vec3(0));
  drive(500);  // 10 s
  // 500 steps offer more samples than the list holds, so the oldest have been dropped. The full
  // list is one longer than the limit of 250 that 5 s at 0.02 s gives.
  ASSERT_EQ(body()->pointsInTime.size(), 251u);
  const float newest = body()->pointsInTime.front().position.z;
  const float oldest = body()->pointsInTime.back().position.z;
  EXPECT_GT(newest, oldest);
  scene.pm->startrewind();
  EXPECT_TRUE(body()->isRewinding);
  EXPECT_TRUE(scene.car()->getComponent<Rigidbody>()->isKinematic());
  EXPECT_EQ(prefs().getInt("HTD"), 5);
  // Starts 1 m past the newest sample, so the first one played back, which may be the newest
  // itself, still passes the strict comparison.
  float last = newest + 1;
  int steps = 0;
  // The cap of 400 ends the loop if the playback never stops by itself.
  while (body()->isRewinding && steps < 400) {
    e->frame(20000);
    ++steps;
    const float z = scene.car()->transform().position().z;
    // The step that ends the rewind has no sample left and does not move the car, so the falling-z
    // check would fail on it.
    if (body()->isRewinding) {
      EXPECT_LT(z, last) << "step " << steps;
      last = z;
    }
  }
  EXPECT_EQ(steps, 252) << "251 samples, then the step that finds the history empty";
  EXPECT_FLOAT_EQ(scene.car()->transform().position().z, oldest);
  EXPECT_FALSE(scene.car()->getComponent<Rigidbody>()->isKinematic());
}

TEST_F(Rewind, StoppingHalfwayKeepsTheOlderHalf) {
  startLevel(true, 3);
  drive(300);
  body()->StartRewind();
  e->frame(20000);
  // With the frame before it, this makes 100 played steps, each using up one sample: 251 - 100 =
  // 151.
  for (int i = 0; i < 99; ++i) e->frame(20000);
  body()->StopRewind();
  EXPECT_EQ(body()->pointsInTime.size(), 151u);
  const float kept = body()->pointsInTime.front().position.z;
  // Recording goes on in front of what was kept, so the sample that was at the front moves to
  // index 1.
  drive(1);
  EXPECT_EQ(body()->pointsInTime.size(), 152u);
  EXPECT_FLOAT_EQ(body()->pointsInTime[1].position.z, kept);
}

TEST_F(Rewind, HidesBothLayoutsAndBringsBackOnlyTheChosenOne) {
  for (Traffic side : {Traffic::Left, Traffic::Right}) {
    // Each side gets a new engine, so layouts hidden or shown in the first pass cannot affect the
    // second.
    makeEngine();
    startLevel(true, 3, side);
    drive(10);
    body()->StartRewind();
    EXPECT_FALSE(scene.layoutLeft->activeSelf());
    EXPECT_FALSE(scene.layoutRight->activeSelf());
    EXPECT_EQ(scene.alpha(scene.layoutLeft), 0);
    body()->StopRewind();
    EXPECT_EQ(scene.layoutLeft->activeSelf(), side == Traffic::Left);
    EXPECT_EQ(scene.layoutRight->activeSelf(), side == Traffic::Right);
    GameObject* chosen = side == Traffic::Left ? scene.layoutLeft : scene.layoutRight;
    EXPECT_EQ(scene.alpha(chosen), 1);
  }
}

TEST_F(Rewind, TheHudButtonsWaitForThePlaybackToEnd) {
  GameObject* buttons = nullptr;
  // Has to be set before startLevel, since the test uses the buttons object right after it.
  extra = [&](Engine& en) {
    buttons = en.createObject("Buttons");
    buttons->addComponent<CanvasGroup>()->setAlpha(0);
    buttons->addComponent<game::buttonactive_ongameplay>();
  };
  startLevel(true, 3);
  drive(20);
  body()->StartRewind();
  // Cleared by hand so that a 0 after the next frame proves the component left the group alone
  // during playback.
  buttons->getComponent<CanvasGroup>()->setAlpha(0);
  e->frame(20000);
  EXPECT_EQ(buttons->getComponent<CanvasGroup>()->alpha(), 0) << "hidden while the car plays back";
  for (int i = 0; i < 30; ++i) e->frame(20000);
  EXPECT_FALSE(body()->isRewinding);
  EXPECT_EQ(buttons->getComponent<CanvasGroup>()->alpha(), 1);
}

TEST_F(Rewind, KeysStartAndStopIt) {
  startLevel(true, 3);
  drive(20);
  in->pressKey("S");
  e->frame(20000);
  EXPECT_TRUE(body()->isRewinding);
  in->releaseKey("S");
  // Only a few of the recorded samples have been played by now, so it is the key that ends the
  // rewind and not an empty history.
  in->pressKey("T");
  e->frame(20000);
  in->releaseKey("T");
  e->frame(20000);
  EXPECT_FALSE(body()->isRewinding);
}

TEST_F(Rewind, DoesNothingWithoutAParkingManager) {
  startLevel(true, 3);
  drive(20);
  // StartRewind needs this shared instance. Without it neither the rewinding flag nor the HTD
  // value, which is 5 after a normal start, is touched.
  game::shared::gamemangerparking::instance = nullptr;
  body()->StartRewind();
  EXPECT_FALSE(body()->isRewinding);
  EXPECT_EQ(prefs().getInt("HTD"), 0);
}

}  // namespace
