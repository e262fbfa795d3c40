// The lesson guide on a small scene: the player's car with the trigger
// dispatcher drives into guide triggers; the guide holds it, shows the sign
// panel or a demo camera and lets it go.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/Engine.h"
#include "engine/physics/Physics.h"
#include "engine/prefs/Prefs.h"
#include "engine/render/Camera.h"
#include "engine/services/Localization.h"
#include "engine/traffic/Traffic.h"
#include "engine/ui/Widgets.h"
#include "engine/vehicle/Vehicle.h"
#include "game/driving/Followtrafficrules.h"
#include "game/driving/TutorialScript.h"
#include "game/shared/LevelState.h"
#include "tests/game/GameWorld.h"

using namespace engine;
using namespace game;

namespace {

// Frames are advanced by the engine's own fixed-step length, so the timings below depend on
// simulated time and not on the speed of the machine.
constexpr Micros kStep = Time::kFixedStep;

// Builds the scene by hand around a car that tests place by position. `trigger` lays a volume on
// the z axis, `driveInto` puts the car inside it, and the guide's answer is read back from the
// panel, the pedals, the brake and the drag. SetUp runs anew for each test, so the lesson number
// and the side it stores are defaults that a test may overwrite afterwards.
class GuideWorld : public GameWorld {
 protected:
  void SetUp() override {
    GameWorld::SetUp();
    e->prefs().setInt("pakistani_style", 1);
    shared::Levelselection::levelnum = 3;
    car = e->createObject("Car00");
    car->setTag("Player");
    // The start is clear of the triggers, which tests put at z = 0 and z = 20. The car reaches 2
    // units either way, so its front is at -48, while a trigger at 0 begins at -1.
    car->transform().setPosition(Vec3(0, 0, -50));
    body = car->addComponent<Rigidbody>();
    // A kinematic body is not moved by gravity or forces, so the car stays exactly where a test
    // puts it.
    body->setKinematic(true);
    car->addComponent<BoxCollider>()->setSize(Vec3(2, 1, 4));
    controller = car->addComponent<VehicleController>();
    controller->playerControlled = false;
    car->addComponent<Followtrafficrules>();

    GameObject* g = e->createObject("Guide");
    guide = g->addComponent<TutorialScript>();
    guide->playervehicels = {car};
    panel = e->createObject("Panel");
    // Starts hidden, so finding it active later proves that the guide opened it.
    panel->setActive(false);
    // The order of creation matters: the text must be child 0 and the image child 1, since
    // panelText and panelSign fetch them by index.
    GameObject* text = e->createObject("Text", panel);
    text->addComponent<Text>();
    guide->controlstext = text->addComponent<LocalizedText>();
    e->createObject("Image", panel)->addComponent<Image>();
    guide->indicatorpanel = panel;
    // Each sprite name carries its own index, so an expected "sign23" states which element of the
    // list was used.
    for (int i = 0; i < 28; ++i) guide->signs.push_back("sign" + std::to_string(i));
    guide->controlscanvas = e->createObject("Controls");
    guide->gasinput = e->createObject("Gas")->addComponent<VehicleOnScreenControl>();
    guide->gasinput2 = e->createObject("Gas2")->addComponent<VehicleOnScreenControl>();
    guide->left_mirror = hidden("LeftMirror");
    guide->hand = hidden("Hand");
    GameObject* carCamera = e->createObject("CarCamera");
    carCamera->addComponent<Camera>();
    guide->carcamera = carCamera;
    for (int i = 0; i < 6; ++i) guide->camera.push_back(hidden("Demo" + std::to_string(i)));
    // Two frames pass before the test body acts, so the components have already been through their
    // first updates.
    steps(2);
  }
  GameObject* hidden(const std::string& name) {
    GameObject* o = e->createObject(name);
    o->setActive(false);
    return o;
  }
  // Makes a box 6 wide, 3 high and 2 deep centred on the road at z, so it spans z - 1 to z + 1.
  // Name and tag are separate arguments because the guide answers to either: one test uses the
  // name "dontpass" with the tag "Untagged".
  GameObject* trigger(const std::string& name, const std::string& tag, float z) {
    GameObject* o = e->createObject(name);
    o->setTag(tag);
    o->transform().setPosition(Vec3(0, 0, z));
    auto* b = o->addComponent<BoxCollider>();
    b->setSize(Vec3(6, 3, 2));
    b->setTrigger(true);
    return o;
  }
  void steps(int n = 1) {
    for (int i = 0; i < n; ++i) e->frame(kStep);
  }
  void run(double s) { e->runSeconds(s, kStep); }
  // Sets the car down at z in one jump instead of driving there. The frames that follow let
  // physics find the overlap and the dispatcher pass it on.
  void driveInto(float z) {
    car->transform().setPosition(Vec3(0, 0, z));
    steps(2);
  }
  std::string panelText() const { return panel->child(0)->getComponent<Text>()->text(); }
  std::string panelSign() const { return panel->child(1)->getComponent<Image>()->sprite(); }
  // The full held state: stop flag, drag 1, full brake, hidden controls and both pedals released.
  // One condition missing makes it false, which is why the pedestrian demo, which leaves the
  // pedals alone, is checked field by field.
  bool held() const {
    return guide->stopbool && body->drag() == 1 && controller->brakeInput == 1 && !guide->controlscanvas->activeSelf() &&
           !guide->gasinput->pressed && !guide->gasinput2->pressed;
  }

