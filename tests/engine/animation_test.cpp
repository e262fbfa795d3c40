// Animation: clips played in game time, timed events calling bound methods,
// and transitions chosen by parameters.
#include <gtest/gtest.h>

#include <deque>

#include <map>

#include <nlohmann/json.hpp>

#include "engine/animation/AnimationTypes.h"
#include "engine/animation/Animator.h"
#include "engine/core/Engine.h"
#include "engine/core/Registry.h"

using namespace engine;

namespace {

constexpr Micros kFrame = 100000;  // 0.1 s frames keep the arithmetic readable

// Ids of a scene, for references in controller values.
struct Ids : RefResolver {
  // Tests enter here the objects that a controller's JSON refers to by number.
  std::map<long long, GameObject*> objects;
  GameObject* object(long long id) const override {
    auto it = objects.find(id);
    // An unknown id throws and does not give null, so a controller with a dangling target is
    // rejected when it is assigned.
    if (it == objects.end()) throw FieldError("object " + std::to_string(id) + " not found");
    return it->second;
  }
};

// Converts parsed JSON into the engine's Value by recursion. Whole and fractional numbers both
// land in the default branch and become doubles.
Value toValue(const nlohmann::json& j) {
  switch (j.type()) {
    case nlohmann::json::value_t::null: return Value();
    case nlohmann::json::value_t::boolean: return Value::boolean(j.get<bool>());
    case nlohmann::json::value_t::string: return Value::string(j.get<std::string>());
    case nlohmann::json::value_t::array: {
      std::vector<Value> items;
      for (const auto& item : j) items.push_back(toValue(item));
      return Value::array(std::move(items));
    }
    case nlohmann::json::value_t::object: {
      // A deque leaves its elements in place when it grows, so the views into earlier keys stay
      // valid. A vector could move the strings and leave those views dangling.
      std::deque<std::string> keys;  // the members' keys are views until the object copies them
      std::vector<Value::Member> members;
      for (const auto& [k, v] : j.items()) members.push_back({keys.emplace_back(k), toValue(v)});
      return Value::object(std::move(members));
    }
    default: return Value::number(j.get<double>());
  }
}

// Builds a controller through the same field assignment that scene data uses. The default resolver
// knows no ids, so it suits controllers without targets. It is a temporary, but it lives until the
// call is over.
AnimatorController controllerFrom(const char* json, const RefResolver& ids = Ids{}) {
  AnimatorController c;
  FieldTraits<AnimatorController>::assign(c, toValue(nlohmann::json::parse(json)), ids);
  return c;
}

// Records the calls animation events make, with the frame they came in.
struct Stage : Component {
  std::vector<std::string> calls;
  // Adds the current frame, so a call made in frame 15 reads "startgame@15" and one comparison
  // covers both order and timing.
  std::string at(const std::string& what) const { return what + "@" + std::to_string(engine().time().frameCount()); }
  void startgame() { calls.push_back(at("startgame")); }
  void score(int n) { calls.push_back(at("score" + std::to_string(n))); }
  void hide() { gameObject().setActive(false); }
  // Changes the clip from inside an event, which is how a test reaches the case of a clip replaced
  // while its events are being called.
  void jump() { getComponent<Animator>()->play("b"); }
};

// The names given here are the ones the controllers' JSON uses, so renaming one breaks the events
// that call it.
void registerTypes(Registry& r) {
  registerAnimationTypes(r);
  r.add<Stage>("Stage")
      .method("startgame", &Stage::startgame)
      .method("score", &Stage::score)
      .method("hide", &Stage::hide)
      .method("jump", &Stage::jump);
}

class AnimTest : public ::testing::Test {
 protected:
  // Types are registered with this engine's registry before the test body runs, because methods
  // are looked up there by name.
  AnimTest() { registerTypes(e.registry()); }

  // An object with a Stage and an Animator playing `controller`.
  Animator* makeAnimator(const char* controller, const char* name = "menu") {
    // Each call makes a new object and points stage at its Stage. A test that needs the earlier
    // one has to keep its own pointer.
    GameObject* o = e.createObject(name);
    stage = o->addComponent<Stage>();
    Animator* a = o->addComponent<Animator>();
    a->setController(controllerFrom(controller, ids));
    return a;
  }

