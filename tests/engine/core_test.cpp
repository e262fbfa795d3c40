// Objects, lifecycle, frame order, handles and scenes.
#include <gtest/gtest.h>

#include <limits>

#include "engine/core/Engine.h"
#include "engine/core/Random.h"
#include "engine/core/Registry.h"

using namespace engine;

namespace {

// The engine constructs the components itself, so they can't be handed a fixture; this pointer is
// how their callbacks reach its log. Core::SetUp aims it at `log` and TearDown clears it. An
// Engine local to a test body is destroyed before TearDown runs, so callbacks during its
// destruction still find a live log.
std::vector<std::string>* g_trace = nullptr;
void trace(const std::string& s) {
  if (g_trace) g_trace->push_back(s);
}

// Records every callback, prefixed by its object's name.
struct Recorder : Component {
  // Reads the name afresh in each callback, so the object must still be reachable inside
  // onDestroy; the expected "a.destroy" entries depend on that.
  std::string who() const { return gameObject().name(); }
  void awake() override { trace(who() + ".awake"); }
  void onEnable() override { trace(who() + ".enable"); }
  void onDisable() override { trace(who() + ".disable"); }
  void start() override { trace(who() + ".start"); }
  void update() override { trace(who() + ".update"); }
  void lateUpdate() override { trace(who() + ".late"); }
  void fixedUpdate() override { trace(who() + ".fixed"); }
  void onDestroy() override { trace(who() + ".destroy"); }
  // Not an engine callback: FrameOrder reaches it by name through invoke("ping", 0), using the
  // name entered in registerTypes.
  void ping() { trace(who() + ".ping"); }
};

// Activates another object from its creation callback, as a level manager
// switches the chosen car on.
struct Activator : Component {
  // Tests assign this after addComponent returns. That is early enough inside a scene builder,
  // where awake is held back until the builder is done.
  Handle<GameObject> target;
  void awake() override {
    trace("activator.awake");
    // Runs the target's awake and enable at once, nested in this callback, so their entries land
    // right after "activator.awake" and before the next object of the scene wakes.
    target->setActive(true);
  }
  void start() override { trace("activator.start"); }
};

// Looks things up from its creation callback, as a level manager finds the
// result banner and the intro camera.
struct Finder : Component {
  // Holds text instead of pointers, so the answers stay readable whatever happens to the objects
  // later. The order is: first Recorder's object, first "Player" object, object named "banner",
  // number of "Player" objects, number of Recorders.
  std::vector<std::string> seen;
  void awake() override {
    Recorder* r = engine().findObjectOfType<Recorder>();
    GameObject* tagged = engine().findWithTag("Player");
    GameObject* named = engine().find("banner");
    // A search without a result is written as "-", so a failed comparison shows which lookup came
    // back null.
    seen = {r ? r->gameObject().name() : "-", tagged ? tagged->name() : "-", named ? named->name() : "-",
            std::to_string(engine().findAllWithTag("Player").size()),
            std::to_string(engine().findObjectsOfType<Recorder>().size())};
  }
};

struct Throws : Component {
  // Throws on each update; the text "boom" must come through in the engine's log entry.
  void update() override { throw std::runtime_error("boom"); }
};

// Overrides nothing, the case in which the callback mask must be zero.
struct NoCallbacks : Component {};

// Writes into the same trace as the components, so one list shows where subsystems get their turn
// between component callbacks.
struct TraceSubsystem : Subsystem {
  void beginFrame() override { trace("sys.begin"); }
  void fixedStep() override { trace("sys.fixed"); }
  void endFrame() override { trace("sys.end"); }
  void render() override { trace("sys.render"); }
};

// Call this once for each Engine, because each has its own registry and a second add of a type to
// the same registry throws.
void registerTypes(Registry& r) {
  r.add<Recorder>("Recorder").method("ping", &Recorder::ping);
  r.add<Activator>("Activator").field("target", &Activator::target);
  r.add<Throws>("Throws");
  r.add<Finder>("Finder");
  r.add<NoCallbacks>("NoCallbacks");
}

class Core : public ::testing::Test {
 protected:
  void SetUp() override {
    g_trace = &log;
  }
  void TearDown() override { g_trace = nullptr; }
  std::vector<std::string> log;
  // Moves the entries out and leaves `log` empty, so a comparison covers just what happened since
  // the previous take(). The vector object stays where it is, which keeps g_trace valid.
  std::vector<std::string> take() { return std::exchange(log, {}); }
};

}  // namespace

TEST_F(Core, CallbackMaskFollowsOverrides) {
  // Recorder also overrides awake, onEnable, onDisable, start and onDestroy, yet the mask holds
  // three bits: it describes just the callbacks that repeat from frame to frame.
  EXPECT_EQ(callbackMaskOf<Recorder>(), kUpdate | kLateUpdate | kFixedUpdate);
  EXPECT_EQ(callbackMaskOf<NoCallbacks>(), 0u);
}