  GameObject* car = nullptr;
  Rigidbody* body = nullptr;
  VehicleController* controller = nullptr;
  TutorialScript* guide = nullptr;
  GameObject* panel = nullptr;
};

TEST_F(GuideWorld, APanelOpensWhileTheCarIsHeldAndClosesWithOneSecondOfThrottle) {
  // A value other than 0 and other than the 1 of the held state, so the later check can tell a
  // restored drag from a reset one.
  body->setDrag(0.2f);
  // A handle and not a raw pointer, because the trigger is expected to be destroyed and a handle
  // can still be asked whether its object is gone.
  Handle<GameObject> t = trigger("T", "Stoptrigger", 0);
  driveInto(0);
  EXPECT_TRUE(t.missing()) << "a trigger acts once";
  EXPECT_TRUE(panel->activeSelf());
  EXPECT_EQ(panelText(), "This is Stop Sign when you See this sign on road Must Stop");
  EXPECT_EQ(guide->controlstext->key(), panelText());
  EXPECT_EQ(panelSign(), "sign2");
  run(1);
  EXPECT_TRUE(held());
  run(3);  // 4 s after it opened, it closes by itself
  EXPECT_FALSE(panel->activeSelf());
  EXPECT_FALSE(guide->stopbool);
  EXPECT_EQ(controller->brakeInput, 0);
  EXPECT_FLOAT_EQ(body->drag(), 0.2f) << "the car's own drag comes back";
  EXPECT_TRUE(guide->controlscanvas->activeSelf());
  EXPECT_TRUE(guide->gasinput->pressed && guide->gasinput2->pressed);
  // The close presses both pedals for one second. It came 4 s after opening, so by now, a little
  // over 5 s after opening, they must be released again.
  run(1.1);
  EXPECT_FALSE(guide->gasinput->pressed || guide->gasinput2->pressed);
  EXPECT_FLOAT_EQ(body->drag(), 0.2f);
}

TEST_F(GuideWorld, PanelSentencesFollowTheTableTheSideAndTheLesson) {
  struct Case {
    const char* tag;
    int lesson;
    bool leftHand;
    const char* text;  // shown; the key is the same but for the trailing blank
    const char* sign;
  };
  const Case cases[] = {
      {"trafficlight", 3, true, "Traffic Lights Must Stop at red light and good to go on Green light ", "sign3"},
      {"Givewaytrigger", 1, true,
       "A yield or give way sign indicates that driver must stop if necessary or slow down the speed to give path to "
       "other Vehicle",
       "sign1"},
      {"Givewaytrigger", 4, false, "Giveway to vehical which are coming from right or already in the intersection",
       "sign1"},
      {"Givewaytrigger", 7, true, "as it was", "sign1"},
      {"u_turnTrigger", 3, true, "U Turn a head Take U turn in right Direction", "sign8"},
      {"u_turnTrigger", 3, false, "U Turn a head Take U turn in left Direction", "sign9"},
      {"noparking", 3, true, "parking  is not allowed here move foraward to park the car", "sign23"},
      {"left_turn_anytime", 3, false, "take right turn any time to park car", "sign12"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.tag) + " lesson " + std::to_string(c.lesson));
    // The world is rebuilt by hand for each row, so text, sign or held state from one row cannot
    // satisfy the next. The last world is left to the test framework's own TearDown.
    TearDown();
    SetUp();
    // Must follow SetUp, which stores lesson 3 and left-hand traffic.
    shared::Levelselection::levelnum = c.lesson;
    e->prefs().setInt("pakistani_style", c.leftHand ? 1 : 0);
    e->prefs().setInt("american_style", c.leftHand ? 0 : 1);
    // A marker for the lesson 7 row: that lesson has no sentence for the give-way tag, so the
    // marker must survive while the sign still changes to sign1.
    panel->child(0)->getComponent<Text>()->setText("as it was");
    guide->displaypanel1(c.tag);
    EXPECT_EQ(panelText(), c.text);
    EXPECT_EQ(panelSign(), c.sign);
    if (std::string(c.tag) == "trafficlight") {
      EXPECT_EQ(guide->controlstext->key(), "Traffic Lights Must Stop at red light and good to go on Green light");
    }
    EXPECT_TRUE(panel->activeSelf());
  }
}