  Engine e;
  // Has to be filled before makeAnimator is called, since targets are resolved while the
  // controller is being built.
  Ids ids;
  Stage* stage = nullptr;
};

// ---- events

TEST_F(AnimTest, EventFiresOnceAtTheFrameItsTimeIsReached) {
  makeAnimator(R"({"clips": [{"name": "intro", "length": 2, "events": [{"time": 1.5, "method": "startgame"}]}]})");
  // Fourteen frames reach 1.4 s, just short of the event at 1.5 s; the fifteenth reaches it.
  e.runFrames(14, kFrame);
  EXPECT_TRUE(stage->calls.empty());
  e.frame(kFrame);
  EXPECT_EQ(stage->calls, (std::vector<std::string>{"startgame@15"}));
  e.runFrames(30, kFrame);
  // By now 45 frames, or 4.5 s, have passed on a clip of 2 s, so a restart would have called the
  // event again.
  EXPECT_EQ(stage->calls.size(), 1u) << "a clip that does not loop holds at its end";
}

// An event with a call block goes to the named target, while one with a bare method goes to the
// animator's own object. Both are due at 0.2 s and so come in frame 2.
TEST_F(AnimTest, EventsCallBindingsOnOtherObjects) {
  GameObject* other = e.createObject("hud");
  Stage* hud = other->addComponent<Stage>();
  ids.objects[7] = other;
  Animator* a = makeAnimator(R"({"clips": [{"name": "intro", "length": 1, "events": [
      {"time": 0.2, "call": {"target": 7, "component": "Stage", "method": "score", "arg": 3}},
      {"time": 0.2, "method": "score", "arg": 5}]}]})");
  e.runFrames(2, kFrame);
  EXPECT_EQ(hud->calls, (std::vector<std::string>{"score3@2"}));
  EXPECT_EQ(stage->calls, (std::vector<std::string>{"score5@2"}));

  // A binding built in code works the same.
  AnimatorController c;
  AnimationEvent ev;
  ev.time = 0;
  ev.call.target = hud;
  ev.call.method = hud->typeInfo()->method("startgame");
  // The clip is 1 s long, does not loop and has no next clip.
  c.clips.push_back({"one", 1, false, "", {ev}});
  a->setController(c);
  e.frame(kFrame);
  // Setting the controller starts it afresh, so the event at time 0 comes in the very next frame,
  // the third.
  EXPECT_EQ(hud->calls.back(), "startgame@3");
}

TEST_F(AnimTest, LoopingClipFiresItsEventsEveryLoop) {
  makeAnimator(R"({"clips": [{"name": "blink", "length": 1, "loop": true, "events": [
      {"time": 0, "method": "score", "arg": 0}, {"time": 0.25, "method": "score", "arg": 1},
      {"time": 1, "method": "score", "arg": 9}]}]})");
  // At 0.1 s a frame, 0.25 s is first passed in frame 3. In frame 10 the clip reaches its end and
  // starts over, so the event at time 1 comes before the one at time 0 of the new loop, both in
  // that frame. The pattern repeats every 10 frames.
  e.runFrames(35, kFrame);
  EXPECT_EQ(stage->calls, (std::vector<std::string>{"score0@1", "score1@3", "score9@10", "score0@10", "score1@13",
                                                    "score9@20", "score0@20", "score1@23", "score9@30", "score0@30",
                                                    "score1@33"}));
}

TEST_F(AnimTest, EventsWaitWhileTheAnimatorIsOffOrTimeIsHeld) {
  Animator* a = makeAnimator(
      R"({"clips": [{"name": "intro", "length": 2, "events": [{"time": 0.5, "method": "startgame"}]}]})");
  e.runFrames(4, kFrame);
  e.time().setTimeScale(0);
  e.runFrames(20, kFrame);
  EXPECT_TRUE(stage->calls.empty()) << "held at time scale 0";
  // Holding keeps the position: the four frames before the pause made 0.4 s.
  EXPECT_NEAR(a->clipTime(), 0.4f, 1e-6f);
  e.time().setTimeScale(1);

  a->setEnabled(false);
  e.runFrames(20, kFrame);
  // The object is switched off before the animator is enabled again, so the animator is not active
  // at any point between the two waits.
  a->gameObject().setActive(false);
  a->setEnabled(true);
  e.runFrames(20, kFrame);
  EXPECT_TRUE(stage->calls.empty()) << "disabled, then on an inactive object";

  a->gameObject().setActive(true);
  EXPECT_FLOAT_EQ(a->clipTime(), 0) << "switched on again: the default clip from its start";
  // The restart discards the 0.4 s played earlier. The event at 0.5 s needs five whole frames
  // again, so four are not enough.
  e.runFrames(4, kFrame);
  EXPECT_TRUE(stage->calls.empty());
  e.frame(kFrame);
  EXPECT_EQ(stage->calls.size(), 1u);
}

