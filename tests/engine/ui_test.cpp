// UI widgets and the routing of taps, drags and pointer events to them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/input/Input.h"
#include "engine/core/Registry.h"
#include "engine/ui/UiSystem.h"
#include "engine/ui/Widgets.h"

using namespace engine;

namespace {

// The target of the bindings: records what it was called with.
struct Probe : Component {
  // Every call adds an entry here, in the order made; number() also keeps its value in the second
  // list.
  std::vector<std::string> calls;
  std::vector<float> numbers;
  void hit() { calls.push_back("hit"); }
  void flag(bool on) { calls.push_back(on ? "flag on" : "flag off"); }
  void number(float v) {
    calls.push_back("number");
    numbers.push_back(v);
  }
  void text(const std::string& s) { calls.push_back("text " + s); }
};

// Records pointer events, prefixed by its object's name.
std::vector<std::string>* g_pointer = nullptr;
// The handlers use g_pointer unchecked, so a test must point it at a live list before any pointer
// event can reach a Hover.
struct Hover : Component {
  void onPointerEnter() override { g_pointer->push_back("enter " + gameObject().name()); }
  void onPointerExit() override { g_pointer->push_back("exit " + gameObject().name()); }
};

// Finds the method by name in the registration of the target's type, so it must be listed in
// registerTestTypes() or registerUiTypes(). With dynamic set, the method receives the value of the
// event, such as a toggle's new state; otherwise it gets the fixed argument.
MethodBinding bind(Component* target, const char* method, MethodArg arg = {}, bool dynamic = false) {
  MethodBinding b;
  b.target = target;
  b.method = target->typeInfo()->method(method);
  b.arg = std::move(arg);
  b.dynamic = dynamic;
  return b;
}

// Adds listeners to a button from inside its own click.
struct Rewirer : Component {
  Button* button = nullptr;
  Probe* probe = nullptr;
  void rewire() {
    // Grows the very list that the running click comes from. Eight additions can make the vector
    // reallocate, which would break a click that walked it directly.
    for (int i = 0; i < 8; ++i) button->onClick().push_back(bind(probe, "hit"));
  }
};

void registerTestTypes(Registry& r) {
  registerUiTypes(r);
  r.add<Probe>("UiProbe")
      .method("hit", &Probe::hit)
      .method("flag", &Probe::flag)
      .method("number", &Probe::number)
      .method("text", &Probe::text);
  r.add<Hover>("UiHover");
  r.add<Rewirer>("UiRewirer").method("rewire", &Rewirer::rewire);
}

// An engine that knows the widgets and the test components.
struct TypesRegistered {
  Engine e;
  // Being a base class, this runs before the member initialisers of Stage, which already create
  // components of these types.
  TypesRegistered() { registerTestTypes(e.registry()); }
};

// An engine with Input and the UiSystem, a canvas and a binding probe.
struct Stage : TypesRegistered {
  // The engine owns both subsystems; these references only save the tests a lookup.
  Input& in;
  UiSystem& ui;
  Probe* probe;
  GameObject* hud;

  // Members are initialised in the order they are declared, all of them from the engine in the
  // base class. The hud gets its Canvas in the body, once the object exists.
  Stage()
      : in(static_cast<Input&>(e.addSubsystem(std::make_unique<Input>()))),
        ui(static_cast<UiSystem&>(e.addSubsystem(std::make_unique<UiSystem>()))),
        probe(e.createObject("probe")->addComponent<Probe>()),
        hud(e.createObject("hud")) {
    hud->addComponent<Canvas>();
  }

  // The rect is left, bottom, width and height. Without a parent the widget goes under the hud and
  // so onto its canvas.
  GameObject* widget(const std::string& name, Vec4 rect, GameObject* parent = nullptr) {
    GameObject* o = e.createObject(name, parent ? parent : hud);
    o->addComponent<UiRect>()->setRect(rect);
    return o;
  }
  Button* button(const std::string& name, Vec4 rect, GameObject* parent = nullptr) {
    Button* b = widget(name, rect, parent)->addComponent<Button>();
    // The button's name is the argument, so the probe's list tells which button was clicked, as in
    // "text ok".
    b->onClick().push_back(bind(probe, "text", MethodArg::of(name)));
    return b;
  }
  // A finger down and up, a frame each.
  void touchTap(Vec2 press, Vec2 release, const std::function<void()>& between = nullptr) {
    in.touchBegin(0, press);
    e.frame();
    // Runs after a frame has handled the press and before the release is reported, so it changes
    // the scene while the finger is down.
    if (between) between();
    in.touchEnd(0, release);
    e.frame();
  }
};

// Covers x from 100 to 300 and y from 100 to 180. kInside lies in it, kOutside to the left and
// below.
const Vec4 kOkRect{100, 100, 200, 80};
const Vec2 kInside{150, 120};
const Vec2 kOutside{50, 50};

}  // namespace

// ---- buttons through the routing

