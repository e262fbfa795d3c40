// The clock, delayed calls by name and routines.
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/Registry.h"

using namespace engine;

namespace {

// Rounded up from 1,000,000 / 60 microseconds, so a whole number of frames ends just past a round
// delay: 12 frames make 200,004 and 30 make 500,010. With 16666 the 30 frames would make 499,980,
// short of half a second, and the frame counts expected below would be off by one.
constexpr Micros kFrame = 16667;  // 60 frames per second

struct Timed : Component {
  std::vector<std::string> fired;
  std::vector<std::int64_t> frames;
  // Adds to both lists at once, so fired[i] happened on frame frames[i] until a test clears one of
  // the two.
  void note(const std::string& what) {
    fired.push_back(what);
    frames.push_back(engine().time().frameCount());
  }
  void tick() { note("tick"); }
  void tock() { note("tock"); }
  // Registered although it takes an argument: invoke() must refuse it, while a binding can supply
  // the argument.
  void withArg(int) {}
  void unlisted() { note("unlisted"); }  // not registered
  void selfDestruct() { engine().destroy(&gameObject()); }
  void onDestroy() override { destroyedWithRoutines = engine().scheduler().routineCount(); }
  size_t destroyedWithRoutines = 0;

  // Routines.
  Routine waitThenNote(double seconds) {
    co_await WaitForSeconds(seconds);
    note("waited");
  }
  Routine waitRealThenNote(double seconds) {
    co_await WaitForSecondsRealtime(seconds);
    note("real");
  }
  Routine everyFrame(int n) {
    for (int i = 0; i < n; ++i) {
      note("frame");
      co_await NextFrame();
    }
  }
  bool gate = false;
  Routine untilGate() {
    // The condition reads the member through this, so a test can open the gate while the routine
    // is waiting.
    co_await WaitUntil([this] { return gate; });
    note("gate");
  }
  Routine stopsEverything() {
    // The wait puts the stop into a later frame, when routines started after this one are already
    // waiting and are stopped too.
    co_await NextFrame();
    stopAllRoutines();
    note("stopper");  // runs on to its next wait
    co_await NextFrame();
    note("never");
  }
  Routine destroysOwnObject() {
    co_await NextFrame();
    engine().destroy(&gameObject());
    // The routine still runs after its object is destroyed, up to this wait, and is not resumed
    // from it.
    co_await NextFrame();
    note("never");
  }
  Routine throws() {
    // Without this wait the exception would be thrown while startRoutine() is still running the
    // first stretch, not during a frame.
    co_await NextFrame();
    throw std::runtime_error("routine broke");
  }
};

// Registered with the methods of Timed it inherits.
struct TimedChild : Timed {};

void registerTypes(Registry& r) {
  r.add<Timed>("Timed")
      .method("tick", &Timed::tick)
      .method("tock", &Timed::tock)
      .method("withArg", &Timed::withArg)
      .method("selfDestruct", &Timed::selfDestruct);
  // Lists no methods of its own, so a lookup on TimedChild has to go on to the registration of
  // Timed.
  r.add<TimedChild>("TimedChild").inherits<Timed>();
}

struct Fixture {
  Engine e;
  GameObject* o;
  Timed* t;
  Fixture() {
    // Types are registered before the first component is added, and the closing frame starts the
    // component, so every test begins at frame 1 with nothing pending.
    registerTypes(e.registry());
    o = e.createObject("timer");
    t = o->addComponent<Timed>();
    e.frame(kFrame);  // started; frameCount() == 1
  }
};

}  // namespace

TEST(Time, IntegerClockFiresHalfSecondOnTheThirtiethFrame) {
  Fixture f;
  f.t->invoke("tick", 0.5f);
  // 29 frames are 483,343 microseconds, still short of 500,000. The 30th reaches 500,010, and as
  // the fixture has already run one frame, the call is recorded at frame 31.
  f.e.runFrames(29, kFrame);
  EXPECT_TRUE(f.t->fired.empty());
  f.e.frame(kFrame);
  ASSERT_EQ(f.t->frames, (std::vector<std::int64_t>{31}));
}

TEST(Time, TimeScaleStretchesAndHolds) {
  struct Case {
    float scale;
    int framesToFire;  // after scheduling, for a 0.2 s call; -1: not in 300 frames
  };
  // The delay is 200,000 microseconds of scaled time. At scale 1 it takes 12 frames of 16,667; at
  // scale 2 each frame counts 33,334, so 6 are enough; at half speed it takes 24. At scale 0 the
  // scaled clock stands still and only the limit of 300 ends the loop.
  for (Case c : {Case{1.0f, 12}, Case{0.5f, 24}, Case{2.0f, 6}, Case{0.0f, -1}}) {
    Fixture f;
    f.e.time().setTimeScale(c.scale);
    f.t->invoke("tick", 0.2f);
    int frames = 0;
    while (f.t->fired.empty() && frames < 300) {
      f.e.frame(kFrame);
      ++frames;
    }
    EXPECT_EQ(f.t->fired.empty() ? -1 : frames, c.framesToFire) << "scale " << c.scale;
  }
}