TEST_F(AnimTest, EventThatSwitchesTheObjectOffEndsThePass) {
  makeAnimator(R"({"clips": [{"name": "close", "length": 1, "events": [
      {"time": 0.1, "method": "hide"}, {"time": 0.1, "method": "startgame"}]}]})");
  // Both events are due in this frame. The first switches the object off, and the second must then
  // not be called.
  e.frame(kFrame);
  EXPECT_FALSE(stage->gameObject().activeSelf());
  EXPECT_TRUE(stage->calls.empty());

  // At the end of a looping clip: the next loop does not begin.
  makeAnimator(R"({"clips": [{"name": "close", "length": 0.2, "loop": true, "events": [
      {"time": 0, "method": "score", "arg": 0}, {"time": 0.2, "method": "hide"}]}]})", "popup");
  // Frame 1 was used above, so this clip plays in frames 2 and 3. It starts in frame 2 and hides
  // itself at its end in frame 3, where a new loop would have added "score0@3".
  e.runFrames(2, kFrame);
  EXPECT_FALSE(stage->gameObject().activeSelf());
  EXPECT_EQ(stage->calls, (std::vector<std::string>{"score0@2"}));
}

TEST_F(AnimTest, EventThatSwitchesClipsEndsThePass) {
  Animator* a = makeAnimator(R"({"clips": [
      {"name": "a", "length": 1, "events": [{"time": 0.1, "method": "jump"}, {"time": 0.1, "method": "score", "arg": 1}]},
      {"name": "b", "length": 1, "events": [{"time": 0, "method": "startgame"}]}]})");
  e.frame(kFrame);
  // The event itself switched the clip, so b is current although its own event at time 0 has to
  // wait for the next frame.
  EXPECT_EQ(a->currentClip(), "b");
  EXPECT_TRUE(stage->calls.empty()) << "the rest of clip a's events are not called";
  e.frame(kFrame);
  EXPECT_EQ(stage->calls, (std::vector<std::string>{"startgame@2"}));
}

// One event names a method that does not exist and another leaves out the number that score takes.
// Each is logged, and neither stops the events after it.
TEST_F(AnimTest, FailingEventsAreLoggedAndTheRestRun) {
  makeAnimator(R"({"clips": [{"name": "intro", "length": 1, "events": [
      {"time": 0.1, "method": "nosuchmethod"}, {"time": 0.1, "method": "score"}, {"time": 0.1, "method": "startgame"}]}]})");
  e.frame(kFrame);
  EXPECT_EQ(stage->calls, (std::vector<std::string>{"startgame@1"}));
  EXPECT_TRUE(e.log().contains("animation event 'nosuchmethod' of clip 'intro' on 'menu'"));
  EXPECT_TRUE(e.log().contains("Stage.score needs another argument"));
}

TEST_F(AnimTest, SpeedAndChainedClipsCarryTheTimeOver) {
  Animator* a = makeAnimator(R"({"default": "open", "clips": [
      {"name": "open", "length": 0.25, "next": "idle"},
      {"name": "idle", "length": 1, "loop": true, "events": [{"time": 0.05, "method": "startgame"}]}]})");
  e.runFrames(2, kFrame);
  EXPECT_EQ(a->currentClip(), "open");
  e.frame(kFrame);
  EXPECT_EQ(a->currentClip(), "idle");
  // After three frames 0.3 s have passed. The first clip takes 0.25 s and the remaining 0.05 s
  // goes to the next, which is just enough to call its event in the same frame.
  EXPECT_NEAR(a->clipTime(), 0.05f, 1e-6f);
  EXPECT_EQ(stage->calls, (std::vector<std::string>{"startgame@3"}));

  a->speed = 2;
  e.frame(kFrame);
  // At double speed a 0.1 s frame adds 0.2 s, which takes 0.05 s to 0.25 s.
  EXPECT_NEAR(a->clipTime(), 0.25f, 1e-6f);
}

// ---- parameters and transitions