TEST(UiRouting, ButtonTapsTable) {
  // hud (Canvas) / panel (CanvasGroup) / ok (UiRect, Button)
  struct Scene {
    // What a case may change before the press or while it is held. The button sits under a group
    // of its own, so the group can be locked without touching the hud.
    Stage& s;
    GameObject* panel;
    CanvasGroup* group;
    GameObject* ok;
    Button* button;
  };
  struct Case {
    const char* name;
    std::function<void(Scene&)> setup;
    Vec2 press, release;
    // The two results differ where only the position or the ray test fails: tap() goes straight to
    // the button, whatever the finger's points are.
    bool clicks;      // through a touch
    bool tapClicks;   // through UiSystem::tap on the button
    std::function<void(Scene&)> beforeRelease = nullptr;
  };
  // A click needs press and release on the same button, and the button must still be usable at the
  // release. A rect counts its left and bottom edges but not its right and top ones, so (100, 100)
  // hits and (300, 180) misses. A group that lets rays through refuses tap() as well, while a rect
  // that is no raycast target stops only the finger.
  const Case cases[] = {
      {"hit", nullptr, kInside, kInside, true, true},
      {"miss", nullptr, kOutside, kOutside, false, true},
      {"released off the button", nullptr, kInside, kOutside, false, true},
      {"pressed off the button, released on it", nullptr, kOutside, kInside, false, true},
      {"left and bottom edges are inside", nullptr, {100, 100}, {100, 100}, true, true},
      {"right and top edges are outside", nullptr, {300, 180}, {300, 180}, false, true},
      {"not interactable", [](Scene& c) { c.button->setInteractable(false); }, kInside, kInside, false, false},
      {"button disabled", [](Scene& c) { c.button->setEnabled(false); }, kInside, kInside, false, false},
      {"object inactive", [](Scene& c) { c.ok->setActive(false); }, kInside, kInside, false, false},
      {"parent inactive", [](Scene& c) { c.panel->setActive(false); }, kInside, kInside, false, false},
      {"canvas group not interactable", [](Scene& c) { c.group->setInteractable(false); }, kInside, kInside, false,
       false},
      {"canvas group at alpha 0", [](Scene& c) { c.group->setAlpha(0); }, kInside, kInside, true, true},
      {"disabled canvas group does not lock",
       [](Scene& c) {
         c.group->setInteractable(false);
         // A disabled group has no say, so the lock set just before it is ignored.
         c.group->setEnabled(false);
       },
       kInside, kInside, true, true},
      {"canvas group lets rays through", [](Scene& c) { c.group->setBlocksRaycasts(false); }, kInside, kInside,
       false, false},
      {"rect not a raycast target", [](Scene& c) { c.ok->getComponent<UiRect>()->setRaycastTarget(false); },
       kInside, kInside, false, true},
      {"rect disabled", [](Scene& c) { c.ok->getComponent<UiRect>()->setEnabled(false); }, kInside, kInside, false,
       true},
      {"made not interactable while pressed", nullptr, kInside, kInside, false, false,
       [](Scene& c) { c.button->setInteractable(false); }},
      {"locked by its group while pressed", nullptr, kInside, kInside, false, false,
       [](Scene& c) { c.group->setInteractable(false); }},
      {"deactivated while pressed", nullptr, kInside, kInside, false, false,
       [](Scene& c) { c.ok->setActive(false); }},
  };
  for (const Case& c : cases) {
    // Each case runs on a fresh stage for each way, so no click or changed setting carries over.
    for (bool byTap : {false, true}) {
      Stage s;
      GameObject* panel = s.e.createObject("panel", s.hud);
      // The last two members are filled in below, because the button can be made only once its
      // panel exists.
      Scene scene{s, panel, panel->addComponent<CanvasGroup>(), nullptr, nullptr};
      scene.button = s.button("ok", kOkRect, panel);
      scene.ok = &scene.button->gameObject();
      if (c.setup) c.setup(scene);
      if (byTap) {
        // A tap has no moment between press and release, so the change is made ahead of it and
        // must make the tap fail.
        if (c.beforeRelease) c.beforeRelease(scene);
        // tap() reports whether the click was accepted, which has to agree with the number of
        // calls the probe saw.
        EXPECT_EQ(s.ui.tap(*scene.ok), c.tapClicks) << c.name;
        EXPECT_EQ(s.probe->calls.size(), c.tapClicks ? 1u : 0u) << c.name << " (tap)";
      } else {
        s.touchTap(c.press, c.release, [&] {
          if (c.beforeRelease) c.beforeRelease(scene);
        });
        EXPECT_EQ(s.probe->calls.size(), c.clicks ? 1u : 0u) << c.name << " (touch)";
      }
    }
  }
}