TEST_F(Core, FrameOrder) {
  Engine e;
  registerTypes(e.registry());
  e.addSubsystem(std::make_unique<TraceSubsystem>());
  auto* o = e.createObject("a");
  auto* r = o->addComponent<Recorder>();
  // Outside a scene load, addComponent on an active object runs awake and enable before it
  // returns; start waits for a frame.
  EXPECT_EQ(take(), (std::vector<std::string>{"a.awake", "a.enable"}));

  // First frame: the fixed step runs before start, so the component's first
  // fixed callback waits for the next frame.
  e.frame(Time::kFixedStep);
  EXPECT_EQ(take(), (std::vector<std::string>{"sys.begin", "sys.fixed", "a.start", "a.update", "a.late", "sys.end",
                                              "sys.render"}));
  // A delay of 0 still queues the call. It runs in the next frame, between update and lateUpdate,
  // as the position of "a.ping" below shows.
  r->invoke("ping", 0);
  // Requested before the frame, yet the object still gets its fixed, update, ping and late calls;
  // disable and destroy follow once those are done, ahead of "sys.end".
  e.destroy(o);
  e.frame(Time::kFixedStep);
  EXPECT_EQ(take(), (std::vector<std::string>{"sys.begin", "a.fixed", "sys.fixed", "a.update", "a.ping", "a.late",
                                              "a.disable", "a.destroy", "sys.end", "sys.render"}));
}

TEST_F(Core, FixedStepsFollowGameTime) {
  Engine e;
  registerTypes(e.registry());
  auto* o = e.createObject("a");
  o->addComponent<Recorder>();
  // Gets start out of the way, so that fixed callbacks reach the component from here on, and
  // leaves 1000 microseconds in the accumulator, less than one step.
  e.frame(1000);
  take();
  // Counts in `log` without emptying it, so each measurement needs a take() before it or it would
  // include earlier steps.
  auto fixedCount = [&] { return std::count(log.begin(), log.end(), std::string("a.fixed")); };
  e.frame(50000);  // 2.5 steps of game time plus the 1 ms already accumulated
  // With a step of 20000 microseconds, 1000 + 50000 = 51000 gives two steps and leaves 11000 for
  // later frames.
  EXPECT_EQ(fixedCount(), 2);
  take();
  e.time().setTimeScale(0);
  // At normal speed these ten frames would hold 500000 microseconds, or 25 steps. Scaled by zero
  // they add nothing to the accumulator.
  e.runFrames(10, 50000);
  EXPECT_EQ(fixedCount(), 0) << "no fixed steps while time is held";
  e.time().setTimeScale(1);
  take();
  e.frame(10 * Time::kFixedStep);  // a stall: catch-up is capped
  // Ten steps' worth of time arrives in one frame, but the number run stops at the cap, so a long
  // stall can't make the following frame even longer.
  EXPECT_EQ(fixedCount(), Time::kMaxFixedSteps);
}

TEST_F(Core, SceneCreationRunsBeforeAnyStart) {
  Engine e;
  registerTypes(e.registry());
  e.registerScene({3, "level", [](Engine& en) {
                     auto* car = en.createObject("car");
                     // Must come before addComponent: on an inactive object the Recorder's awake
                     // waits, which leaves it to the Activator to trigger.
                     car->setActive(false);
                     car->addComponent<Recorder>();
                     auto* m = en.createObject("manager")->addComponent<Activator>();
                     // The component already exists here but hasn't woken. If awake ran inside
                     // addComponent, as it does outside a load, it would find this handle unset.
                     m->target = car;
                     en.createObject("b")->addComponent<Recorder>();
                   }});
  e.loadSceneNow(3);
  // The car is created first but wakes inside the manager's awake. "b", created last, follows only
  // after that nested activation has finished.
  EXPECT_EQ(take(), (std::vector<std::string>{"activator.awake", "car.awake", "car.enable", "b.awake", "b.enable"}));
  e.frame();
  auto t = take();
  // The starts come before the frame's first updates, so the leading three entries are enough and
  // the rest of the frame is left out of the comparison.
  std::vector<std::string> starts(t.begin(), t.begin() + 3);
  EXPECT_EQ(starts, (std::vector<std::string>{"car.start", "activator.start", "b.start"}))
      << "starts follow the order in which components became enabled";
  EXPECT_EQ(e.activeSceneBuildIndex(), 3);
}

TEST_F(Core, ActiveFlagsAndEnableCallbacks) {
  Engine e;
  registerTypes(e.registry());
  auto* parent = e.createObject("p");
  auto* child = e.createObject("c", parent);
  auto* rc = child->addComponent<Recorder>();
  take();

  // Switching a parent off disables the components below it without touching the children's own
  // flags.
  parent->setActive(false);
  EXPECT_FALSE(child->activeInHierarchy());
  EXPECT_TRUE(child->activeSelf());
  parent->setActive(false);  // the same state again: nothing
  EXPECT_EQ(take(), (std::vector<std::string>{"c.disable"}));

  // The child is already inactive through its parent, so this changes just its own flag and causes
  // no callback.
  child->setActive(false);
  parent->setActive(true);  // the child stays off by its own flag
  EXPECT_EQ(take(), std::vector<std::string>{});
  // Now both the child's own flag and its parent's are on, which is what enabling needs. Awake ran
  // when the component was added and isn't repeated.
  child->setActive(true);
  EXPECT_EQ(take(), (std::vector<std::string>{"c.enable"}));

  // The disable callback runs inside this call, not in the following frame. No frame has run yet,
  // so start is still owed.
  rc->setEnabled(false);
  e.frame();
  EXPECT_EQ(take(), (std::vector<std::string>{"c.disable"})) << "a disabled component gets no per-frame calls";
  rc->setEnabled(true);
  e.frame();
  // The owed start comes in the first frame with the component enabled. No "c.fixed" can appear,
  // since the fixed step precedes start within a frame.
  EXPECT_EQ(take(), (std::vector<std::string>{"c.enable", "c.start", "c.update", "c.late"}));
}