TEST(Time, PausedThenResumedKeepsTheRemainingDelay) {
  Fixture f;
  f.t->invoke("tick", 0.5f);
  f.e.runFrames(15, kFrame);
  f.e.time().setTimeScale(0);
  // Ten real seconds pass here without using up any of the delay. The 15 frames before and the 15
  // after add up to 500,010 microseconds, just enough for the call.
  f.e.runFrames(600, kFrame);
  EXPECT_TRUE(f.t->fired.empty());
  f.e.time().setTimeScale(1);
  f.e.runFrames(15, kFrame);
  EXPECT_EQ(f.t->fired.size(), 1u);
}

TEST(Time, DelayedCallRules) {
  {  // kept while the object is inactive and while the component is disabled
    Fixture f;
    f.t->invoke("tick", 0.1f);
    f.o->setActive(false);
    f.t->setEnabled(false);
    f.e.runFrames(10, kFrame);
    EXPECT_EQ(f.t->fired, std::vector<std::string>{"tick"});
  }
  {  // dropped when the component is destroyed
    Fixture f;
    f.t->invoke("tick", 0.1f);
    f.e.destroy(f.o);
    f.e.runFrames(10, kFrame);
    // The call is dropped silently: a pending call whose component is gone is not reported as an
    // error.
    EXPECT_EQ(f.e.log().errorCount(), 0u);
  }
  {  // several of one name; cancel by name leaves the others
    Fixture f;
    f.t->invoke("tick", 0.1f);
    f.t->invoke("tick", 0.2f);
    f.t->invoke("tock", 0.15f);
    EXPECT_TRUE(f.t->isInvoking("tick"));
    f.t->cancelInvoke("tick");
    EXPECT_FALSE(f.t->isInvoking("tick"));
    EXPECT_TRUE(f.t->isInvoking());
    // 20 frames are a third of a second, past all three due times, so a cancelled "tick" that was
    // still queued would show up in the list.
    f.e.runFrames(20, kFrame);
    EXPECT_EQ(f.t->fired, std::vector<std::string>{"tock"});
    EXPECT_FALSE(f.t->isInvoking());
  }
  {  // due order, then scheduling order
    Fixture f;
    // The "tick" due at 0.05 s was asked for second but fires first, on the third frame. The two
    // calls due at 0.1 s both fire on the sixth, in the order they were asked for.
    f.t->invoke("tock", 0.1f);
    f.t->invoke("tick", 0.05f);
    f.t->invoke("tick", 0.1f);
    f.e.runFrames(10, kFrame);
    EXPECT_EQ(f.t->fired, (std::vector<std::string>{"tick", "tock", "tick"}));
  }
  {  // cancel all
    Fixture f;
    f.t->invoke("tick", 0.1f);
    f.t->invoke("tock", 0.1f);
    f.t->cancelInvoke();
    f.e.runFrames(10, kFrame);
    EXPECT_TRUE(f.t->fired.empty());
  }
  {  // a call that destroys its own object
    Fixture f;
    // The handle turns false once the object is destroyed, where the raw pointer f.o would be left
    // dangling.
    Handle<GameObject> h = f.o;
    f.t->invoke("selfDestruct", 0.0f);
    f.e.frame(kFrame);
    EXPECT_FALSE(h);
  }
}

TEST(Time, UnknownMethodNameIsAnError) {
  Fixture f;
  // The name is checked when the call is asked for, so the mistake surfaces here and not a second
  // later.
  EXPECT_THROW(f.t->invoke("nosuch", 1.0f), std::invalid_argument);
  EXPECT_THROW(f.t->invoke("withArg", 1.0f), std::invalid_argument) << "delayed calls take no argument";
}

TEST(Time, DelayedCallsByMemberPointerAreCallsOfTheRegisteredName) {
  Fixture f;
  // A member pointer is resolved to its registered name, so this call and the next are two calls
  // of "tick" and are cancelled together.
  f.t->invoke(&Timed::tick, 0.1f);
  f.t->invoke("tick", 0.2f);
  f.t->invoke(&Timed::tock, 0.15f);
  EXPECT_TRUE(f.t->isInvoking("tick"));
  f.t->cancelInvoke(&Timed::tick);  // both calls of "tick", however they were asked
  EXPECT_FALSE(f.t->isInvoking(&Timed::tick));
  EXPECT_TRUE(f.t->isInvoking(&Timed::tock));
  f.e.runFrames(20, kFrame);
  EXPECT_EQ(f.t->fired, std::vector<std::string>{"tock"});

  EXPECT_THROW(f.t->invoke(&Timed::unlisted, 1.0f), std::invalid_argument) << "not in the registration";
  // Cancelling an unregistered method throws as well; it is not taken as having nothing to cancel.
  EXPECT_THROW(f.t->cancelInvoke(&Timed::unlisted), std::invalid_argument);

  // A type that inherits its registration finds the base's methods by pointer.
  auto* child = f.e.createObject("child")->addComponent<TimedChild>();
  child->invoke(&Timed::tock, 0.0f);
  f.e.frame(kFrame);
  EXPECT_EQ(child->fired, std::vector<std::string>{"tock"});
}