TEST(UiRouting, MouseClicksLikeATouch) {
  for (bool sameFrame : {false, true}) {
    Stage s;
    s.button("ok", kOkRect);
    s.in.setMousePosition(kInside);
    // A whole click of another button on the widget; had it counted, the list below would hold
    // "text ok" twice.
    s.in.mouseDown(1);  // only the left button clicks
    s.in.mouseUp(1);
    s.e.frame();
    s.in.mouseDown(0);
    // Without this frame, press and release arrive together in a single frame and must still make
    // one click.
    if (!sameFrame) s.e.frame();
    s.in.mouseUp(0);
    s.e.frame();
    EXPECT_EQ(s.probe->calls, std::vector<std::string>{"text ok"}) << "same frame " << sameFrame;
  }
}

TEST(UiRouting, TwoFingersOnTwoButtons) {
  Stage s;
  s.button("left", {0, 0, 100, 100});
  s.button("right", {200, 0, 100, 100});
  s.in.touchBegin(0, {50, 50});
  s.in.touchBegin(1, {250, 50});
  s.e.frame();
  // Finger 1 is lifted while finger 0 stays down, so each finger needs its own record of what it
  // pressed.
  s.in.touchEnd(1, {250, 50});
  s.e.frame();
  EXPECT_EQ(s.probe->calls, std::vector<std::string>{"text right"});
  // The release lies on the right button but this finger pressed the left one, so neither is
  // clicked.
  s.in.touchEnd(0, {250, 50});  // finger 0 slid over to the other button
  s.e.frame();
  EXPECT_EQ(s.probe->calls, std::vector<std::string>{"text right"});
}

TEST(UiRouting, TopmostControlWins) {
  // Buttons a and b overlap at kInside; b is later in scene order.
  struct Case {
    const char* name;
    // Changes the scene after both buttons exist; a null setup leaves the plain overlap.
    std::function<void(Stage&, Button* a, Button* b)> setup;
    std::vector<std::string> calls;
  };
  // The topmost raycast target takes the tap even if it cannot use it: a locked button or a bare
  // panel keeps the tap from what lies below. Only a target that is inactive or lets rays through
  // is passed over.
  const Case cases[] = {
      {"later in scene order", nullptr, {"text b"}},
      {"higher canvas sorting order",
       [](Stage& s, Button* a, Button*) {
         GameObject* top = s.e.createObject("top");
         top->addComponent<Canvas>()->setSortingOrder(5);
         // Moving a under a canvas of order 5 lifts it above b, although b comes later within the
         // hud.
         a->gameObject().setParent(top);
       },
       {"text a"}},
      {"the nearest canvas counts",
       [](Stage& s, Button* a, Button* b) {
         s.hud->getComponent<Canvas>()->setSortingOrder(10);
         GameObject* inner = s.e.createObject("inner", s.hud);
         // b now belongs to this canvas at -1. The hud's order of 10 still applies to a but does
         // not lift b through its inner canvas.
         inner->addComponent<Canvas>()->setSortingOrder(-1);
         b->gameObject().setParent(inner);
       },
       {"text a"}},
      {"top one inactive", [](Stage&, Button*, Button* b) { b->gameObject().setActive(false); }, {"text a"}},
      {"top one not a raycast target",
       [](Stage&, Button*, Button* b) { b->getComponent<UiRect>()->setRaycastTarget(false); },
       {"text a"}},
      {"top one under a group that lets rays through",
       [](Stage& s, Button*, Button* b) {
         GameObject* glass = s.e.createObject("glass", s.hud);
         glass->addComponent<CanvasGroup>()->setBlocksRaycasts(false);
         b->gameObject().setParent(glass);
       },
       {"text a"}},
      {"top one not interactable swallows the tap",
       [](Stage&, Button*, Button* b) { b->setInteractable(false); }, {}},
      {"a panel on top swallows the tap", [](Stage& s, Button*, Button*) { s.widget("panel", {0, 0, 1000, 1000}); },
       {}},
      {"a label on top reaches its button",
       [](Stage& s, Button*, Button* b) {
         // The label covers everything but has no click of its own; as a child of b it hands the
         // tap up to that button.
         s.widget("label", {0, 0, 1000, 1000}, &b->gameObject())->addComponent<Text>();
       },
       {"text b"}},
  };
  for (const Case& c : cases) {
    Stage s;
    Button* a = s.button("a", kOkRect);
    // Covers x 140 to 190 and y 110 to 160, inside the area of a, so kInside lies on both buttons.
    Button* b = s.button("b", {140, 110, 50, 50});
    if (c.setup) c.setup(s, a, b);
    s.touchTap(kInside, kInside);
    EXPECT_EQ(s.probe->calls, c.calls) << c.name;
  }
}

TEST(UiRouting, FailingBindingIsLoggedAndTheRestRun) {
  Stage s;
  Probe* gone = s.e.createObject("gone")->addComponent<Probe>();
  Button* b = s.button("ok", kOkRect);
  // The failing binding goes in front, so the good one runs only if the click carries on past a
  // failure.
  b->onClick().insert(b->onClick().begin(), bind(gone, "hit"));
  s.e.destroy(&gone->gameObject());
  // By the end of this frame the target is gone, but the button's list still holds the binding.
  s.e.frame();
  // A failed binding does not turn the click into a refused one: tap() still returns true, and the
  // log names the button by its path.
  EXPECT_TRUE(s.ui.tap(b->gameObject()));
  EXPECT_EQ(s.probe->calls, std::vector<std::string>{"text ok"});
  EXPECT_TRUE(s.e.log().contains("Button.onClick on 'hud/ok'"));
}

