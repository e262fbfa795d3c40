// The pointer's enter and exit on widgets as scene bindings, and its enter,
// over and exit on 3D colliders seen through the main camera. Pointer
// positions are interface canvas units (1920 x 1080, fitted to the screen).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/Platform.h"
#include "engine/core/Engine.h"
#include "engine/input/Input.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderState.h"
#include "engine/core/Registry.h"
#include "engine/services/Settings.h"
#include "engine/render/ColliderPointer.h"
#include "engine/ui/PointerEvents.h"
#include "engine/ui/UiSystem.h"
#include "engine/ui/Widgets.h"

using namespace engine;

namespace {

// Points at the running fixture's log, through which Switch and Watcher note their calls, because
// the engine creates them and they cannot be handed the list. SetUp sets it and TearDown clears
// it; they write without a null check, so they may be called only in between. The tests move the
// pointer through Input, let a frame run, and compare the lines that take() returns.
std::vector<std::string>* g_log = nullptr;

// Throws for every id, so a field assigned with it must get its value without looking up an
// object.
struct NoRefs : RefResolver {
  GameObject* object(long long id) const override { throw FieldError("no object " + std::to_string(id)); }
};

// The target of the widget bindings. fail() throws so that a test can show the bindings around it
// still run.
struct Switch : Component {
  void set(bool on) { g_log->push_back(std::string("set ") + (on ? "on" : "off")); }
  void fail() { throw std::runtime_error("broken"); }
};

struct Watcher : ColliderPointerListener {
  void onMouseEnter() override { g_log->push_back("enter " + gameObject().name()); }
  void onMouseOver() override { g_log->push_back("over " + gameObject().name()); }
  void onMouseExit() override { g_log->push_back("exit " + gameObject().name()); }
};

// Finds the method by the name it was registered under, so the target's type must be in the
// registry with that method first.
MethodBinding bind(Component* target, const char* method, MethodArg arg = {}) {
  MethodBinding b;
  b.target = target;
  b.method = target->typeInfo()->method(method);
  b.arg = std::move(arg);
  return b;
}

class PointerEventsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_log = &log;
    // Registered before a test creates either component; the method names given here are the ones
    // bind() looks up.
    e.registry().add<Switch>("PointerSwitch").method("set", &Switch::set).method("fail", &Switch::fail);
    e.registry().add<Watcher>("PointerWatcher");
    Settings settings;
    installPlatform(e, settings);
    // Must follow installPlatform, which sets the screen's resolution itself. At 200 x 100 the
    // screen differs from the canvas in both size and shape, so pixels and canvas units cannot be
    // mixed up unnoticed.
    Screen::setResolution(200, 100, false);
    in = e.subsystem<Input>();
  }
  void TearDown() override { g_log = nullptr; }

  GameObject* widget(const std::string& name, Vec4 rect) {
    // The first widget creates the canvas and later ones share it.
    if (!canvas) {
      canvas = e.createObject("Canvas");
      canvas->addComponent<Canvas>();
    }
    GameObject* o = e.createObject(name, canvas);
    o->addComponent<UiRect>()->setRect(rect);
    return o;
  }
  // A main camera at -5 looking along +z, and a box at the origin.
  GameObject* boxInView(const std::string& name = "Box") {
    GameObject* c = e.createObject("MainCamera");
    c->setTag("MainCamera");
    c->transform().setPosition({0, 0, -5});
    c->addComponent<Camera>();
    GameObject* b = e.createObject(name);
    b->addComponent<BoxCollider>();
    return b;
  }
  // Empties the log as it returns it, so each check covers just the events since the previous
  // take().
  std::vector<std::string> take() {
    auto out = log;
    log.clear();
    return out;
  }

  Engine e;
  Input* in = nullptr;
  GameObject* canvas = nullptr;
  std::vector<std::string> log;
};

using Lines = std::vector<std::string>;

