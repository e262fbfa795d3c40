// The timed self-hiding panels and pop-ups: each hides its own object a set
// time after it appears, in game time; a pop-up shown again stays up its full
// time; the one-shot panel hider and the scene-3 button remover.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "tests/game/GameWorld.h"
#include "engine/Platform.h"
#include "engine/core/Engine.h"
#include "game/GameTypes.h"
#include "game/driving/deactivatebuttons.h"
#include "game/driving/disableafter.h"
#include "game/driving/disablepanelafter.h"
#include "game/driving/hideafter.h"
#include "game/driving/inactiveafter.h"
#include "game/Statics.h"

using namespace engine;
using namespace game;

namespace {

// Samples activeSelf just before and just after each component is due to hide its object. The
// repeating hiders share a table of expected seconds, so one loop body covers them all; the
// one-shot hider and the scene-dependent remover have their own tests. Each test starts with load,
// which builds a one-object scene and plays its first frame.
constexpr Micros kStep = Time::kFixedStep;

class PopUps : public GameWorld {
 protected:
  PopUps() : GameWorld(false) {}
  // The builder captures this call's locals by reference, so the scene may be loaded only while
  // load is running. The active state is set before add, so a pop-up loaded hidden first appears
  // when the test shows it.
  GameObject* load(int index, const std::function<void(GameObject&)>& add, bool active) {
    GameObject* popUp = nullptr;
    e->registerScene({index, "scene", [&](Engine& en) {
                        popUp = en.createObject("PopUp");
                        popUp->setActive(active);
                        add(*popUp);
                      }});
    e->loadSceneNow(index);
    e->frame(kStep);
    return popUp;
  }
  void run(double seconds) { e->runSeconds(seconds, kStep); }

};

struct Hider {
  const char* name;
  std::function<void(GameObject&)> add;
  double seconds;
};
const Hider kHiders[] = {
    {"disablepanelafter", [](GameObject& o) { o.addComponent<disablepanelafter>(); }, 1},
    {"hideafter", [](GameObject& o) { o.addComponent<hideafter>()->time = 2.5f; }, 2.5},
    {"inactiveafter", [](GameObject& o) { o.addComponent<inactiveafter>(); }, 1.5},
};

TEST_F(PopUps, EachShowingStaysUpItsTime) {
  for (const Hider& h : kHiders) {
    SCOPED_TRACE(h.name);
    TearDown();
    SetUp();
    GameObject* popUp = load(2, h.add, false);
    for (int showing = 0; showing < 3; ++showing) {
      SCOPED_TRACE("showing " + std::to_string(showing));
      popUp->setActive(true);
      // For 2.5 s this samples at 2.44 s and then at 2.54 s, so the hide must fall between the
      // two.
      run(h.seconds - 0.06);
      EXPECT_TRUE(popUp->activeSelf());
      run(0.1);
      EXPECT_FALSE(popUp->activeSelf());
      run(0.2);  // shown again soon after
    }
  }
}

TEST_F(PopUps, ShownAgainAfterBeingHiddenEarlyStaysItsFullTime) {
  for (const Hider& h : kHiders) {
    SCOPED_TRACE(h.name);
    TearDown();
    SetUp();
    GameObject* popUp = load(2, h.add, false);
    popUp->setActive(true);
    run(0.3);
    popUp->setActive(false);  // hidden by the scene
    run(0.2);
    popUp->setActive(true);  // a new message
    // For the 1 s hider, a count kept from the first showing would end 0.5 s into this one, long
    // before the check at 0.94 s.
    run(h.seconds - 0.06);
    EXPECT_TRUE(popUp->activeSelf()) << "the first showing's count is dropped";
    run(0.1);
    EXPECT_FALSE(popUp->activeSelf());
  }
}

TEST_F(PopUps, APauseHoldsThePopUp) {
  for (const Hider& h : kHiders) {
    SCOPED_TRACE(h.name);
    TearDown();
    SetUp();
    GameObject* popUp = load(2, h.add, false);
    popUp->setActive(true);
    run(0.5);
    e->time().setTimeScale(0);
    // At time scale 0 these frames add no game time, so a hider that counted frames would be
    // caught here.
    e->runFrames(600, kStep);
    EXPECT_TRUE(popUp->activeSelf());
    e->time().setTimeScale(1);
    // 0.5 s ran before the pause: for 1.5 s, 0.5 + 0.94 = 1.44 s.
    run(h.seconds - 0.56);
    EXPECT_TRUE(popUp->activeSelf());
    run(0.1);
    EXPECT_FALSE(popUp->activeSelf());
  }
}

TEST_F(PopUps, DisableAfterHidesOnceTwoSecondsAfterItsFirstFrame) {
  GameObject* panel = load(2, [](GameObject& o) { o.addComponent<disableafter>(); }, true);
  // load has already played the first frame, so the checks fall 1.9 s and 2.1 s after it.
  run(1.9);
  EXPECT_TRUE(panel->activeSelf());
  run(0.2);
  EXPECT_FALSE(panel->activeSelf());
  panel->setActive(true);
  run(5);
  EXPECT_TRUE(panel->activeSelf()) << "once only";
}

TEST_F(PopUps, ButtonsRemovedFromSceneThreeOnly) {
  for (const int scene : {2, 3}) {
    SCOPED_TRACE(scene);
    TearDown();
    SetUp();
    GameObject* buttons = load(scene, [](GameObject& o) { o.addComponent<deactivatebuttons>(); }, true);
    EXPECT_EQ(buttons->activeSelf(), scene != 3) << "from the first frame";
  }
}

}  // namespace