TEST(UiRouting, HandlerAddingListenersTakesEffectNextClick) {
  Stage s;
  Button* b = s.button("ok", kOkRect);
  Rewirer* r = s.e.createObject("rewirer")->addComponent<Rewirer>();
  r->button = b;
  r->probe = s.probe;
  // Replaces the binding made by button(), so the first click starts with exactly these two, the
  // growing one first.
  b->onClick() = {bind(r, "rewire"), bind(s.probe, "text", MethodArg::of(std::string("ok")))};
  EXPECT_TRUE(b->click());
  EXPECT_EQ(s.probe->calls, std::vector<std::string>{"text ok"});
  s.probe->calls.clear();
  EXPECT_TRUE(b->click());
  // rewire records nothing itself, which leaves one "text ok" and the eight "hit" added by the
  // first click. The eight added during this click would run only in the next.
  EXPECT_EQ(s.probe->calls.size(), 1u + 8u) << "the original two and the eight added";
}

TEST(UiRouting, ObserversSeeClicksAndTextChanges) {
  Stage s;
  std::vector<std::string> seen;
  // Called before the button's own bindings run: "clicked hud/ok" comes ahead of the text change
  // that the click causes.
  s.ui.onClicked = [&](GameObject& o) { seen.push_back("clicked " + o.path()); };
  s.ui.onTextChanged = [&](const std::string& path, const std::string& text) { seen.push_back(path + " = " + text); };
  Button* ok = s.button("ok", kOkRect);
  Text* score = s.widget("score", {0, 0, 10, 10})->addComponent<Text>();
  // The click sets the label through its registered setter, so the text observer fires from inside
  // the click.
  ok->onClick().push_back(bind(score, "setText", MethodArg::of(std::string("12"))));

  s.touchTap(kInside, kInside);
  score->setText("12");  // unchanged: no report
  ok->setInteractable(false);
  // A refused tap is not reported, so the list still holds only the two entries of the first
  // click.
  EXPECT_FALSE(s.ui.tap(ok->gameObject()));
  EXPECT_EQ(seen, (std::vector<std::string>{"clicked hud/ok", "hud/score = 12"}));
  EXPECT_EQ(score->text(), "12");
}

TEST(UiRouting, PointerEnterAndExit) {
  std::vector<std::string> events;
  g_pointer = &events;
  Stage s;
  // The bar spans x from 0 to 300, with play on its first hundred and quit on its last, leaving a
  // gap where only the bar is under the pointer.
  GameObject* bar = s.widget("bar", {0, 0, 300, 100});
  bar->addComponent<Hover>();
  s.widget("play", {0, 0, 100, 100}, bar)->addComponent<Hover>();
  s.widget("quit", {200, 0, 100, 100}, bar)->addComponent<Hover>();
  auto moveTo = [&](Vec2 p) {
    s.in.setMousePosition(p);
    s.e.frame();
    // Hands back what this move caused and empties the list, so each check sees only its own step.
    return std::exchange(events, {});
  };
  using V = std::vector<std::string>;
  EXPECT_EQ(moveTo({500, 500}), V{});
  // The pointer is over the child and its parent at once; the inner one is told first.
  EXPECT_EQ(moveTo({50, 50}), (V{"enter play", "enter bar"}));
  EXPECT_EQ(moveTo({60, 50}), V{});
  // Over the gap the bar is still under the pointer, so only the child is left. Going on to quit
  // likewise brings no second enter for the bar.
  EXPECT_EQ(moveTo({150, 50}), V{"exit play"});
  EXPECT_EQ(moveTo({250, 50}), V{"enter quit"});
  EXPECT_EQ(moveTo({500, 50}), (V{"exit quit", "exit bar"}));

  // The mouse still rests outside the bar, so these events come from the finger alone.
  s.in.touchBegin(0, {50, 50});
  s.e.frame();
  EXPECT_EQ(std::exchange(events, {}), (V{"enter play", "enter bar"}));
  s.in.touchEnd(0, {50, 50});
  s.e.frame();
  EXPECT_EQ(std::exchange(events, {}), (V{"exit play", "exit bar"})) << "a lifted finger leaves";
  // The list is local to this test, so the global must not keep pointing at it.
  g_pointer = nullptr;
}

// ---- toggles, sliders, scrollbars, input fields