TEST(Time, BindingsBuiltByMemberPointer) {
  Fixture f;
  bindMethod(*f.t, &Timed::tick).call();
  // The number 3.0 is accepted for an int parameter. withArg records nothing, so the single "tick"
  // below comes from the binding called first.
  MethodBinding b = bindMethod(*f.t, &Timed::withArg, MethodArg::of(3.0));
  EXPECT_EQ(b.method->name, "withArg");
  b.call();
  EXPECT_EQ(f.t->fired, std::vector<std::string>{"tick"});
  EXPECT_THROW(bindMethod(*f.t, &Timed::unlisted), std::invalid_argument);
}

TEST(Routines, WaitsCountInTheirClock) {
  Fixture f;
  f.t->startRoutine(f.t->waitThenNote(0.5));
  f.t->startRoutine(f.t->waitRealThenNote(0.5));
  // Time is held before any frame has run, so the scaled wait has its whole half second left when
  // the scale returns to 1, and needs the second 30 frames for it.
  f.e.time().setTimeScale(0);
  f.e.runFrames(30, kFrame);
  EXPECT_EQ(f.t->fired, std::vector<std::string>{"real"}) << "real time passes while the game is held";
  f.e.time().setTimeScale(1);
  f.e.runFrames(30, kFrame);
  EXPECT_EQ(f.t->fired, (std::vector<std::string>{"real", "waited"}));
  EXPECT_EQ(f.e.scheduler().routineCount(), 0u);
}

TEST(Routines, NextFrameAndUntil) {
  Fixture f;
  f.t->startRoutine(f.t->everyFrame(3));
  EXPECT_EQ(f.t->frames, (std::vector<std::int64_t>{1})) << "runs at once up to its first wait";
  // The first note was made at frame 1, inside startRoutine(). These three frames bring the notes
  // of frames 2 and 3, and the last one only lets the loop end.
  f.e.runFrames(3, kFrame);
  EXPECT_EQ(f.t->frames, (std::vector<std::int64_t>{1, 2, 3}));

  f.t->fired.clear();
  f.t->startRoutine(f.t->untilGate());
  f.e.runFrames(5, kFrame);
  EXPECT_TRUE(f.t->fired.empty());
  // Setting the flag resumes nothing by itself; the condition is looked at again in the next
  // frame.
  f.t->gate = true;
  f.e.frame(kFrame);
  EXPECT_EQ(f.t->fired, std::vector<std::string>{"gate"});
}

TEST(Routines, StopRules) {
  struct Case {
    const char* what;
    std::function<void(Fixture&)> act;
    bool keepsRunning;
  };
  std::vector<Case> cases = {
      {"deactivating the object stops them", [](Fixture& f) { f.o->setActive(false); }, false},
      {"deactivating a parent stops them",
       [](Fixture& f) {
         auto* p = f.e.createObject("parent");
         f.o->setParent(p);
         p->setActive(false);
       },
       false},
      {"disabling the component does not", [](Fixture& f) { f.t->setEnabled(false); }, true},
      {"destroying the object stops them", [](Fixture& f) { f.e.destroy(f.o); }, false},
      {"destroying the component stops them", [](Fixture& f) { f.e.destroy(f.t); }, false},
      {"stopping all stops them", [](Fixture& f) { f.t->stopAllRoutines(); }, false},
  };
  for (const Case& c : cases) {
    Fixture f;
    // Some cases destroy the component, after which f.t must not be touched. The handle tells
    // whether it can still be asked.
    Handle<Timed> t = f.t;
    f.t->startRoutine(f.t->waitThenNote(0.2));
    c.act(f);
    // A third of a second, longer than the 0.2 s wait: a routine that was not stopped has finished
    // by now, so the count must be zero in every case.
    f.e.runFrames(20, kFrame);
    if (t) EXPECT_EQ(t->fired.size(), c.keepsRunning ? 1u : 0u) << c.what;
    else EXPECT_FALSE(c.keepsRunning) << c.what;
    EXPECT_EQ(f.e.scheduler().routineCount(), 0u) << c.what << ": frames are freed";
  }
}