TEST_F(Core, FirstActivationCreatesThenEnables) {
  Engine e;
  registerTypes(e.registry());
  auto* o = e.createObject("o");
  o->setActive(false);
  auto* r = o->addComponent<Recorder>();
  // Leaves two separate switches off. Awake needs just the object to be active, while enable,
  // start and the frame callbacks need the component's own flag as well.
  r->setEnabled(false);
  EXPECT_TRUE(take().empty()) << "nothing runs on an inactive object";
  o->setActive(true);
  EXPECT_EQ(take(), (std::vector<std::string>{"o.awake"})) << "created, but a disabled component is not enabled";
  e.frame();
  EXPECT_TRUE(take().empty()) << "and does not start";
  // Awake doesn't run again; the remaining callbacks pick up where the first activation stopped.
  r->setEnabled(true);
  e.frame();
  EXPECT_EQ(take(), (std::vector<std::string>{"o.enable", "o.start", "o.update", "o.late"}));
}

TEST_F(Core, FindingSeesActiveObjectsOnly) {
  Engine e;
  registerTypes(e.registry());
  // Both objects share name, tag and component type, so a search that forgot to skip inactive
  // objects would return `a`, the earlier one.
  auto* a = e.createObject("car");
  a->setTag("Player");
  auto* b = e.createObject("car");
  b->setTag("Player");
  auto* ra = a->addComponent<Recorder>();
  auto* rb = b->addComponent<Recorder>();
  ra->setEnabled(false);
  EXPECT_EQ(e.findObjectOfType<Recorder>(), ra) << "disabled components on active objects are found";
  a->setActive(false);
  EXPECT_EQ(e.findObjectOfType<Recorder>(), rb);
  EXPECT_EQ(e.findWithTag("Player"), b);
  EXPECT_EQ(e.find("car"), b);
  EXPECT_EQ(e.findAllWithTag("Player").size(), 1u);
  // Two roots match this path and the first created is returned, although it is inactive by now.
  EXPECT_EQ(e.findByPath("car"), a) << "paths see inactive objects too";
  b->setActive(false);
  EXPECT_EQ(e.findObjectOfType<Recorder>(), nullptr);
  EXPECT_EQ(e.findWithTag("Player"), nullptr);
}

TEST_F(Core, CreationCallbacksFindTheWholeSceneBeingLoaded) {
  Engine e;
  registerTypes(e.registry());
  Finder* finder = nullptr;
  e.registerScene({2, "level", [&](Engine& en) {
                     // Stands first on purpose: its awake can find the objects below only because
                     // waking starts after the builder has created the whole tree. The pointer is
                     // read after the load, while this scene is still up.
                     finder = en.createObject("manager")->addComponent<Finder>();
                     // Everything below stands later in the file than the manager.
                     auto* ui = en.createObject("ui");
                     auto* banner = en.createObject("banner", ui);
                     banner->addComponent<Recorder>();
                     auto* car = en.createObject("car");
                     car->setTag("Player");
                     auto* off = en.createObject("off");  // inactive: not found
                     off->setActive(false);
                     // Active by its own flag but switched off through its parent. A search
                     // looking at the own flag alone would report two "Player" objects and two
                     // Recorders.
                     auto* hidden = en.createObject("hidden", off);
                     hidden->setTag("Player");
                     hidden->addComponent<Recorder>();
                   }});
  e.loadSceneNow(2);
  EXPECT_EQ(finder->seen, (std::vector<std::string>{"banner", "car", "banner", "1", "1"}));
  take();

  // Once the scene is up, finding sees active objects only, as before.
  e.find("ui")->setActive(false);
  // The banner's own flag is still on; it drops out of the search because its parent "ui" is off.
  EXPECT_EQ(e.find("banner"), nullptr);
  EXPECT_EQ(e.findObjectOfType<Recorder>(), nullptr);
}

