// The parking guide's pieces on small scenes built in code: guide links and
// spots, the arrow, the arrow stepper, the sensor view, the reverse hint and
// the barrier gates.
#include <gtest/gtest.h>

#include "engine/animation/Animator.h"
#include "engine/ui/Widgets.h"
#include "engine/vehicle/VehicleController.h"
#include "game/driving/lastwaypoint.h"
#include "game/parking/ArrowDirection.h"
#include "game/parking/ParkingGuide.h"
#include "tests/game/GameWorld.h"

using namespace engine;
using game::waypointparking;

namespace {

// The tests move objects by hand and then run frames, so that the trigger colliders notice who has
// entered or left. The list of markers fills up in carWithMarkers() and is indexed from 0, so
// markers[3] carries the tag parkingp4.
class Guide : public GameWorld {
 protected:
  // The position is set after the parent and is given in world space, which is why the car's
  // markers pass the car's position plus their corner offset.
  GameObject* box(const std::string& name, const std::string& tag, Vec3 at, Vec3 size, bool trigger,
                  GameObject* parent = nullptr) {
    GameObject* o = e->createObject(name, parent);
    o->setTag(tag);
    o->transform().setPosition(at);
    auto* c = o->addComponent<BoxCollider>();
    c->setSize(size);
    c->setTrigger(trigger);
    return o;
  }
  // A car body with its four spot markers at its corners.
  GameObject* carWithMarkers(Vec3 at) {
    GameObject* car = e->createObject("Car");
    car->setTag("Player");
    car->transform().setPosition(at);
    // A kinematic body stays where the test puts it, so the car moves only through setPosition().
    car->addComponent<Rigidbody>()->setKinematic(true);
    const Vec3 corners[] = {{-1, 0, 2}, {1, 0, 2}, {-1, 0, -2}, {1, 0, -2}};
    // The markers are children of the car and travel with it. Index 0 gets the name Marker1 and
    // the tag parkingp1; 1 and 2 are the front pair at z +2, 3 and 4 the rear pair at z -2.
    for (int i = 0; i < 4; ++i) {
      GameObject* m = box("Marker" + std::to_string(i + 1), "parkingp" + std::to_string(i + 1), at + corners[i],
                          Vec3(0.2f), true, car);
      markers.push_back(m);
    }
    return car;
  }
  // Each frame gets the same explicit step. Call it after moving something: contacts and the
  // reactions to them appear only once frames have run.
  void steps(int n) {
    for (int i = 0; i < n; ++i) e->frame(20000);
  }
  std::vector<GameObject*> markers;
};

TEST_F(Guide, AnIntermediateSpotNeedsAllFourCorners) {
  GameObject* next = e->createObject("Next");
  next->setActive(false);
  GameObject* hidden = e->createObject("Disable");
  // Centred on z 20 with size 3 by 5, the spot covers x -1.5 to 1.5 and z 17.5 to 22.5. A car at
  // its centre has its markers at x -1 and 1 and z 18 and 22, so all four fit inside.
  GameObject* spot = box("Spot", "waypoint", Vec3(0, 0, 20), Vec3(3, 2, 5), true);
  spot->addComponent<game::checkparking1>();
  auto* wp = spot->addComponent<game::waypointparking>();
  wp->waypointobject = next;
  wp->totalpoints = 2;
  wp->numberofobject = true;
  wp->disable = hidden;
  // The spot is destroyed when it is completed. The handle can still be asked about it afterwards,
  // which the raw pointer can't.
  const Handle<GameObject> spotHandle(spot);
  GameObject* car = carWithMarkers(Vec3(0, 0, 0));
  steps(2);
  EXPECT_EQ(game::shared::ArrowDirection::totalwaypoint, 2);
  // Three corners in: the fourth marker is moved away first.
  markers[3]->transform().setPosition(Vec3(50, 0, 0));
  car->transform().setPosition(Vec3(0, 0, 20));
  // Moving the car by 20 carried its child marker along to z 20, so the marker is put back at its
  // place outside the spot.
  markers[3]->transform().setPosition(Vec3(50, 0, 0));
  steps(3);
  EXPECT_TRUE(waypointparking::parkingp1 && waypointparking::parkingp2 && waypointparking::parkingp3);
  EXPECT_FALSE(waypointparking::parkingp4);
  EXPECT_FALSE(next->activeSelf());
  // This is the fourth corner of the parked car: x 0 + 1 and z 20 - 2.
  markers[3]->transform().setPosition(Vec3(1, 0, 18));
  steps(2);
  EXPECT_TRUE(next->activeSelf());
  EXPECT_FALSE(hidden->activeSelf());
  EXPECT_TRUE(spotHandle.missing());
  // The corner flags are static and shared between spots. They have to be cleared on completion,
  // or the next spot would start with corners already counted.
  EXPECT_FALSE(waypointparking::parkingp1);
}

TEST_F(Guide, AMarkerLeavingClearsOnlyItsOwnFlag) {
  GameObject* spot = box("Spot", "waypoint", Vec3(0, 0, 20), Vec3(3, 2, 5), true);
  spot->addComponent<game::checkparking1>();
  carWithMarkers(Vec3(0, 0, 20));
  // Keeping marker 4 outside means the spot is never full, so the flag that drops later can only
  // be the work of marker 2 leaving.
  markers[3]->transform().setPosition(Vec3(50, 0, 0));
  steps(2);
  // An assert, because the later check for false would prove nothing if the flag had never been
  // set.
  ASSERT_TRUE(waypointparking::parkingp2);
  markers[1]->transform().setPosition(Vec3(50, 0, 0));
  steps(2);
  EXPECT_FALSE(waypointparking::parkingp2);
  EXPECT_TRUE(waypointparking::parkingp1 && waypointparking::parkingp3);
}

TEST_F(Guide, ADriveThroughLinkShowsTheNextAndGoes) {
  GameObject* next = e->createObject("Next");
  next->setActive(false);
  GameObject* link = box("Link", "waypoint", Vec3(0, 0, 20), Vec3(4, 2, 1), true);
  auto* w = link->addComponent<game::waypoint>();
  w->waypointobject = next;
  w->totalpoints = 3;
  const Handle<GameObject> linkHandle(link);
  GameObject* car = carWithMarkers(Vec3(0));
  // carWithMarkers() gives the car itself no collider, so a body is added here to drive through
  // the link.
  car->addComponent<BoxCollider>()->setSize(Vec3(2, 1, 4));
  // One frame runs with the car still outside, so that the move to z 20 counts as an entry.
  steps(1);
  car->transform().setPosition(Vec3(0, 0, 20));
  steps(2);
  EXPECT_TRUE(next->activeSelf());
  // The next link appears at once, while this one lingers and is gone only after the further 0.25
  // s.
  EXPECT_FALSE(linkHandle.missing());
  EXPECT_EQ(game::shared::ArrowDirection::totalwaypoint, 3);
  e->runSeconds(0.25);
  EXPECT_TRUE(linkHandle.missing());
}

TEST_F(Guide, TheArrowHidesInLessonsAndPointsAtTheGuideInClassicParking) {
  for (int sceneIndex : {2, 7}) {
    TearDown();
    SetUp();
    GameObject* arrow = nullptr;
    GameObject* target = nullptr;
    // The builder captures by reference to hand the two objects back to the test. It runs during
    // loadSceneNow() below, while those locals are still alive.
    e->registerScene({sceneIndex, "s", [&](Engine& en) {
                        target = en.createObject("Guide");
                        target->setTag("waypoint");
                        target->transform().setPosition(Vec3(10, 0, 0));
                        arrow = en.createObject("Arrow");
                        // Such a high damping lets the arrow finish its turn within the single
                        // frame the test runs.
                        arrow->addComponent<game::ArrowDirection>()->damping = 1000;
                      }});
    e->loadSceneNow(sceneIndex);
    e->frame();
    if (sceneIndex == 2) {
      EXPECT_FALSE(arrow->activeSelf());
    } else {
      EXPECT_TRUE(arrow->activeSelf());
      EXPECT_EQ(arrow->getComponent<game::ArrowDirection>()->target.get(), target);
      // The guide sits at x 10 and the arrow at the origin, so pointing at it means a forward x of
      // 1.
      EXPECT_NEAR(arrow->transform().forward().x, 1, 1e-3) << "it turned toward the guide";
      // Four shared flags, one for each corner of the final bay; with all of them set the arrow
      // has nothing left to point at.
      game::shared::lastwaypoint::p1 = game::shared::lastwaypoint::p2 = game::shared::lastwaypoint::p3 =
          game::shared::lastwaypoint::p4 = true;
      e->frame();
      EXPECT_FALSE(arrow->activeSelf()) << "in the final bay";
    }
  }
}

TEST_F(Guide, TheStepperWalksToTheLastAndShowsTheGreenBay) {
  GameObject* green = e->createObject("Green");
  green->setActive(false);
  for (int i = 0; i < 3; ++i) e->createObject("G" + std::to_string(i))->setTag("waypoint");
  auto* stepper = e->createObject("Stepper")->addComponent<game::OnOffArrows>();
  stepper->GreenParking = green;
  e->frame();
  std::vector<int> seen;
  // With three guides the last index is 2. The presses give 1, 2, 2, 2: further presses stay on
  // the last one and do not wrap or run past the end.
  for (int press = 0; press < 4; ++press) {
    stepper->onoff();
    seen.push_back(stepper->index());
    if (press == 0) {
      EXPECT_FALSE(green->activeSelf());
    }
  }
  EXPECT_EQ(seen, (std::vector<int>{1, 2, 2, 2}));
  EXPECT_TRUE(green->activeSelf());
}

TEST_F(Guide, TheSensorViewShowsNearObstaclesAndGoesAfterTheBay) {
  GameObject* car = e->createObject("Car");
  car->addComponent<Rigidbody>()->setKinematic(true);
  car->addComponent<VehicleController>();
  GameObject* sensor = box("Sensor", "Untagged", Vec3(0), Vec3(4, 2, 8), true, car);
  auto* check = sensor->addComponent<game::obstaclecheck>();
  GameObject* cam = e->createObject("SensorCam");
  cam->setActive(false);
  GameObject* image = e->createObject("SensorImage");
  // Starting from alpha 0 shows that the sensor view raises the alpha as well as activating the
  // image.
  image->addComponent<CanvasGroup>()->setAlpha(0);
  image->setActive(false);
  check->cam = cam;
  check->rawimage = image;
  // The cone covers z 29.5 to 30.5. The sensor reaches 4 ahead of the car, so it ends at z 4 with
  // the car at the origin and at z 31 with the car at 27, which overlaps the cone.
  box("Cone", "obstacle", Vec3(0, 0, 30), Vec3(1), false);
  steps(2);
  EXPECT_TRUE(e->subsystem<PhysicsWorld>()->getIgnoreLayerCollision(12, 13));
  car->transform().setPosition(Vec3(0, 0, 27));
  steps(2);
  EXPECT_TRUE(cam->activeSelf());
  EXPECT_TRUE(image->activeSelf());
  EXPECT_EQ(image->getComponent<CanvasGroup>()->alpha(), 1);
  car->transform().setPosition(Vec3(0));
  steps(2);
  EXPECT_FALSE(cam->activeSelf());
  const Handle<GameObject> sensorHandle(sensor);
  game::shared::lastwaypoint::p1 = game::shared::lastwaypoint::p2 = game::shared::lastwaypoint::p3 =
      game::shared::lastwaypoint::p4 = true;
  // The two waits bracket the delay: the sensor is still there after 1.9 s and gone after 2.1 s.
  e->runSeconds(1.9);
  EXPECT_FALSE(sensorHandle.missing());
  e->runSeconds(0.2);
  EXPECT_TRUE(sensorHandle.missing());
}

// The hint belongs to a reverse parking zone and depends on the car's yaw as it enters: hidden
// between 230 and 300 degrees, shown outside that range.
TEST_F(Guide, TheReverseHintShowsOutsideTheWindow) {
  struct Case {
    float yaw;
    bool hint;
  };
  // Both bounds are strict; a yaw read back from the car's rotation is only
  // near the one set, so the bounds are probed just outside.
  for (const Case c : {Case{231, false}, Case{299, false}, Case{229.99f, true}, Case{300.01f, true}, Case{90, true}}) {
    TearDown();
    SetUp();
    GameObject* hint = e->createObject("Hint");
    hint->setActive(false);
    GameObject* zone = box("Zone", "Untagged", Vec3(0, 0, 20), Vec3(4, 2, 4), true);
    auto* m = zone->addComponent<game::missionComp>();
    m->reverseParking = true;
    m->reverseIns = hint;
    GameObject* car = carWithMarkers(Vec3(0));
    car->addComponent<BoxCollider>()->setSize(Vec3(1));
    // The yaw is set while the car is still outside, so it is already in place when the zone sees
    // the car enter.
    car->transform().setEulerAngles(Vec3(0, c.yaw, 0));
    steps(1);
    car->transform().setPosition(Vec3(0, 0, 20));
    steps(2);
    EXPECT_EQ(hint->activeSelf(), c.hint) << c.yaw;
  }
}

TEST_F(Guide, TheCyclingGateOpensAndClosesEveryFourSeconds) {
  GameObject* bar = e->createObject("Bar");
  auto* anim = bar->addComponent<Animator>();
  // Disabled to begin with, so the test can tell the gate's timer, which only changes the integer,
  // from the cube, which enables the animator.
  anim->setEnabled(false);
  GameObject* gate = box("Gate", "Untagged", Vec3(0, 0, 50), Vec3(4, 2, 2), true);
  gate->addComponent<game::gatecontroller1>()->gatebar = bar;
  e->frame();
  EXPECT_EQ(anim->getInteger("gateclose"), 0);
  EXPECT_FALSE(anim->enabled()) << "only a gate cube enables it";
  // The checks fall at about 3.9, 4.1 and 8.1 s: still 0 just before the first four seconds are
  // up, 1 just after, and 0 again after the second four.
  e->runSeconds(3.9);
  EXPECT_EQ(anim->getInteger("gateclose"), 0);
  e->runSeconds(0.2);
  EXPECT_EQ(anim->getInteger("gateclose"), 1);
  e->runSeconds(4.0);
  EXPECT_EQ(anim->getInteger("gateclose"), 0);
  GameObject* cube = box("Cube", "gatecube", Vec3(0), Vec3(1), false);
  cube->addComponent<Rigidbody>()->setKinematic(true);
  // The gate covers z 49 to 51, so the cube now sits in its middle when the next steps run.
  cube->transform().setPosition(Vec3(0, 0, 50));
  steps(2);
  EXPECT_TRUE(anim->enabled());
}

}  // namespace