TEST(Routines, StopHandleAndReactivation) {
  Fixture f;
  RoutineHandle h = f.t->startRoutine(f.t->waitThenNote(0.1));
  // Long enough to be still running after the ten frames below, so the deactivation has a live
  // routine to stop.
  RoutineHandle other = f.t->startRoutine(f.t->everyFrame(100));
  EXPECT_TRUE(f.e.scheduler().running(h));
  f.t->stopRoutine(h);
  EXPECT_FALSE(f.e.scheduler().running(h));
  EXPECT_TRUE(f.e.scheduler().running(other));
  f.e.runFrames(10, kFrame);
  EXPECT_EQ(std::count(f.t->fired.begin(), f.t->fired.end(), "waited"), 0);

  f.o->setActive(false);
  // The refusal is an empty handle and a log entry, not an exception.
  EXPECT_FALSE(f.t->startRoutine(f.t->everyFrame(1))) << "no routine starts on an inactive object";
  EXPECT_TRUE(f.e.log().contains("was not started"));
  f.o->setActive(true);
  f.e.frame(kFrame);
  EXPECT_EQ(f.e.scheduler().routineCount(), 0u) << "reactivation does not resume stopped routines";
}

TEST(Routines, StoppingOrDestroyingFromInside) {
  {
    Fixture f;
    // Started first, it waits one frame and then stops both routines, itself included. The 60
    // frames last a second, so the half-second wait would have added its note had it survived.
    f.t->startRoutine(f.t->stopsEverything());
    f.t->startRoutine(f.t->waitThenNote(0.5));
    f.e.runFrames(60, kFrame);
    EXPECT_EQ(f.t->fired, std::vector<std::string>{"stopper"});
    EXPECT_EQ(f.e.scheduler().routineCount(), 0u);
  }
  {
    Fixture f;
    Handle<GameObject> h = f.o;
    f.t->startRoutine(f.t->destroysOwnObject());
    // A second routine of the same object, waiting while the first destroys their owner; it has to
    // be ended along with it.
    f.t->startRoutine(f.t->everyFrame(1000));
    f.e.runFrames(5, kFrame);
    EXPECT_FALSE(h);
    EXPECT_EQ(f.e.scheduler().routineCount(), 0u);
  }
  {
    Fixture f;
    f.t->startRoutine(f.t->throws());
    f.e.runFrames(3, kFrame);
    // The exception stays within the scheduler: it is logged, the routine is removed and
    // runFrames() returns normally.
    EXPECT_TRUE(f.e.log().contains("routine broke"));
    EXPECT_EQ(f.e.scheduler().routineCount(), 0u);
  }
}

TEST(Routines, SceneLoadEndsThem) {
  Engine e;
  registerTypes(e.registry());
  Handle<Timed> h;
  // The scene's function fills the handle when the scene is built, so h can be used only after
  // loadSceneNow(0).
  e.registerScene({0, "a", [&](Engine& en) { h = en.createObject("t")->addComponent<Timed>(); }});
  e.registerScene({1, "b", [](Engine& en) { en.createObject("other"); }});
  e.loadSceneNow(0);
  e.frame(kFrame);
  h->startRoutine(h->everyFrame(1000));
  h->invoke("tick", 1.0f);
  e.loadScene(1);
  // 100 frames are about 1.7 seconds, so the one-second call of the unloaded component comes due
  // in this stretch and must pass without an error.
  e.runFrames(100, kFrame);
  EXPECT_FALSE(h);
  EXPECT_EQ(e.scheduler().routineCount(), 0u);
  EXPECT_EQ(e.log().errorCount(), 0u);
}

TEST(Time, PendingCallsBelongToTheirComponentNotItsAddress) {
  // A destroyed component's call stays queued until due; a new component that
  // happens to take the freed memory must not see or cancel it.
  Fixture f;
  // Ten seconds is far longer than the few frames this test runs, so the old call is still queued
  // in every round.
  f.t->invoke("tick", 10.0f);
  f.e.destroy(f.t);
  f.e.frame(kFrame);
  // Whether a new component lands on freed memory is up to the allocator, so each round of adding
  // and destroying is another chance.
  for (int i = 0; i < 8; ++i) {
    auto* fresh = f.o->addComponent<Timed>();
    EXPECT_FALSE(fresh->isInvoking());
    fresh->invoke("tock", 1.0f);
    // The new component has no "tick" of its own, so this must find nothing and leave its "tock"
    // pending.
    fresh->cancelInvoke("tick");
    EXPECT_TRUE(fresh->isInvoking("tock"));
    fresh->cancelInvoke();
    EXPECT_FALSE(fresh->isInvoking());
    f.e.destroy(fresh);
    f.e.frame(kFrame);
  }
}