TEST_F(GuideWorld, NoOvertakingSlowsTheGameUntilTheCloseControlAndTheNamedZoneGoesASecondLater) {
  Handle<GameObject> t = trigger("dontpass", "dontpass", 0);
  driveInto(0);
  EXPECT_FLOAT_EQ(e->time().timeScale(), 0.05f);
  EXPECT_TRUE(t.missing()) << "the tagged row removes it at once";
  // Back to normal speed by hand, or the one-second wait below would take twenty times as long.
  e->time().setTimeScale(1);
  // Without the tag, the name alone has to match. This path removes the object about a second
  // later, so it is still there after two frames and gone after a further 1.1 s.
  Handle<GameObject> named = trigger("dontpass", "Untagged", 20);
  driveInto(20);
  EXPECT_FALSE(named.missing());
  run(1.1);
  EXPECT_TRUE(named.missing());
  guide->displaypanel1("pass");
  // Slowed by hand, so that the 1 read after the close can only come from displaypanel1off.
  e->time().setTimeScale(0.05f);
  run(0.5);
  EXPECT_TRUE(panel->activeSelf()) << "no self-close";
  guide->displaypanel1off();
  EXPECT_FLOAT_EQ(e->time().timeScale(), 1);
}

TEST_F(GuideWorld, ASecondPanelKeepsItsOwnTime) {
  // The first panel would close at 4 s. The second opens at 2 s and the check comes at 5 s, after
  // the first one's time has run out.
  guide->displaypanel1("roundabout");  // closes by itself after 4 s
  run(2);
  guide->displaypanel1("crossing");  // stays until its control
  run(3);
  EXPECT_TRUE(panel->activeSelf()) << "the first panel's close does not close the second";
  EXPECT_TRUE(held());
  guide->displaypanel1off();
  EXPECT_FALSE(guide->stopbool);
}

TEST_F(GuideWorld, DemoCamerasShowTheSituationUntilTheSceneEndsThem) {
  trigger("T", "onewaystreet", 0);
  driveInto(0);
  EXPECT_TRUE(guide->camera[0]->activeSelf());
  EXPECT_FALSE(guide->carcamera->getComponent<Camera>()->enabled());
  EXPECT_TRUE(held());
  guide->enableplayercamera();
  guide->displaypanel1off();
  EXPECT_TRUE(guide->carcamera->getComponent<Camera>()->enabled());
  // No frame has run since the close above, so the pedals it pressed are still down, and the check
  // below sees that this demo does not release them.
  guide->displayonwaypedestiran("pedestiran");
  EXPECT_TRUE(guide->camera[4]->activeSelf());
  EXPECT_TRUE(guide->stopbool);
  EXPECT_TRUE(guide->gasinput->pressed) << "the pedestrian demo leaves the pedals";
}

TEST_F(GuideWorld, OnLessonTwentyFiveEveryCloseStartsTheBusOfTheSide) {
  shared::Levelselection::levelnum = 25;
  GameObject* busL = e->createObject("BusL");
  GameObject* busR = e->createObject("BusR");
  for (GameObject* b : {busL, busR}) {
    // Both buses start with controller and mover disabled, so an enabled one was started by the
    // guide. Index 0 belongs to left-hand traffic, which SetUp stored, so the other bus must stay
    // as it is.
    b->addComponent<TrafficCarController>()->setEnabled(false);
    b->addComponent<TrafficCarMover>()->setEnabled(false);
  }
  guide->buses = {busL, busR};
  guide->displaypanel1("roundabout");
  guide->displaypanel1off();
  EXPECT_TRUE(busL->getComponent<TrafficCarController>()->enabled());
  EXPECT_TRUE(busL->getComponent<TrafficCarMover>()->enabled());
  EXPECT_FALSE(busR->getComponent<TrafficCarController>()->enabled());
}

TEST_F(GuideWorld, TheLookAroundTurnsOneWayRestsAndTurnsBackOnce) {
  // The value stays at 0.4 for as long as no toggle is on. Counted from the toggle, it is 0.4 at 1
  // s, 0 at 2.1 s, -0.4 at 4.1 s and 0.4 again at 8.1 s, when the view is over.
  guide->displaypanelauto("autoarbit");
  run(3);
  EXPECT_TRUE(guide->cameraview) << "pending while no auto-view toggle is on";
  EXPECT_FLOAT_EQ(guide->datavalue, 0.4f);
  GameObject* t = e->createObject("Toggle");
  guide->togglebtn = t->addComponent<Toggle>();
  guide->togglebtn->setIsOnQuietly(true);
  run(1);
  EXPECT_FLOAT_EQ(guide->datavalue, 0.4f);
  run(1.1);
  EXPECT_FLOAT_EQ(guide->datavalue, 0);
  run(2);
  EXPECT_FLOAT_EQ(guide->datavalue, -0.4f);
  run(4);
  EXPECT_FLOAT_EQ(guide->datavalue, 0.4f);
  EXPECT_FALSE(guide->cameraview);
}

}  // namespace