TEST_F(Core, HierarchyAndPaths) {
  Engine e;
  registerTypes(e.registry());
  auto* root = e.createObject("Canvas");
  auto* panel = e.createObject("Panel", root);
  auto* button = e.createObject("Play", panel);
  EXPECT_EQ(button->path(), "Canvas/Panel/Play");
  EXPECT_EQ(e.findByPath("Canvas/Panel/Play"), button);
  EXPECT_EQ(e.findByPath("Canvas/Nope"), nullptr);
  EXPECT_EQ(root->child(0), panel);
  // The panel is the root's one child, so index 1 is just past the end; a negative index is
  // rejected the same way.
  EXPECT_THROW(root->child(1), IndexOutOfRange);
  EXPECT_THROW(root->child(-1), IndexOutOfRange);
  EXPECT_TRUE(button->isChildOf(root));
  // The test is inclusive: an object counts as its own child. Callers that mean strict descendants
  // have to exclude equality themselves.
  EXPECT_TRUE(button->isChildOf(button));
  EXPECT_FALSE(root->isChildOf(button));
  // The button sits below the root, so this would close a loop in the hierarchy, and walks up the
  // parents, such as building a path, would find no end.
  EXPECT_THROW(root->setParent(button), std::invalid_argument);
}

TEST_F(Core, DestroyIsDeferredAndHandlesReadMissing) {
  Engine e;
  registerTypes(e.registry());
  auto* o = e.createObject("o");
  auto* child = e.createObject("child", o);
  Handle<GameObject> ho = o;
  // Refers to a component on the child, so it also checks that destroying the parent takes the
  // whole tree with it.
  Handle<Recorder> hr = child->addComponent<Recorder>();
  take();
  e.destroy(o);
  EXPECT_TRUE(ho) << "destruction waits for the end of the frame";
  EXPECT_TRUE(hr);
  e.frame();
  EXPECT_FALSE(ho);
  EXPECT_FALSE(hr);
  // A dead handle throws when it is followed. Testing it as a bool, as above, is the way to ask
  // without an exception.
  EXPECT_THROW(ho->name(), MissingReference);
  EXPECT_THROW(*hr, MissingReference);
  Handle<GameObject> unset;
  // A handle that was never set raises the same exception as one whose object is gone.
  EXPECT_THROW(unset.require(), MissingReference);
  EXPECT_EQ(e.find("child"), nullptr);
}

TEST_F(Core, DestroyComponentOnly) {
  Engine e;
  registerTypes(e.registry());
  auto* o = e.createObject("o");
  auto* r = o->addComponent<Recorder>();
  Handle<Recorder> h = r;
  // Uses up the start callback, so the next trace holds just the final frame's calls.
  e.frame();
  take();
  e.destroy(r);
  e.frame(1000);  // short frames: no fixed step in the trace
  // The component still gets update and lateUpdate in the frame that removes it, then disable
  // before destroy.
  EXPECT_EQ(take(), (std::vector<std::string>{"o.update", "o.late", "o.disable", "o.destroy"}));
  EXPECT_FALSE(h);
  // The object outlives its component and simply no longer lists it.
  EXPECT_EQ(o->getComponent<Recorder>(), nullptr);
  e.frame(1000);
  EXPECT_TRUE(take().empty());
}

TEST_F(Core, TimedDestroyCountsGameTimeAndRepeatsHarmlessly) {
  Engine e;
  registerTypes(e.registry());
  auto* o = e.createObject("o");
  Handle<GameObject> h = o;
  for (int i = 0; i < 5; ++i) {
    e.destroy(o, 0.3f);  // asked again every frame, as an emptied holder does
    // Five default frames stay short of the 0.3 seconds, so the object must still be there after
    // the loop, while the 20 frames that follow are enough to reach it.
    e.frame();
  }
  EXPECT_TRUE(h);
  e.runFrames(20);
  EXPECT_FALSE(h);
  // Requests for an object that is already gone must pass without an error entry.
  EXPECT_EQ(e.log().errorCount(), 0u);
}

TEST_F(Core, ExceptionInCallbackIsLoggedAndFrameGoesOn) {
  Engine e;
  registerTypes(e.registry());
  // Created before "good", so the exception is thrown ahead of the other object's update, and that
  // update shows the loop went on.
  e.createObject("bad")->addComponent<Throws>();
  e.createObject("good")->addComponent<Recorder>();
  e.frame();
  // The entry names the component type, the callback, the object and the exception's text.
  EXPECT_TRUE(e.log().contains("Throws.update on 'bad' failed: boom"));
  auto t = take();
  EXPECT_NE(std::find(t.begin(), t.end(), "good.update"), t.end());
}