TEST_F(PointerEventsTest, AWidgetsBindingsRunWhenAFingerComesOnItAndWhenItLeaves) {
  Switch* sw = e.createObject("Painter")->addComponent<Switch>();
  GameObject* panel = widget("Panel", {0, 0, 100, 100});
  auto* events = panel->addComponent<PointerEvents>();
  events->onEnter.push_back(bind(sw, "set", MethodArg::of(false)));
  events->onEnter.push_back(bind(sw, "fail"));  // logged; the others still run
  events->onExit.push_back(bind(sw, "set", MethodArg::of(true)));

  in->touchBegin(0, {50, 50});
  e.frame();
  EXPECT_EQ(take(), (Lines{"set off"}));
  in->touchMove(0, {60, 50});
  e.frame();
  EXPECT_EQ(take(), Lines{}) << "moving on the widget is no new entry";
  // The panel spans x from 0 to 100, so 150 is outside it.
  in->touchMove(0, {150, 50});
  e.frame();
  EXPECT_EQ(take(), (Lines{"set on"})) << "off the widget";
  in->touchMove(0, {50, 50});
  e.frame();
  in->touchEnd(0, {50, 50});
  e.frame();
  // Nothing was taken since the finger came back, so this holds the entry from one frame and the
  // exit from the next.
  EXPECT_EQ(take(), (Lines{"set off", "set on"})) << "a lifted finger leaves";

  // A widget that goes away under the finger lets it go.
  in->touchBegin(0, {50, 50});
  e.frame();
  EXPECT_EQ(take(), (Lines{"set off"}));
  panel->setActive(false);
  // No frame has run since setActive(false): the exit is delivered within that call.
  EXPECT_EQ(take(), (Lines{"set on"}));
  in->touchEnd(0, {50, 50});
  e.frame();
  EXPECT_EQ(take(), Lines{}) << "it left once";
  panel->setActive(true);

  events->setEnabled(false);
  in->touchBegin(0, {50, 50});
  e.frame();
  EXPECT_EQ(take(), Lines{}) << "a disabled component calls nothing";
}

TEST_F(PointerEventsTest, TheMouseOverAColliderEntersStaysAndLeaves) {
  GameObject* box = boxInView();
  box->addComponent<Watcher>();
  in->setMousePosition({960, 540});  // the canvas's centre: on the box
  e.frame();
  EXPECT_EQ(take(), (Lines{"enter Box", "over Box"}));
  e.frame();
  EXPECT_EQ(take(), (Lines{"over Box"})) << "every frame it stays";
  in->setMousePosition({5, 5});
  e.frame();
  EXPECT_EQ(take(), (Lines{"exit Box"}));
  e.frame();
  EXPECT_EQ(take(), Lines{});

  // A finger counts as the pointer while it is down.
  in->touchBegin(0, {960, 540});
  e.frame();
  EXPECT_EQ(take(), (Lines{"enter Box", "over Box"}));
  in->touchEnd(0, {960, 540});
  e.frame();
  // The box is still pointed at in the frame that handles the lift, so the exit comes one frame
  // later. That frame's lines are thrown away here.
  take();
  e.frame();
  EXPECT_EQ(take(), (Lines{"exit Box"})) << "with the finger gone the mouse (in the corner) points";
}

TEST_F(PointerEventsTest, AWidgetOverTheColliderAndATriggerHideIt) {
  GameObject* box = boxInView();
  box->addComponent<Watcher>();
  in->setMousePosition({960, 540});
  e.frame();
  take();
  // Covers 950 to 970 by 530 to 550, with the pointer at (960, 540) inside. A bare rectangle
  // without PointerEvents is enough to block the collider.
  GameObject* panel = widget("Panel", {950, 530, 20, 20});
  e.frame();
  EXPECT_EQ(take(), (Lines{"exit Box"})) << "the widget takes the pointer";
  panel->setActive(false);
  e.frame();
  EXPECT_EQ(take(), (Lines{"enter Box", "over Box"}));
  box->getComponent<BoxCollider>()->setTrigger(true);
  e.frame();
  EXPECT_EQ(take(), (Lines{"exit Box"})) << "triggers are not pointed at";
}