TEST_F(AnimTest, ParametersChooseTheClip) {
  struct Case {
    const char* name;
    const char* transition;
    // Sets the parameters before the one frame that is run. Where it does nothing, the parameter
    // has its unset value, which counts as false.
    std::function<void(Animator&)> set;
    const char* clip;  // after one frame
  };
  const Case cases[] = {
      {"bool equals", R"({"when": "open", "equals": true, "to": "b"})", [](Animator& a) { a.setBool("open", true); }, "b"},
      {"bool not yet", R"({"when": "open", "equals": true, "to": "b"})", [](Animator& a) { a.setBool("open", false); }, "a"},
      {"bool false", R"({"when": "open", "equals": false, "to": "b"})", [](Animator&) {}, "b"},
      {"integer equals", R"({"when": "gear", "equals": 2, "to": "b"})", [](Animator& a) { a.setInteger("gear", 2); }, "b"},
      {"integer differs", R"({"when": "gear", "equals": 2, "to": "b"})", [](Animator& a) { a.setInteger("gear", 3); }, "a"},
      {"float greater", R"({"when": "speed", "greater": 0.5, "to": "b"})", [](Animator& a) { a.setFloat("speed", 0.6f); }, "b"},
      {"float not greater", R"({"when": "speed", "greater": 0.5, "to": "b"})", [](Animator& a) { a.setFloat("speed", 0.5f); }, "a"},
      {"float less", R"({"when": "speed", "less": 0, "to": "b"})", [](Animator& a) { a.setFloat("speed", -1); }, "b"},
      {"not equals", R"({"when": "gear", "notEquals": 0, "to": "b"})", [](Animator& a) { a.setInteger("gear", -1); }, "b"},
      {"trigger", R"({"when": "go", "to": "b"})", [](Animator& a) { a.setTrigger("go"); }, "b"},
      {"trigger reset", R"({"when": "go", "to": "b"})", [](Animator& a) { a.setTrigger("go"); a.resetTrigger("go"); }, "a"},
      {"from another clip", R"({"from": "b", "when": "go", "to": "c"})", [](Animator& a) { a.setTrigger("go"); }, "a"},
      {"from this clip", R"({"from": "a", "when": "go", "to": "c"})", [](Animator& a) { a.setTrigger("go"); }, "c"},
  };
  // Each case tests a single transition on a controller of three clips that starts in "a". Staying
  // in "a" means the transition was not taken, as with a speed of 0.5 against "greater" 0.5, since
  // the comparison is strict.
  for (const Case& c : cases) {
    const std::string controller = std::string(R"({"clips": [{"name": "a", "length": 1, "loop": true},
        {"name": "b", "length": 1, "loop": true}, {"name": "c", "length": 1}], "transitions": [)") +
                                   c.transition + "]}";
    Animator* a = makeAnimator(controller.c_str(), c.name);
    c.set(*a);
    e.frame(kFrame);
    EXPECT_EQ(a->currentClip(), c.clip) << c.name;
    // Removes the animator of this case before the next one is made.
    e.destroy(&a->gameObject());
  }
}

TEST_F(AnimTest, TriggerIsUsedUpByItsTransition) {
  Animator* a = makeAnimator(R"({"clips": [{"name": "idle", "length": 1, "loop": true},
      {"name": "honk", "length": 0.2, "next": "idle", "events": [{"time": 0, "method": "startgame"}]}],
      "transitions": [{"from": "idle", "when": "honk", "to": "honk"}]})");
  a->setTrigger("honk");
  // Until a transition uses it, a set trigger reads as true.
  EXPECT_TRUE(a->getBool("honk"));
  e.frame(kFrame);
  EXPECT_EQ(a->currentClip(), "honk");
  EXPECT_FALSE(a->getBool("honk"));
  // Long enough for the 0.2 s clip to end and return to idle. A trigger left set would start it
  // again and add a second call to the list.
  e.runFrames(10, kFrame);
  EXPECT_EQ(a->currentClip(), "idle");
  EXPECT_EQ(stage->calls, (std::vector<std::string>{"startgame@1"}));
}

TEST_F(AnimTest, ParametersReadBackAndUnknownOnesAreZero) {
  Animator* a = makeAnimator(R"({"clips": [{"name": "a", "length": 1}]})");
  a->setInteger("gear", 4);
  a->setFloat("speed", 2.5f);
  a->setBool("lights", true);
  EXPECT_EQ(a->getInteger("gear"), 4);
  EXPECT_FLOAT_EQ(a->getFloat("speed"), 2.5f);
  EXPECT_TRUE(a->getBool("lights"));
  // Asking for a parameter that was not set is allowed and gives false or 0, with no exception.
  EXPECT_FALSE(a->getBool("missing"));
  EXPECT_EQ(a->getInteger("missing"), 0);
}