TEST_F(Core, ScenesLoadAfterTheHandlerReturns) {
  Engine e;
  registerTypes(e.registry());
  Handle<GameObject> persistent;
  e.registerScene({0, "first", [&](Engine& en) {
                     auto* p = en.createObject("keeper");
                     p->addComponent<Recorder>();
                     persistent = p;
                     en.createObject("scene0")->addComponent<Recorder>();
                   }});
  e.registerScene({1, "second", [](Engine& en) { en.createObject("scene1")->addComponent<Recorder>(); }});
  e.registerScene({9, "extra", [](Engine& en) { en.createObject("additive"); }});
  e.loadSceneNow(0);
  // Marks the object after its scene is up. From then on it no longer goes away with that scene.
  e.dontDestroyOnLoad(persistent.get());
  Handle<GameObject> old = e.find("scene0");
  e.frame();

  // Just records the request; the switch happens inside the next frame(), so code that asks for a
  // load can finish with its own objects still alive.
  e.loadScene(1);
  EXPECT_EQ(e.activeSceneBuildIndex(), 0) << "the asking handler still runs in the old scene";
  EXPECT_TRUE(old);
  take();
  e.frame();
  EXPECT_EQ(e.activeSceneBuildIndex(), 1);
  EXPECT_FALSE(old);
  EXPECT_TRUE(persistent) << "persistent objects survive loads";
  EXPECT_NE(e.find("scene1"), nullptr);
  auto t = take();
  // Gives an entry's index in the trace, or the trace's length if it is absent.
  auto pos = [&](const std::string& s) { return std::find(t.begin(), t.end(), s) - t.begin(); };
  EXPECT_LT(pos("scene0.destroy"), pos("scene1.awake")) << "the old scene goes before the new one is created";

  // Adds the scene's objects beside the current ones. The active build index stays 1, so the
  // reload below loads scene 1 and not this one.
  e.loadSceneAdditive("extra");
  e.frame();
  EXPECT_NE(e.find("additive"), nullptr);
  EXPECT_EQ(e.activeSceneBuildIndex(), 1);

  Handle<GameObject> s1 = e.find("scene1");
  e.reloadActiveScene();
  e.frame();
  EXPECT_FALSE(s1) << "a reload makes new objects";
  EXPECT_NE(e.find("scene1"), nullptr);
  EXPECT_EQ(e.find("additive"), nullptr) << "a single load unloads additive scenes too";
  EXPECT_TRUE(persistent);

  // An unknown index is reported at the call itself, without waiting for a frame, and doesn't
  // throw.
  e.loadScene(42);
  EXPECT_TRUE(e.log().contains("no scene with build index 42"));
}

TEST_F(Core, AsyncLoadReportsProgress) {
  Engine e;
  registerTypes(e.registry());
  e.registerScene({0, "a", [](Engine& en) { en.createObject("a"); }});
  e.registerScene({1, "b", [](Engine& en) { en.createObject("b"); }});
  e.loadSceneNow(0);
  // Takes two frames: after the first the progress reads 0.9 with scene 0 still active, and the
  // second makes the switch and sets isDone.
  auto op = e.loadSceneAsync(1);
  EXPECT_FALSE(op->isDone);
  e.frame();
  EXPECT_FALSE(op->isDone);
  EXPECT_FLOAT_EQ(op->progress, 0.9f);
  EXPECT_EQ(e.activeSceneBuildIndex(), 0);
  e.frame();
  EXPECT_TRUE(op->isDone);
  EXPECT_EQ(e.activeSceneBuildIndex(), 1);
}

TEST_F(Core, FailedSceneBuildKeepsTheCurrentScene) {
  Engine e;
  registerTypes(e.registry());
  e.registerScene({0, "good", [](Engine& en) { en.createObject("good")->addComponent<Recorder>(); }});
  e.registerScene({1, "bad", [](Engine& en) {
                     // Creates something before throwing, so the load has a half-built scene to
                     // roll back.
                     en.createObject("half")->addComponent<Recorder>();
                     throw std::runtime_error("bad.json: object 3: unknown field");
                   }});
  e.loadSceneNow(0);
  e.loadScene(1);
  // The builder runs in here, not in loadScene, so its exception ends up in the log and the frame
  // still returns.
  e.frame();
  EXPECT_EQ(e.activeSceneBuildIndex(), 0);
  EXPECT_NE(e.find("good"), nullptr);
  // findByPath also sees inactive objects, so this rules out a leftover that was merely switched
  // off.
  EXPECT_EQ(e.findByPath("half"), nullptr);
  EXPECT_TRUE(e.log().contains("bad.json: object 3: unknown field"));
  auto t = take();
  EXPECT_EQ(std::count(t.begin(), t.end(), "half.awake"), 0) << "nothing of the rejected scene ran";
}

TEST_F(Core, TemplatesInstantiateIndependentTrees) {
  Engine e;
  registerTypes(e.registry());
  e.registerTemplate("coin", [](Engine& en) {
    auto* root = en.createObject("coin");
    en.createObject("mesh", root)->addComponent<Recorder>();
    return root;
  });
  auto* parent = e.createObject("holder");
  // Quat takes w first, so (1, 0, 0, 0) is the identity rotation.
  auto* a = e.instantiate("coin", {1, 0, 0}, Quat(1, 0, 0, 0), parent);
  auto* b = e.instantiate("coin", {2, 0, 0}, Quat(1, 0, 0, 0), parent);
  EXPECT_NE(a, b);
  EXPECT_EQ(parent->childCount(), 2u);
  EXPECT_FLOAT_EQ(b->transform().position().x, 2.0f);
  // One awake for each instance: the builder runs anew each time and the copies share no
  // component.
  EXPECT_EQ(std::count(log.begin(), log.end(), "mesh.awake"), 2);
  EXPECT_THROW(e.instantiate("nope", {}, Quat(1, 0, 0, 0)), std::invalid_argument);

  e.registerTemplate("empty", [](Engine&) -> GameObject* { return nullptr; });
  e.registerTemplate("two roots", [](Engine& en) {
    // Left without a parent and not returned, so nobody would own it. The template is refused for
    // that, even though it does return a valid root.
    en.createObject("second")->addComponent<Recorder>();
    return en.createObject("first");
  });
  const size_t before = e.objects().size();
  EXPECT_THROW(e.instantiate("empty", {}, Quat(1, 0, 0, 0)), std::invalid_argument);
  EXPECT_THROW(e.instantiate("two roots", {}, Quat(1, 0, 0, 0)), std::invalid_argument);
  // The count matches straight away, without a frame in between, so the rejected trees don't go
  // through the deferred destruction.
  EXPECT_EQ(e.objects().size(), before) << "a rejected template leaves nothing behind";
}