TEST(UiToggle, ChangesNotifyFromCodeAndTapsTheQuietSetterNever) {
  Stage s;
  Toggle* t = s.widget("sound", kOkRect)->addComponent<Toggle>();
  // Marked dynamic, this binding is passed the new state and records "flag on" or "flag off"; the
  // next one gets 7 whatever the state.
  t->onValueChanged().push_back(bind(s.probe, "flag", {}, true));
  t->onValueChanged().push_back(bind(s.probe, "number", MethodArg::of(7.0)));  // a fixed argument stays fixed

  // Three real changes of state, ending at on, so the silence is not just a matter of nothing
  // having changed.
  t->setIsOnQuietly(true);
  t->setIsOnQuietly(false);
  t->setIsOnQuietly(true);
  EXPECT_TRUE(s.probe->calls.empty()) << "the engine's own setter never notifies";
  t->setIsOn(true);
  EXPECT_TRUE(s.probe->calls.empty()) << "the state it already has: no change, no call";

  t->setIsOn(false);
  EXPECT_FALSE(t->isOn());
  EXPECT_EQ(std::exchange(s.probe->calls, {}), (std::vector<std::string>{"flag off", "number"}))
      << "a change from code runs the change bindings";

  EXPECT_TRUE(s.ui.tap(t->gameObject()));
  EXPECT_TRUE(t->isOn());
  s.touchTap(kInside, kInside);
  EXPECT_FALSE(t->isOn());
  EXPECT_EQ(s.probe->calls, (std::vector<std::string>{"flag on", "number", "flag off", "number"}));
  // One entry for each of the three changes that notify: from code, by tap and by touch.
  EXPECT_EQ(s.probe->numbers, (std::vector<float>{7, 7, 7}));
}

TEST(UiToggle, TogglesWiredToSetEachOtherStopAfterOneRound) {
  Stage s;
  Toggle* a = s.widget("a", {0, 0, 10, 10})->addComponent<Toggle>();
  Toggle* b = s.widget("b", {20, 0, 10, 10})->addComponent<Toggle>();
  // Each toggle passes its new state to the other before it records its own name, so the order of
  // names shows how the calls nest.
  a->onValueChanged() = {bind(b, "setIsOn", {}, true), bind(s.probe, "text", MethodArg::of(std::string("a")))};
  b->onValueChanged() = {bind(a, "setIsOn", {}, true), bind(s.probe, "text", MethodArg::of(std::string("b")))};

  EXPECT_TRUE(s.ui.tap(a->gameObject()));
  EXPECT_TRUE(a->isOn());
  EXPECT_TRUE(b->isOn());
  // Tapping a turns it on and sets b, which notifies: its call to a changes nothing and ends
  // there, then "text b" is recorded, and only then does a go on to "text a".
  EXPECT_EQ(std::exchange(s.probe->calls, {}), (std::vector<std::string>{"text b", "text a"}))
      << "b followed a and notified; its call back into a found a already on";
  EXPECT_TRUE(s.ui.tap(b->gameObject()));
  EXPECT_FALSE(a->isOn());
  EXPECT_FALSE(b->isOn());
  EXPECT_EQ(s.probe->calls, (std::vector<std::string>{"text a", "text b"}));

  // Wired through the quiet setter, the follower does not notify at all.
  a->onValueChanged()[0] = bind(b, "setIsOnQuietly", {}, true);
  // After the second tap both are off, so the next one turns them on again. b follows through the
  // quiet setter, and "text b" must not appear.
  s.probe->calls.clear();
  EXPECT_TRUE(s.ui.tap(a->gameObject()));
  EXPECT_TRUE(b->isOn());
  EXPECT_EQ(s.probe->calls, (std::vector<std::string>{"text a"}));
}