TEST_F(AnimTest, PlayJumpsToAClipByName) {
  Animator* a = makeAnimator(R"({"clips": [{"name": "a", "length": 1}, {"name": "b", "length": 1,
      "events": [{"time": 0, "method": "startgame"}]}]})");
  e.runFrames(3, kFrame);
  // Goes through the type's method table with a string argument, so it also checks that play can
  // be called by name.
  a->typeInfo()->method("play")->call(*a, MethodArg::of(std::string("b")));
  EXPECT_EQ(a->currentClip(), "b");
  e.frame(kFrame);
  // Three frames have run before the jump, so the clip's event at time 0 comes in the fourth.
  EXPECT_EQ(stage->calls, (std::vector<std::string>{"startgame@4"}));
  a->play("zzz");
  // A name that does not exist is logged, and the current clip goes on playing.
  EXPECT_EQ(a->currentClip(), "b");
  EXPECT_TRUE(e.log().contains("has no clip 'zzz'"));
}

// ---- the controller as scene data

TEST_F(AnimTest, ControllerFromASceneAndItsDefaultClip) {
  // The scene's builder assigns the controller through its field, by name. The resolver is empty
  // because no event in this controller names a target.
  e.registerScene({0, "menu", [](Engine& en) {
                     GameObject* o = en.createObject("Title");
                     o->addComponent<Stage>();
                     Animator* a = o->addComponent<Animator>();
                     Ids none;
                     a->typeInfo()->field("controller")->assign(*a, toValue(nlohmann::json::parse(R"({
                         "default": "intro",
                         "clips": [{"name": "idle", "length": 1, "loop": true},
                                   {"name": "intro", "length": 2, "next": "idle",
                                    "events": [{"time": 1.5, "method": "startgame"}, {"time": 0.5, "method": "score", "arg": 1}]}]})")),
                                                                none);
                   }});
  e.loadSceneNow(0);
  Animator* a = e.find("Title")->getComponent<Animator>();
  Stage* s = e.find("Title")->getComponent<Stage>();
  // The default is taken although another clip stands first in the list, and it is current before
  // any frame has run.
  EXPECT_EQ(a->currentClip(), "intro");
  // Twenty-one frames make 2.1 s, just past the 2 s clip, so the next clip has taken over.
  e.runFrames(21, kFrame);
  EXPECT_EQ(s->calls, (std::vector<std::string>{"score1@5", "startgame@15"})) << "events are kept in time order";
  EXPECT_EQ(a->currentClip(), "idle");
}

TEST_F(AnimTest, BadControllersAreRejected) {
  // Each entry breaks a rule, such as a default, next or transition naming a clip that is not
  // there, a name used twice, a negative length, an unknown key, two comparisons in one
  // transition, or an event with no method or with two ways to call.
  const char* bad[] = {
      R"({"clips": [{"name": "a", "length": 1}], "default": "b"})",
      R"({"clips": [{"name": "a", "length": 1, "next": "b"}]})",
      R"({"clips": [{"name": "a", "length": 1}, {"name": "a", "length": 2}]})",
      R"({"clips": [{"name": "a", "length": -1}]})",
      R"({"clips": [{"length": 1}]})",
      R"({"clips": [{"name": "a", "length": 1, "speed": 2}]})",
      R"({"clips": [{"name": "a", "length": 1}], "transitions": [{"when": "p", "to": "b"}]})",
      R"({"clips": [{"name": "a", "length": 1}], "transitions": [{"from": "x", "when": "p", "to": "a"}]})",
      R"({"clips": [{"name": "a", "length": 1}], "transitions": [{"when": "p", "equals": 1, "less": 2, "to": "a"}]})",
      R"({"clips": [{"name": "a", "length": 1}], "transitions": [{"when": "p", "equals": "yes", "to": "a"}]})",
      R"({"clips": [{"name": "a", "length": 1, "events": [{"time": 1}]}]})",
      R"({"clips": [{"name": "a", "length": 1, "events": [{"time": 1, "method": "m", "call": {}}]}]})",
      R"({"clips": [{"name": "a", "length": 1, "events": [{"call": {"target": 99, "component": "Stage", "method": "hide"}}]}]})",
      R"({"clip": []})",
      R"([])",
  };
  // All entries are well-formed JSON, so the FieldError has to come from the assignment and not
  // from the parser.
  for (const char* json : bad) EXPECT_THROW(controllerFrom(json), FieldError) << json;
}

TEST_F(AnimTest, RegisteringTwiceIsHarmless) {
  // The fixture's constructor has already registered these types, so this is the second time; the
  // methods must still be found afterwards.
  registerAnimationTypes(e.registry());
  const TypeInfo* t = e.registry().find("Animator");
  ASSERT_NE(t, nullptr);
  for (const char* m : {"play", "setTrigger", "resetTrigger"}) EXPECT_NE(t->method(m), nullptr) << m;
}

}  // namespace