TEST_F(Core, WholeNumberFieldsAreRangeChecked) {
  struct Case {
    Value v;
    bool ok;
  };
  // Both ends of the int range are accepted. 3000000000 lies beyond it and 1e30 beyond 64 bits
  // too; such values must be refused before the cast, because converting an out-of-range double to
  // int is undefined. The text "3" isn't parsed into a number.
  const Case cases[] = {{Value::number(2147483647), true}, {Value::number(-2147483648.0), true},
                        {Value::number(3000000000.0), false}, {Value::number(1e30), false},
                        {Value::number(2.5), false},         {Value::string("3"), false}};
  // assign() asks for a resolver, which matters for object references. A number needs none, so
  // this one throws if it is consulted.
  struct NoRefs : RefResolver {
    GameObject* object(long long) const override { throw FieldError("no objects"); }
  } none;
  for (const Case& c : cases) {
    // A value that differs from those assigned, so the check below can tell that a refused
    // assignment left the target alone.
    int target = 7;
    if (c.ok) {
      EXPECT_NO_THROW(FieldTraits<int>::assign(target, c.v, none));
      EXPECT_EQ(target, static_cast<int>(c.v.asNumber()));
    } else {
      EXPECT_THROW(FieldTraits<int>::assign(target, c.v, none), FieldError);
      EXPECT_EQ(target, 7);
    }
  }
  unsigned char small = 0;
  // A plain cast could wrap -1 to 255, so the range check has to follow the field's own type and
  // not just int.
  EXPECT_THROW(FieldTraits<unsigned char>::assign(small, Value::number(-1), none), FieldError);
}

TEST_F(Core, RandomIsSeeded) {
  std::vector<int> first, second;
  {
    Engine e;
    registerTypes(e.registry());
    e.seed(7);
    for (int i = 0; i < 20; ++i) first.push_back(e.randomRange(0, 10));
  }
  {
    Engine e;
    registerTypes(e.registry());
    e.seed(7);
    for (int i = 0; i < 20; ++i) second.push_back(e.randomRange(0, 10));
    // An empty range returns its start.
    EXPECT_EQ(e.randomRange(5, 5), 5);
  }
  EXPECT_EQ(first, second);
  for (int v : first) EXPECT_TRUE(v >= 0 && v < 10);
}