TEST(UiSlider, ValueStaysInRange) {
  struct Case {
    float min, max, set, expected;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  // Values beyond a limit stop at it, and the infinities act the same way. Not a number gives the
  // minimum, since it compares with neither limit. With the limits reversed, as in 5 to 1, the
  // minimum wins.
  const Case cases[] = {
      {0, 1, 0.5f, 0.5f}, {0, 1, 2, 1},      {0, 1, -1, 0},     {10, 20, 5, 10},   {10, 20, 25, 20},
      {10, 20, 15, 15},   {-1, 1, 0, 0},     {-5, -2, 0, -2},   {0, 1, nan, 0},    {0, 1, inf, 1},
      {0, 1, -inf, 0},    {3, 3, 7, 3},      {5, 1, 3, 5},  // an empty range holds its min
  };
  Stage s;
  Slider* slider = s.widget("volume", kOkRect)->addComponent<Slider>();
  for (const Case& c : cases) {
    slider->setMinValue(c.min);
    slider->setMaxValue(c.max);
    // Set after both limits, so whatever the previous case left behind has no effect on the
    // result.
    slider->setValue(c.set);
    EXPECT_EQ(slider->value(), c.expected) << c.min << ".." << c.max << " set " << c.set;
  }
  slider->setMinValue(0);
  slider->setMaxValue(1);
  slider->setValue(0.8f);
  // Narrowing the range pulls 0.8 down to 0.5 and the old value is not remembered, so widening it
  // again does not bring it back.
  slider->setMaxValue(0.5f);
  EXPECT_EQ(slider->value(), 0.5f);
  slider->setMaxValue(1);
  EXPECT_EQ(slider->value(), 0.5f) << "a narrowed range moved the value for good";
  EXPECT_TRUE(s.probe->calls.empty()) << "setting from code never notifies";
}

TEST(UiSlider, DragNotifiesWithTheValue) {
  Stage s;
  Slider* slider = s.widget("volume", {100, 0, 200, 20})->addComponent<Slider>();
  slider->setMinValue(10);
  slider->setMaxValue(20);
  slider->onValueChanged().push_back(bind(s.probe, "number", {}, true));

  // The track runs from x 100 to 300, so 150 is 50 / 200 = 0.25 along, which gives 10 + 0.25 * 10
  // = 12.5.
  s.in.touchBegin(0, {150, 10});  // a quarter along
  s.e.frame();
  EXPECT_EQ(slider->value(), 12.5f);
  // Once pressed, the slider keeps the finger wherever it goes: x 400 lies past the end and gives
  // the maximum, and the height does not matter.
  s.in.touchMove(0, {400, 500});  // the drag goes on off the slider, clamped
  s.e.frame();
  s.in.touchMove(0, {450, 10});  // still the max: no news
  s.e.frame();
  // The release lies exactly at the right end, which is again 20, so the list holds two numbers
  // for the whole drag.
  s.in.touchEnd(0, {300, 10});
  s.e.frame();
  EXPECT_EQ(slider->value(), 20);
  EXPECT_EQ(s.probe->numbers, (std::vector<float>{12.5f, 20}));

  s.in.touchBegin(0, {150, 10});
  s.e.frame();
  EXPECT_EQ(slider->value(), 12.5f);
  slider->setInteractable(false);  // locked while held: the drag stops
  s.in.touchMove(0, {200, 10});
  s.e.frame();
  // Neither the move nor the release may change a locked slider, though both points lie on its
  // track.
  s.in.touchEnd(0, {250, 10});
  s.e.frame();
  EXPECT_EQ(slider->value(), 12.5f);
  slider->setInteractable(true);

  slider->setValue(11);
  EXPECT_TRUE(s.ui.drag(slider->gameObject(), 18));
  // Accepted, so it returns true, but the value is already 18 and nothing is notified. The 11 set
  // from code is missing from the list as well.
  EXPECT_TRUE(s.ui.drag(slider->gameObject(), 18));
  EXPECT_EQ(s.probe->numbers, (std::vector<float>{12.5f, 20, 12.5f, 18}));
  slider->setInteractable(false);
  EXPECT_FALSE(s.ui.drag(slider->gameObject(), 15));
  EXPECT_FALSE(s.ui.tap(slider->gameObject())) << "a slider is not clicked";
  EXPECT_EQ(slider->value(), 18);
}

TEST(UiSlider, ScrollbarKeepsZeroToOneAndDragsAlongItsAxis) {
  Stage s;
  // Tall and narrow: only the height of a touch matters once it is set to vertical.
  Scrollbar* bar = s.widget("list bar", {0, 100, 20, 400})->addComponent<Scrollbar>();
  bar->setVertical(true);
  bar->onValueChanged().push_back(bind(s.probe, "number", {}, true));
  for (float v : {-0.5f, 0.0f, 0.3f, 1.0f, 1.5f}) {
    bar->setValue(v);
    EXPECT_EQ(bar->value(), std::clamp(v, 0.0f, 1.0f)) << v;
  }
  // The bar runs from y 100 to 500, so 400 is 300 / 400 = 0.75 from the bottom. That touch is the
  // only change the probe hears of; the values set in the loop stay quiet.
  s.touchTap({10, 400}, {10, 400});
  EXPECT_EQ(bar->value(), 0.75f);
  EXPECT_EQ(s.probe->numbers, std::vector<float>{0.75f});
}

TEST(UiInputField, TypingEndsTheEditAndNotifies) {
  Stage s;
  InputField* name = s.widget("name", kOkRect)->addComponent<InputField>();
  name->onEndEdit().push_back(bind(s.probe, "text", {}, true));
  // Setting text from code is not the end of an edit, so the binding stays silent, but the text
  // remains as the start of what is typed next.
  name->setText("Jo");
  EXPECT_TRUE(s.probe->calls.empty());

  s.touchTap(kInside, kInside);
  EXPECT_TRUE(name->isFocused());
  // Appends to "Jo", ends the edit and gives up the focus in one call; the binding receives the
  // whole text and not just the typed part.
  EXPECT_TRUE(s.ui.type(name->gameObject(), "anna"));
  EXPECT_FALSE(name->isFocused());
  EXPECT_EQ(name->text(), "Joanna");
  EXPECT_EQ(s.probe->calls, std::vector<std::string>{"text Joanna"});

  name->setInteractable(false);
  // A locked field refuses the input and keeps its text.
  EXPECT_FALSE(s.ui.type(name->gameObject(), "!"));
  EXPECT_EQ(name->text(), "Joanna");
}

// ---- turned rectangles

TEST(UiRect, TurnedAboutItsCentreForDrawingAndTaps) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  Stage s;
  // A needle 20 wide and 100 tall about (200, 140): a quarter turn lays it flat.
  Button* b = s.button("needle", {190, 90, 20, 100});
  UiRect* r = b->getComponent<UiRect>();
  EXPECT_EQ(r->rotation(), 0) << "upright by default";
  const auto upright = r->corners();
  // Corner 0 is the bottom left and the others follow counter-clockwise: 1 ends the bottom side, 2
  // is the top right and 3 the top left.
  EXPECT_EQ(upright[0], Vec2(190, 90));
  EXPECT_EQ(upright[2], Vec2(210, 190));

  struct Case {
    float degrees;
    Vec2 bottomLeft;     // where the unturned bottom-left corner lands
    Vec2 hit, miss;      // a point inside only when turned, one inside only when upright
  };
  // From the centre (200, 140) the bottom-left corner is offset by (-10, -50). A quarter turn
  // counter-clockwise makes (x, y) into (-y, x), here (50, -10), so it lands on (250, 130). The
  // flat needle then covers x 150 to 250 and y 130 to 150.
  const Case cases[] = {
      {90, {250, 130}, {245, 140}, {200, 185}},     // counter-clockwise: bottom-left goes right
      {-90, {150, 150}, {155, 140}, {200, 95}},
      {180, {210, 190}, {200, 185}, {300, 300}},    // a half turn covers the same ground
      {450, {250, 130}, {245, 140}, {200, 185}},    // whole turns drop out
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.degrees);
    r->setRotation(c.degrees);
    // The angle reads back as it was set: 450 stays 450, although the corners are those of 90.
    EXPECT_EQ(r->rotation(), c.degrees);
    const auto q = r->corners();
    // Compared with a tolerance because sine and cosine leave small rounding errors.
    EXPECT_NEAR(q[0].x, c.bottomLeft.x, 1e-3f);
    EXPECT_NEAR(q[0].y, c.bottomLeft.y, 1e-3f);
    // The turned rectangle keeps its centre and its sides' lengths.
    EXPECT_NEAR(glm::length(q[1] - q[0]), 20, 1e-3f);
    EXPECT_NEAR(glm::length(q[3] - q[0]), 100, 1e-3f);
    EXPECT_NEAR((q[0].x + q[2].x) * 0.5f, 200, 1e-3f);
    EXPECT_NEAR((q[0].y + q[2].y) * 0.5f, 140, 1e-3f);
    EXPECT_TRUE(r->contains(c.hit));
    EXPECT_TRUE(r->contains({200, 140}));
    // After a half turn no point is inside only when upright, so there is nothing to check for a
    // miss.
    if (std::fmod(c.degrees, 180.0f) != 0) {
      EXPECT_FALSE(r->contains(c.miss));
    }
  }

  // A finger goes by the turned rectangle too.
  r->setRotation(90);
  s.touchTap({245, 140}, {245, 140});
  // This point lies on the upright needle but outside the turned one, so the list below holds a
  // single click, from the tap before.
  s.touchTap({200, 185}, {200, 185});
  EXPECT_EQ(s.probe->calls, std::vector<std::string>{"text needle"});

  // A single angle that is not finite would make all four corners useless, so it is replaced by 0.
  r->setRotation(nan);
  EXPECT_EQ(r->rotation(), 0) << "not a number reads as upright";
  r->setRotation(std::numeric_limits<float>::infinity());
  EXPECT_EQ(r->rotation(), 0);
}