TEST_F(PointerEventsTest, NothingIsCastWithoutAListenerAndADestroyedTargetIsLeftQuietly) {
  GameObject* box = boxInView();
  in->setMousePosition({960, 540});
  e.frame();
  auto* pointer = e.subsystem<ColliderPointer>();
  ASSERT_NE(pointer, nullptr);
  EXPECT_EQ(pointer->hovered(), nullptr) << "no listener, no cast";
  // Nothing but the listener is added; the mouse has not moved, so the listener alone makes the
  // box hovered.
  auto* w = box->addComponent<Watcher>();
  e.frame();
  EXPECT_EQ(pointer->hovered(), box);
  take();
  w->setEnabled(false);
  e.frame();
  // Not even an exit is sent to a listener that was disabled while hovered.
  EXPECT_EQ(take(), Lines{}) << "a disabled listener hears nothing";
  w->setEnabled(true);
  e.frame();
  take();
  // The box is hovered when destroyed, so the pointer has to let go of it rather than keep a stale
  // address or call its listener.
  e.destroy(box);
  e.frame();
  e.frame();
  EXPECT_EQ(pointer->hovered(), nullptr);
}

}  // namespace

namespace {

// A collider made from a drawn mesh reports the texture coordinate the
// picture has there, so a touch on what is seen finds its place in the texture.
TEST_F(PointerEventsTest, AColliderOfADrawnMeshReportsThatMeshsTextureCoordinates) {
  GameObject* o = e.createObject("Board");
  auto* mc = o->addComponent<MeshCollider>();
  ASSERT_TRUE(mc->setBuiltinMesh("Quad"));
  EXPECT_FALSE(mc->setBuiltinMesh("NoSuchMesh"));
  // The failed call leaves the earlier mesh in place.
  EXPECT_EQ(mc->builtinMesh(), "Quad");
  PhysicsWorld& world = *e.subsystem<PhysicsWorld>();
  // The quad spans -0.5 to 0.5 on both axes, so the coordinate is the position plus 0.5: (0.25,
  // -0.25) gives (0.75, 0.25). Points off the centre and off the diagonal would expose a flipped
  // or swapped axis.
  const struct {
    Vec2 at, uv;
  } cases[] = {{{0, 0}, {0.5f, 0.5f}}, {{0.25f, -0.25f}, {0.75f, 0.25f}}, {{-0.4f, 0.4f}, {0.1f, 0.9f}}};
  for (const auto& c : cases) {
    auto hit = world.raycast({c.at.x, c.at.y, -5}, {0, 0, 1});
    ASSERT_TRUE(hit) << c.at.x << ", " << c.at.y;
    EXPECT_NEAR(hit->textureCoord.x, c.uv.x, 1e-3f);
    EXPECT_NEAR(hit->textureCoord.y, c.uv.y, 1e-3f);
  }

  // From a scene value, taken when the collider is enabled.
  GameObject* p = e.createObject("FromScene");
  // Inactive while the field is assigned, so that the collider is first enabled with the mesh name
  // already there.
  p->setActive(false);
  auto* fromScene = p->addComponent<MeshCollider>();
  fromScene->typeInfo()->field("mesh")->assign(*fromScene, Value::string("Quad"), NoRefs{});
  // Ten units away from the board at the origin, so the ray at x = 10 can hit only this collider.
  p->transform().setPosition({10, 0, 0});
  p->setActive(true);
  EXPECT_FALSE(fromScene->vertices().empty());
  EXPECT_TRUE(world.raycast({10, 0, -5}, {0, 0, 1}));
}

}  // namespace