// The generator and our reduction give these numbers with every compiler and
// standard library: a change here changes every seeded run.
TEST(Random, TheSameNumbersEverywhere) {
  // 5489 is the default seed of std::mt19937, so the raw outputs can be compared with that
  // generator's known values.
  Random raw(5489);
  EXPECT_EQ(raw.next(), 3499211612u);
  // One value is already drawn and this loop takes 9998 more, which makes the next one the
  // 10000th.
  for (int i = 1; i < 9999; ++i) raw.next();
  EXPECT_EQ(raw.next(), 4123659995u) << "the 10000th output the C++ standard fixes";

  // The draws below share this one stream, so adding, removing or reordering a draw changes the
  // expected numbers after it.
  Random r(2026);
  std::vector<int> dice;
  for (int i = 0; i < 10; ++i) dice.push_back(r.range(0, 6));
  EXPECT_EQ(dice, (std::vector<int>{3, 0, 2, 0, 3, 5, 3, 4, 0, 1}));
  std::vector<int> wide;
  // This span is 4294967295, too wide for int, so the width has to be computed in a larger or
  // unsigned type.
  for (int i = 0; i < 4; ++i) wide.push_back(r.range(std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
  EXPECT_EQ(wide, (std::vector<int>{2094013439, 523372485, -1296474164, 1252261916}));
  std::vector<float> unit, ranged;
  for (int i = 0; i < 4; ++i) unit.push_back(r.value01());
  for (int i = 0; i < 4; ++i) ranged.push_back(r.range(-2.5f, 7.0f));
  // Hexadecimal literals give the exact bits of each float, which is why plain equality is used
  // here without a tolerance.
  EXPECT_EQ(unit, (std::vector<float>{0x1.d2cc54p-1f, 0x1.295944p-2f, 0x1.1dd2f4p-1f, 0x1.2b264p-4f}));
  EXPECT_EQ(ranged, (std::vector<float>{0x1.3c341ap+2f, 0x1.2ef866p+2f, 0x1.7e7e1p-2f, 0x1.c06b84p+1f}));
}

TEST(Random, RangesStayInsideAndAreEven) {
  Random r(99);
  struct Case {
    int lo, hi;
  };
  // Covers a single possible value, ranges across and away from zero, and wide spans; from the
  // lowest int up to 0 the width is 2147483648, one more than an int can hold.
  const Case cases[] = {{0, 1}, {0, 6}, {-3, 4}, {10, 13}, {0, 1 << 30}, {std::numeric_limits<int>::min(), 0}};
  for (const Case& c : cases)
    for (int i = 0; i < 2000; ++i) {
      const int v = r.range(c.lo, c.hi);
      ASSERT_TRUE(v >= c.lo && v < c.hi) << c.lo << ".." << c.hi << ": " << v;
    }
  EXPECT_EQ(r.range(5, 5), 5) << "an empty range gives its start";
  // A reversed range is treated like an empty one and gives its first argument.
  EXPECT_EQ(r.range(5, 2), 5);
  EXPECT_EQ(r.range(1.5f, 1.5f), 1.5f);
  EXPECT_EQ(r.range(1.5f, -1.0f), 1.5f);

  // Three values drawn 30 000 times: each within 3% of a third.
  int counts[3] = {};
  for (int i = 0; i < 30000; ++i) ++counts[r.range(0, 3)];
  for (int n : counts) EXPECT_NEAR(n, 10000, 300);
  // A span of 3 * 2^30 leaves 2^30 raw values over; a plain modulo would give
  // them to the lowest third of the span, which would then get half the draws.
  const int lo = -(3 << 29), lowestThird = lo + (1 << 30);
  int low = 0;
  // `lo` is -1610612736 and the lowest third ends at -536870912. The comparison adds 1 for each
  // draw below that bound.
  for (int i = 0; i < 30000; ++i) low += r.range(lo, 3 << 29) < lowestThird;
  // An even reduction gives about 10000 here; a plain modulo would give about 15000, far outside
  // the tolerance.
  EXPECT_NEAR(low, 10000, 300) << "the lowest third of the span gets a third of the draws";

  for (int i = 0; i < 10000; ++i) {
    const float u = r.value01(), f = r.range(-2.0f, 3.0f);
    ASSERT_TRUE(u >= 0.0f && u < 1.0f) << u;
    // A float range may touch its upper end, unlike value01 and the int ranges, which stay below
    // theirs.
    ASSERT_TRUE(f >= -2.0f && f <= 3.0f) << f;
  }
}

TEST_F(Core, Layers) {
  Engine e;
  EXPECT_EQ(Engine::nameToLayer("Default"), 0);
  EXPECT_EQ(Engine::nameToLayer("UI"), 5);
  EXPECT_EQ(Engine::nameToLayer("Everything"), -1);
  EXPECT_EQ(Engine::nameToLayer(""), -1);
}

TEST(Math, EulerRoundTripAndAxes) {
  const Vec3 cases[] = {{0, 0, 0}, {0, 90, 0}, {0, 270, 0}, {30, 45, 10}, {350, 10, 5}, {0, 180, 0}, {10, 0, 90}};
  for (const Vec3& e : cases) {
    // Different angles can describe the same rotation, so the test compares the rotations and not
    // the angles that come back.
    Vec3 back = eulerFromQuat(quatFromEuler(e));
    Quat a = quatFromEuler(e), b = quatFromEuler(back);
    // q and -q are the same rotation, so a dot product of -1 is as good as 1.
    EXPECT_NEAR(std::abs(glm::dot(a, b)), 1.0f, 1e-5f) << e.x << "," << e.y << "," << e.z;
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(back[i] >= 0 && back[i] < 360);
  }
  // A yaw of 90 degrees turns forward, +z, to +x.
  Vec3 f = quatFromEuler({0, 90, 0}) * Vec3(0, 0, 1);
  EXPECT_NEAR(f.x, 1, 1e-6);
  EXPECT_NEAR(f.z, 0, 1e-6);
  Vec3 down = quatFromEuler({90, 0, 0}) * Vec3(0, 0, 1);
  EXPECT_NEAR(down.y, -1, 1e-6) << "positive pitch looks down";
}

TEST(Math, TransformsFollowTheirParent) {
  Engine e;
  registerTypes(e.registry());
  auto* p = e.createObject("p");
  auto* c = e.createObject("c", p);
  p->transform().setPosition({10, 0, 0});
  p->transform().setEulerAngles({0, 90, 0});
  c->transform().setLocalPosition({0, 0, 1});
  // The parent's yaw turns the local offset (0, 0, 1) into (1, 0, 0), and adding the parent's
  // position gives x = 11.
  Vec3 w = c->transform().position();
  EXPECT_NEAR(w.x, 11, 1e-5);
  EXPECT_NEAR(w.z, 0, 1e-5);
  EXPECT_NEAR(c->transform().eulerAngles().y, 90, 1e-3);
  c->transform().setPosition({0, 0, 0});
  // The world origin lies at (-10, 0, 0) from the parent; undoing the 90 degree yaw puts that
  // offset on the local z axis.
  EXPECT_NEAR(c->transform().localPosition().z, -10, 1e-4);

  auto* looker = e.createObject("l");
  looker->transform().lookAt({0, 0, -5});
  EXPECT_NEAR(looker->transform().eulerAngles().y, 180, 1e-3);
  looker->transform().setPosition({1, 0, 0});
  // Turns both position and facing: (1, 0, 0) moves to (0, 0, -1), and the yaw of 180 becomes 270.
  looker->transform().rotateAround({0, 0, 0}, {0, 1, 0}, 90);
  EXPECT_NEAR(looker->transform().position().z, -1, 1e-5);
  EXPECT_NEAR(looker->transform().eulerAngles().y, 270, 1e-3);
}

TEST_F(Core, SceneObjectsUnderAPersistentParentAreCreated) {
  Engine e;
  registerTypes(e.registry());
  Handle<GameObject> keeper;
  e.registerScene({0, "a", [&](Engine& en) { keeper = en.createObject("keeper"); }});
  // The child belongs to the new scene while its parent doesn't, so waking must reach it even
  // though it isn't under a root of that scene.
  e.registerScene({1, "b", [&](Engine& en) { en.createObject("child", keeper.get())->addComponent<Recorder>(); }});
  e.loadSceneNow(0);
  e.dontDestroyOnLoad(keeper.get());
  e.loadSceneNow(1);
  GameObject* child = e.findByPath("keeper/child");
  ASSERT_NE(child, nullptr);
  EXPECT_TRUE(child->activeInHierarchy());
  EXPECT_EQ(take(), (std::vector<std::string>{"child.awake", "child.enable"}));
}

TEST_F(Core, FailingSubsystemIsLoggedAndTheFrameGoesOn) {
  struct Broken : Subsystem {
    // Fails at the very start of the frame, so an update seen afterwards proves the remaining
    // stages still ran.
    void beginFrame() override { throw std::runtime_error("input device gone"); }
  };
  Engine e;
  registerTypes(e.registry());
  e.addSubsystem(std::make_unique<Broken>());
  e.createObject("a")->addComponent<Recorder>();
  e.frame();
  EXPECT_TRUE(e.log().contains("subsystem beginFrame failed: input device gone"));
  auto t = take();
  EXPECT_NE(std::find(t.begin(), t.end(), "a.update"), t.end());
}

// A registration that needs itself only once per registry.
struct OnceOnly : Component {};
void registerOnce(Registry& r) {
  // The function itself is the key, and the registry remembers it: true on the first call for this
  // registry, false after that.
  if (!r.once(registerOnce)) return;
  r.add<OnceOnly>("OnceOnly");  // a second add would throw "registered twice"
}

TEST_F(Core, EachEngineStartsWithItsOwnEmptyRegistry) {
  {
    Engine first;
    EXPECT_EQ(first.registry().find("Recorder"), nullptr);
    registerTypes(first.registry());
    registerOnce(first.registry());
    registerOnce(first.registry());  // again: nothing
    EXPECT_NE(first.registry().find("Recorder"), nullptr);
    // The type is registered with this engine, so the component has type information.
    EXPECT_NE(first.createObject("a")->addComponent<Recorder>()->typeInfo(), nullptr);
  }
  Engine second;
  EXPECT_EQ(second.registry().find("Recorder"), nullptr) << "the first engine's types went with it";
  EXPECT_TRUE(second.registry().typeNames().empty());
  // Adding by C++ type works without registration; the component just has no type information.
  // Adding by name, as below, needs the registry entry.
  EXPECT_EQ(second.createObject("b")->addComponent<Recorder>()->typeInfo(), nullptr);
  registerOnce(second.registry());  // runs again for the new registry
  ASSERT_NE(second.registry().find("OnceOnly"), nullptr);
  EXPECT_NO_THROW(second.addComponent(*second.createObject("c"), "OnceOnly"));
  EXPECT_THROW(second.addComponent(*second.createObject("d"), "Recorder"), std::invalid_argument);
}

TEST_F(Core, DestroyedDuringASceneLoadNeverStarts) {
  struct Culler : Component {
    Handle<GameObject> victim;
    // Runs in the middle of waking the scene. The victim was created first, so its own awake is
    // already done.
    void awake() override { engine().destroy(victim.get()); }
  };
  Engine e;
  registerTypes(e.registry());
  e.registry().add<Culler>("Culler");
  // An empty scene to start from, so that scene 1 arrives through the deferred load within a
  // frame.
  e.registerScene({0, "a", [](Engine&) {}});
  e.registerScene({1, "b", [](Engine& en) {
                     auto* victim = en.createObject("victim");
                     victim->addComponent<Recorder>();
                     en.createObject("culler")->addComponent<Culler>()->victim = victim;
                   }});
  e.loadSceneNow(0);
  e.loadScene(1);
  e.frame();
  // The first frame performs the load; the second gives a start that was still pending its chance
  // to show up.
  e.frame();
  auto t = take();
  EXPECT_EQ(std::count(t.begin(), t.end(), "victim.start"), 0);
  // Exactly one destroy: ending during the load must neither skip the callback nor repeat it.
  EXPECT_EQ(std::count(t.begin(), t.end(), "victim.destroy"), 1);
  EXPECT_EQ(e.find("victim"), nullptr);
}