// ---- image, canvas group

TEST(UiImage, FillAmountClamps) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    float set, expected;
  };
  Stage s;
  Image* gauge = s.widget("fuel", kOkRect)->addComponent<Image>();
  EXPECT_EQ(gauge->fillAmount(), 1) << "full by default";
  // The fill is kept from 0 to 1 by the same rule as a slider's value: infinities go to the nearer
  // end, and not a number reads as empty.
  for (Case c : {Case{0.25f, 0.25f}, Case{0, 0}, Case{1, 1}, Case{-0.5f, 0}, Case{1.5f, 1}, Case{nan, 0},
                 Case{inf, 1}, Case{-inf, 0}}) {
    gauge->setFillAmount(c.set);
    EXPECT_EQ(gauge->fillAmount(), c.expected) << c.set;
  }
}

TEST(UiImage, FillingInSmallStepsEndsExactlyFull) {
  Stage s;
  Image* gauge = s.widget("fuel", kOkRect)->addComponent<Image>();
  gauge->setFillAmount(0);
  // 0.01 has no exact float form, so a hundred steps only come close to 1. One more step passes it
  // and is clamped to exactly 1.
  for (int i = 0; i < 100; ++i) gauge->setFillAmount(gauge->fillAmount() + 0.01f);
  EXPECT_NEAR(gauge->fillAmount(), 1.0f, 1e-5f);
  gauge->setFillAmount(gauge->fillAmount() + 0.01f);
  EXPECT_EQ(gauge->fillAmount(), 1.0f);
  // Going down needs 101 steps for the same reason: a hundred can leave a tiny rest, and the last
  // one is clamped to exactly 0.
  for (int i = 0; i < 101; ++i) gauge->setFillAmount(gauge->fillAmount() - 0.01f);
  EXPECT_EQ(gauge->fillAmount(), 0.0f);
}

TEST(UiImage, CanvasGroupAlphaClamps) {
  Stage s;
  CanvasGroup* g = s.hud->addComponent<CanvasGroup>();
  // The two outer values show the clamping, the inner ones that a valid alpha comes back
  // unchanged.
  for (float a : {-1.0f, 0.0f, 0.4f, 1.0f, 3.0f}) {
    g->setAlpha(a);
    EXPECT_EQ(g->alpha(), std::clamp(a, 0.0f, 1.0f)) << a;
  }
}

// ---- scene files

namespace {
// Stands in for a scene's table of objects: an id is simply an index into the list.
struct Refs : RefResolver {
  std::vector<GameObject*> objects;
  GameObject* object(long long id) const override {
    // The sign is checked before the conversion to size_t, which would turn a negative id into a
    // huge index.
    if (id < 0 || id >= static_cast<long long>(objects.size())) throw FieldError("no object " + std::to_string(id));
    return objects[static_cast<size_t>(id)];
  }
};

// Assigns through the registered field, by name, as loaded data does, and not through the widget's
// setter.
void set(Component& c, const std::string& field, const Value& v, const RefResolver& refs) {
  const FieldInfo* f = c.typeInfo()->field(field);
  // Stops this helper before the null pointer is used. It returns only from here, so the calling
  // test goes on with its next line.
  ASSERT_NE(f, nullptr) << c.typeName() << "." << field;
  f->assign(c, v, refs);
}

Value nums(std::initializer_list<double> xs) {
  std::vector<Value> items;
  for (double x : xs) items.push_back(Value::number(x));
  return Value::array(std::move(items));
}

// The form a binding takes as data: the object's id, the registered name of the component on it,
// the method, and whether the event's value is passed.
Value binding(long long target, const char* component, const char* method, bool dynamic) {
  return Value::object({{"target", Value::number(static_cast<double>(target))},
                        {"component", Value::string(component)},
                        {"method", Value::string(method)},
                        {"dynamic", Value::boolean(dynamic)}});
}
}  // namespace

TEST(UiScene, FieldsLoadedFromAFileBehave) {
  Stage s;
  // Stage has already registered these types, so registering them again must be harmless.
  registerUiTypes(s.e.registry());  // again: nothing happens
  Refs refs;
  // Makes the probe's object id 0, the target named in the bindings below.
  refs.objects = {&s.probe->gameObject()};

  GameObject* o = s.e.createObject("mute", s.hud);
  UiRect* rect = o->addComponent<UiRect>();
  Toggle* toggle = o->addComponent<Toggle>();
  set(*rect, "rect", nums({10, 20, 30, 40}), refs);
  set(*rect, "rotation", Value::number(30), refs);
  EXPECT_EQ(rect->rotation(), 30);
  set(*rect, "rotation", Value::number(0), refs);
  set(*toggle, "isOn", Value::boolean(true), refs);
  set(*toggle, "onValueChanged", Value::array({binding(0, "UiProbe", "flag", true)}), refs);
  EXPECT_EQ(rect->rect(), Vec4(10, 20, 30, 40));
  // The rect covers x 10 to 40 and y 20 to 60 and is upright again, so the point hits. The toggle
  // was loaded as on, so the touch turns it off; loading that state added no call of its own.
  s.touchTap({15, 25}, {15, 25});
  EXPECT_EQ(s.probe->calls, std::vector<std::string>{"flag off"});

  Button* b = s.widget("ok", kOkRect)->addComponent<Button>();
  set(*b, "onClick", Value::array({binding(0, "UiProbe", "hit", false)}), refs);
  set(*b, "interactable", Value::boolean(false), refs);
  // The lock arrives as a field and has the same effect as the setter; lifting it makes the loaded
  // binding run.
  EXPECT_FALSE(s.ui.tap(b->gameObject()));
  set(*b, "interactable", Value::boolean(true), refs);
  EXPECT_TRUE(s.ui.tap(b->gameObject()));
  EXPECT_EQ(s.probe->calls, (std::vector<std::string>{"flag off", "hit"}));

  // Values out of range in a file read clamped.
  Image* img = o->addComponent<Image>();
  set(*img, "fillAmount", Value::number(1.5), refs);
  EXPECT_EQ(img->fillAmount(), 1);
  Slider* slider = s.widget("volume", kOkRect)->addComponent<Slider>();
  set(*slider, "value", Value::number(20), refs);
  set(*slider, "max", Value::number(10), refs);
  // The value was loaded before its maximum, and the limit still applies to it: 20 is brought down
  // to 10.
  EXPECT_EQ(slider->value(), 10);
  set(*slider, "min", Value::number(12), refs);
  // A minimum of 12 above the maximum of 10 leaves an empty range, which holds its minimum.
  EXPECT_EQ(slider->value(), 12);
}
