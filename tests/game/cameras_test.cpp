// The gameplay cameras on small fixture scenes: the intro orbit and its timed
// sequence, the fly-by, the wall-avoiding follow cameras, the zoom and
// double-tap components, the hood-view drag switch, the sign-camera switches,
// the gaze timer and the showcase follower.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "engine/animation/Animator.h"
#include "engine/core/Engine.h"
#include "engine/input/Input.h"
#include "engine/physics/Physics.h"
#include "engine/prefs/Prefs.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderState.h"
#include "engine/render/Renderers.h"
#include "engine/services/Device.h"
#include "engine/vehicle/VehicleCamera.h"
#include "game/driving/CameraCollision.h"
#include "game/driving/CameraController.h"
#include "game/driving/Camerarotation.h"
#include "game/driving/Camerawall.h"
#include "game/driving/DrivingTypes.h"
#include "game/driving/OrbitCamera.h"
#include "game/driving/TargetFollower.h"
#include "game/driving/cameraview.h"
#include "game/driving/canvasactive.h"
#include "game/driving/canvasobject.h"
#include "game/driving/pinch.h"
#include "game/driving/zoom.h"
#include "game/parking/gamemangerparking.h"
#include "game/Statics.h"

using namespace engine;

namespace {

// Gives each test its own engine with input, a device and physics, so that only statics could
// carry over from one test to the next. Tests that walk a table of cases call TearDown and SetUp
// by hand, which gives each row the same fresh start.
class Cameras : public ::testing::Test {
 protected:
  void SetUp() override {
    game::resetStatics();
    e = std::make_unique<Engine>();
    game::registerDrivingTypes(e->registry());
    in = &static_cast<Input&>(e->addSubsystem(std::make_unique<Input>()));
    Device::install(*e);
    // Gravity is zero so that nothing a test places can fall while the frames run.
    PhysicsWorld::install(*e).setGravity(Vec3(0));
  }
  void TearDown() override {
    // The engine goes before the statics are reset. From here until the next SetUp, `in` and the
    // object pointers a test still holds are dangling.
    e.reset();
    game::resetStatics();
    // The flag is static and outlives the engine, so a test that left it true would change the
    // start of the next one.
    game::OrbitCamera::camerachangebool = false;
  }

  GameObject* object(const std::string& name, GameObject* parent = nullptr) { return e->createObject(name, parent); }
  Camera* mainCamera(const std::string& name = "Main") {
    GameObject* o = object(name);
    o->setTag("MainCamera");
    return o->addComponent<Camera>();
  }
  // The position is set in world space after the parent is given, so `at` means the same place
  // with and without a parent.
  BoxCollider* wall(const Vec3& at, const Vec3& size, GameObject* parent = nullptr) {
    GameObject* w = object("Wall", parent);
    w->transform().setPosition(at);
    auto* box = w->addComponent<BoxCollider>();
    box->setSize(size);
    return box;
  }
  Prefs& prefs() { return e->prefs(); }

  std::unique_ptr<Engine> e;
  // Not owned: it points to the input subsystem inside `e` and is assigned again by every SetUp.
  Input* in = nullptr;
};

// ---------------------------------------------------------------------------
// Intro orbit

struct IntroRig {
  // Plain pointers to objects the engine owns; they are valid only as long as that engine and its
  // scene.
  GameObject *pivot, *cam, *animObject;
  game::Camerarotation* intro;
  Animator* anim;
  Camera* camera;
};

// Builds the orbit camera as a child of the car, so that turning about the parent is turning about
// the car. The caller chooses whether walls are considered, since only the wall test wants them to
// move the camera.
IntroRig buildIntro(Engine& e, bool occlusion) {
  IntroRig r;
  r.pivot = e.createObject("Car");
  r.cam = e.createObject("IntroCamera", r.pivot);
  // Two up and six behind gives the height of 2 and the horizontal radius of 6 that the orbit test
  // measures later.
  r.cam->transform().setLocalPosition(Vec3(0, 2, -6));
  r.cam->setTag("MainCamera");
  r.camera = r.cam->addComponent<Camera>();
  r.animObject = e.createObject("IntroAnimation");
  r.anim = r.animObject->addComponent<Animator>();
  // The animation starts off twice, as a disabled component on an inactive object. The sequence
  // turns the two on at different times, and the tests can only tell these steps apart from this
  // start.
  r.anim->setEnabled(false);
  r.animObject->setActive(false);
  r.intro = r.cam->addComponent<game::Camerarotation>();
  r.intro->anim = r.anim;
  r.intro->useOcclusion = occlusion;
  return r;
}

TEST_F(Cameras, IntroSequenceRunsOnceInGameTime) {
  struct Case {
    int scene;
    int htd;
    bool prompt;
  };
  // Of the four rows only scene 8 with HTD at 0 expects the prompt. The second row changes the
  // stored value alone and the last two change the scene alone, so both conditions are needed.
  for (const Case c : {Case{8, 0, true}, Case{8, 2, false}, Case{2, 0, false}, Case{7, 0, false}}) {
    SCOPED_TRACE("scene " + std::to_string(c.scene) + ", HTD " + std::to_string(c.htd));
    TearDown();
    SetUp();
    IntroRig rig;
    GameObject* prompt = nullptr;
    // The builder runs inside loadSceneNow and fills `rig` and `prompt` by reference, so neither
    // may be used before the scene is loaded.
    e->registerScene({c.scene, "level", [&](Engine& en) {
                        rig = buildIntro(en, false);
                        auto* parking = en.createObject("Manager")->addComponent<game::gamemangerparking>();
                        parking->setEnabled(false);  // a stand-in holding the prompt
                        prompt = en.createObject("howtodrive");
                        prompt->setActive(false);
                        parking->howtodrive = prompt;
                      }});
    // Stored before the load, so the value is already there when the scene's components start.
    prefs().setInt("HTD", c.htd);
    e->loadSceneNow(c.scene);
    e->frame();
    EXPECT_TRUE(rig.animObject->activeSelf());
    EXPECT_FALSE(rig.anim->enabled());
    // The checks sit just either side of each deadline: 2.9 s and 3.1 s for the animation, then
    // 4.9 s and 5.1 s for the end of the sequence. The 0.1 s margin absorbs the extra first frame
    // and rounding.
    e->runSeconds(2.9);
    EXPECT_FALSE(rig.anim->enabled());
    e->runSeconds(0.2);
    EXPECT_TRUE(rig.anim->enabled()) << "the animation starts 3 s in";
    EXPECT_EQ(prefs().getInt("showbtn"), 0);
    e->runSeconds(1.8);
    EXPECT_TRUE(rig.cam->activeSelf());
    e->runSeconds(0.2);
    EXPECT_EQ(prefs().getInt("showbtn"), 1) << "the HUD may show 5 s in";
    EXPECT_FALSE(rig.animObject->activeSelf());
    EXPECT_FALSE(rig.cam->activeSelf());
    EXPECT_EQ(prompt->activeSelf(), c.prompt);
  }
}

TEST_F(Cameras, IntroSequenceHeldByPauseAndStartedWhenEnabled) {
  IntroRig rig = buildIntro(*e, false);
  rig.intro->setEnabled(false);
  e->runSeconds(2);
  EXPECT_FALSE(rig.animObject->activeSelf()) << "a disabled orbit does not start";
  rig.intro->setEnabled(true);
  e->frame();
  EXPECT_TRUE(rig.animObject->activeSelf());
  // With the time scale at 0 the ten seconds add no game time, so the 3 s step must not be
  // reached. After the scale returns to 1 the sequence still needs its whole 5 s, hence the 5.1 s
  // run.
  e->time().setTimeScale(0);
  e->runSeconds(10);
  EXPECT_FALSE(rig.anim->enabled());
  e->time().setTimeScale(1);
  e->runSeconds(5.1);
  EXPECT_EQ(prefs().getInt("showbtn"), 1);
}

TEST_F(Cameras, IntroOrbitEasesItsTurnAndFieldOfView) {
  IntroRig rig = buildIntro(*e, false);
  // Starts well below the 60 degrees it eases to, so that after a second it can be caught part of
  // the way, between 45 and 60.
  rig.camera->fieldOfView = 30;
  e->runFrames(61);  // the first frame starts it
  EXPECT_NEAR(rig.intro->x, 0.25f, 0.005f) << "about 0.25 degrees a frame after a second";
  EXPECT_GT(rig.camera->fieldOfView, 45);
  EXPECT_LT(rig.camera->fieldOfView, 60);
  // It turns about the car, keeping its distance and height.
  const Vec3 p = rig.cam->transform().position();
  EXPECT_NEAR(std::hypot(p.x, p.z), 6, 1e-3);
  EXPECT_NEAR(p.y, 2, 1e-4);
  // On a circle of radius 6, a sideways offset of 0.1 is about one degree, enough to show that the
  // camera has really turned and not just kept its distance.
  EXPECT_GT(std::abs(p.x), 0.1f);
  e->runSeconds(4);
  EXPECT_NEAR(rig.camera->fieldOfView, 60, 0.5);
}

TEST_F(Cameras, IntroCameraKeepsClearOfWalls) {
  struct Case {
    const char* name;
    bool trigger;
    bool onTheCar;
    bool moved;
  };
  for (const Case c : {Case{"a wall", false, false, true}, Case{"a trigger", true, false, false},
                       Case{"the car's own collider", false, true, false}}) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    IntroRig rig = buildIntro(*e, true);
    // The wall is centred at z = -3 and 0.2 thick, so its near face is at -2.9. Parenting it to
    // the pivot leaves it in the same place, and only its owner differs between the first and the
    // last case.
    BoxCollider* w = wall(Vec3(0, 1, -3), Vec3(10, 10, 0.2f), c.onTheCar ? rig.pivot : nullptr);
    w->setTrigger(c.trigger);
    e->frame();
    const Vec3 p = rig.cam->transform().position();
    if (c.moved) {
      // The line from the car to the camera meets the wall's face at z = -2.9.
      EXPECT_NEAR(p.z, -2.7f, 0.01f) << "0.2 off the wall along its normal";
      // The line climbs 2 over a depth of 6, so at a depth of 2.9 it is 2 * 2.9 / 6 = 2.9 / 3
      // high, about 0.97. The wall's normal is level, so backing off along it leaves the height
      // alone.
      EXPECT_NEAR(p.y, 2.9f / 3, 0.01f);
    } else {
      EXPECT_NEAR(p.z, -6, 0.01f);
    }
  }
}

// ---------------------------------------------------------------------------
// Fly-by

TEST_F(Cameras, FlyByMovesBetweenItsTargetsAndHandsOver) {
  GameObject* first = object("First");
  first->setTag("target");
  first->transform().setPosition(Vec3(10, 0, 0));
  GameObject* second = object("Second");
  second->setTag("target2");
  second->transform().setPosition(Vec3(0, 0, 10));
  // The fly-by starts at yaw 10 and this target is at 350: 20 degrees apart through 0, or 340 the
  // other way. A plain blend of the two numbers would take the long way.
  second->transform().setEulerAngles(Vec3(0, 350, 0));
  Camera* handover = object("CarCamera")->addComponent<Camera>();
  handover->setEnabled(false);
  Animator* anim = object("FlyAnim")->addComponent<Animator>();
  anim->setEnabled(false);
  GameObject* fly = object("FlyBy");
  fly->transform().setEulerAngles(Vec3(0, 10, 0));
  auto* c = fly->addComponent<game::CameraController>();
  c->cam = handover;
  c->anim = anim;
  c->transitionSpeed = 2;

  // The runs add up: 1 s, 5.1 s, 7.1 s, 10.1 s and 12.1 s. Changing one of them shifts all the
  // later checks against the fixed times of the sequence.
  e->runSeconds(1);
  EXPECT_EQ(c->currentView.get(), first);
  EXPECT_GT(fly->transform().position().x, 5) << "it eases toward the first target";
  e->runSeconds(4.1);
  EXPECT_EQ(c->currentView.get(), second);
  EXPECT_EQ(c->i, 2);
  e->runSeconds(2);
  // The yaw went from 10 down through 0 to 350: the short way.
  const float yaw = normalizeAngle(fly->transform().eulerAngles().y);
  // The short way only passes through 10 to 0 and 360 to 350, so any yaw between 10 and 345 means
  // it turned the long way round.
  EXPECT_TRUE(yaw > 345 || yaw < 10) << yaw;
  EXPECT_FALSE(anim->enabled());
  e->runSeconds(3);
  EXPECT_TRUE(anim->enabled()) << "10 s in";
  EXPECT_FALSE(handover->enabled());
  e->runSeconds(2);
  EXPECT_TRUE(handover->enabled()) << "12 s in";
  EXPECT_FALSE(fly->activeSelf());
}

// ---------------------------------------------------------------------------
// Follow cameras

TEST_F(Cameras, CollisionCameraMovesAroundObstacles) {
  struct Case {
    const char* name;
    float camera;  // z of the camera; the follow point is at 0 facing +z
    float spot;
    float wallAt;  // 0: no wall
    float expected;
  };
  // One 60 Hz frame at 5 units a second, about 0.083. The 0.02 tolerance of the check is well
  // below this, so staying put and moving one step cannot be confused.
  const float step = 5.0f / 60;
  const Case cases[] = {
      {"no hit: toward the spot", 3, 5, 0, 3 + step},
      {"hit in front of a near camera: stays", 3, 5, 2, 3},
      {"hit in front of a far camera: jumps before it", 12, 14, 5, 5 - 0.1f - 1},
      {"hit behind a near camera: toward the follow point", 2, 5, 4, 2 - step},
      {"hit behind a far camera: toward the obstacle", 11, 16, 14, 11 + step},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    GameObject* follow = object("Follow");
    GameObject* spot = object("Spot");
    spot->transform().setPosition(Vec3(0, 0, c.spot));
    GameObject* cam = object("Camera");
    cam->transform().setPosition(Vec3(0, 0, c.camera));
    // The wall is 0.2 thick, so its front face is 0.1 nearer than its centre. For the wall at 5
    // the ray hits at 4.9, and the jump ends one unit before that, at 3.9.
    if (c.wallAt != 0) wall(Vec3(0, 0, c.wallAt), Vec3(4, 4, 0.2f));
    auto* cc = cam->addComponent<game::CameraCollision>();
    cc->camFollow = follow;
    cc->camSpot = spot;
    // A frame of 16667 microseconds, a sixtieth of a second, to match `step`.
    e->frame(16667);
    EXPECT_NEAR(cam->transform().position().z, c.expected, 0.02f);
  }
}

TEST_F(Cameras, WallCameraDistanceFollowsTheVerticalAxis) {
  GameObject* target = object("Car");
  GameObject* cam = object("Camera");
  auto* w = cam->addComponent<game::Camerawall>();
  w->target = target;
  // The axis keeps its value until it is set again, so each of the next frames adds 1 to the
  // distance until the limit of 2 holds it.
  in->setAxis("Vertical", 1);
  e->frame();
  EXPECT_FLOAT_EQ(w->DistanceAway, 1);
  EXPECT_FLOAT_EQ(w->rotateAround, 315) << "the target's yaw - 45, wrapped";
  EXPECT_FLOAT_EQ(w->smooth, 4);
  e->frame();
  EXPECT_FLOAT_EQ(w->DistanceAway, 2);
  e->frame();
  EXPECT_FLOAT_EQ(w->DistanceAway, 2) << "held at maxDistance";
  // The vertical axis is released first so that the last frame shows the horizontal one alone: 180
  // degrees a second for a sixtieth of a second is 3 degrees, from 315 to 318.
  in->setAxis("Vertical", 0);
  in->setAxis("Horizontal", 1);
  e->frame();
  EXPECT_NEAR(w->rotateAround, 315 + 180.0f / 60, 0.01f);
}

// ---------------------------------------------------------------------------
// Zoom and double tap

TEST_F(Cameras, ZoomPinchAndWheel) {
  Camera* cam = mainCamera();
  auto* z = cam->gameObject().addComponent<game::zoom>();
  // Both limits are 10, so a field of view of exactly 10 may widen but not narrow, and anything
  // above it may narrow but not widen.
  z->ZoomInMin = 10;
  z->ZoomInMax = 10;
  // A pinch that would add 5 degrees stops at 80.
  cam->fieldOfView = 79;
  in->touchBegin(0, Vec2(100, 100));
  in->touchBegin(1, Vec2(200, 100));
  // The first frame with two fingers down must not zoom, as they have not moved yet.
  e->frame();
  EXPECT_FLOAT_EQ(cam->fieldOfView, 79);
  // The fingers close by half a pixel, from 100 to 99.5 apart, which widens the view. Spreading
  // them later shrinks the orthographic size.
  in->touchMove(1, Vec2(199.5f, 100));
  e->frame();
  EXPECT_FLOAT_EQ(cam->fieldOfView, 80);
  // Orthographic: the size never drops below 0.1.
  cam->orthographic = true;
  cam->orthographicSize = 1;
  in->touchMove(1, Vec2(300, 100));
  e->frame();
  EXPECT_FLOAT_EQ(cam->orthographicSize, 0.1f);
  // The fingers are lifted and a frame is run so that no pinch is left to mix with the wheel steps
  // below.
  in->touchEnd(0, Vec2(100, 100));
  in->touchEnd(1, Vec2(300, 100));
  e->frame();
  cam->orthographic = false;

  // The wheel: down widens while at most ZoomInMax, up narrows while above ZoomInMin.
  cam->fieldOfView = 10;
  // The size starts on its own limit of 20: one notch still adds 0.5, and at 20.5 the next one is
  // refused.
  cam->orthographicSize = 20;
  in->scroll(-1);
  e->frame();
  EXPECT_FLOAT_EQ(cam->fieldOfView, 12);
  EXPECT_FLOAT_EQ(cam->orthographicSize, 20.5f);
  in->scroll(-1);
  e->frame();
  EXPECT_FLOAT_EQ(cam->fieldOfView, 12) << "12 is above ZoomInMax";
  EXPECT_FLOAT_EQ(cam->orthographicSize, 20.5f) << "above 20";
  in->scroll(1);
  e->frame();
  EXPECT_FLOAT_EQ(cam->fieldOfView, 10);
  in->scroll(1);
  e->frame();
  EXPECT_FLOAT_EQ(cam->fieldOfView, 10) << "not above ZoomInMin";

  in->pressKey("B");
  e->frame();
  EXPECT_FALSE(cam->orthographic) << "on release, not on press";
  in->releaseKey("B");
  e->frame();
  EXPECT_TRUE(cam->orthographic);
}

TEST_F(Cameras, DoubleTapBringsTheViewUpToForty) {
  GameObject* o = object("Camera");
  Camera* cam = o->addComponent<Camera>();
  auto* p = o->addComponent<game::pinch>();
  cam->fieldOfView = 36;
  // The tap is counted in the frame where the finger goes down. The lift is only queued when this
  // returns, so a frame must run before the next tap to let it through.
  auto tap = [&] {
    in->touchBegin(0, Vec2(50, 50));
    e->frame();
    in->touchEnd(0, Vec2(50, 50));
  };
  tap();
  EXPECT_EQ(p->tapCount, 1);
  EXPECT_FLOAT_EQ(cam->fieldOfView, 36);
  e->frame();
  tap();
  EXPECT_EQ(p->tapCount, 2);
  // The second tap starts the rise in the same frame, 2 degrees a frame: 36, 38, then 40 on the
  // next frame.
  EXPECT_FLOAT_EQ(cam->fieldOfView, 38);
  e->frame();
  EXPECT_FLOAT_EQ(cam->fieldOfView, 40);
  e->runFrames(10);
  EXPECT_FLOAT_EQ(cam->fieldOfView, 40) << "inside the band the two steps cancel";
  e->runSeconds(5);
  EXPECT_EQ(p->tapCount, 0) << "reset 5 s after the second tap";

  // Above 60 nothing changes.
  cam->fieldOfView = 70;
  // Set directly, as if two taps had just been counted, so that only the field of view decides the
  // result.
  p->tapCount = 2;
  e->frame();
  EXPECT_FLOAT_EQ(cam->fieldOfView, 70);
}

// ---------------------------------------------------------------------------
// Switches

TEST_F(Cameras, DragIsOffInTheHoodView) {
  GameObject* o = object("OrbitCamera");
  auto* drag = o->addComponent<VehicleCameraDrag>();
  o->addComponent<game::canvasactive>();
  game::OrbitCamera::camerachangebool = true;
  e->frame();
  EXPECT_FALSE(drag->enabled());
  game::OrbitCamera::camerachangebool = false;
  e->frame();
  EXPECT_TRUE(drag->enabled());
}

TEST_F(Cameras, SignCameraSwitches) {
  Camera* main = mainCamera();
  GameObject* sign = object("SignCamera");
  Camera* signCam = sign->addComponent<Camera>();
  GameObject* street = object("OneWay");
  street->setActive(false);
  auto* c = object("Switch")->addComponent<game::canvasobject>();
  c->onewaystreet = street;
  c->camera = sign;
  // `carcam` was left unset, and this frame is where the switch fills it in. displayoff below
  // relies on it to turn the main camera back on.
  e->frame();
  EXPECT_EQ(c->carcam.get(), main) << "unset, it takes the main camera";
  c->display();
  EXPECT_TRUE(street->activeSelf());
  // Turned off by hand so that displayoff has something to restore.
  main->setEnabled(false);
  c->displayoff();
  EXPECT_TRUE(main->enabled());
  EXPECT_EQ(signCam->depth, -1);
  EXPECT_FALSE(sign->activeSelf());
}

TEST_F(Cameras, GazeTimerNeedsTheTargetStrictlyInView) {
  // A square screen and an orthographic size of 5 make the view 10 units wide, so a target at x =
  // 5 falls on the viewport's edge: (5 + 5) / 10 = 1.
  Screen::setResolution(1000, 1000, true);
  GameObject* head = object("Head");
  Camera* cam = head->addComponent<Camera>();
  cam->orthographic = true;
  cam->orthographicSize = 5;
  GameObject* targets = object("Targets");
  MeshRenderer* renderers[2];
  for (int i = 0; i < 2; ++i) {
    GameObject* t = object("Target" + std::to_string(i), targets);
    t->transform().setPosition(Vec3(0, 0, 10));
    renderers[i] = t->addComponent<MeshRenderer>();
    renderers[i]->setEnabled(false);
  }
  auto* g = object("Gaze")->addComponent<game::cameraview>();
  g->targetPoint = targets;
  g->playerhead = cam;
  e->log().setDebugEnabled(true);  // its lines are debug lines

  e->runSeconds(1.9);
  EXPECT_FALSE(renderers[0]->enabled());
  e->runSeconds(0.2);
  EXPECT_TRUE(renderers[0]->enabled()) << "2 s in view";
  EXPECT_TRUE(renderers[1]->enabled());
  EXPECT_TRUE(e->log().contains("jojoj"));
  EXPECT_EQ(g->j, 1) << "the last child is the target";

  GameObject* last = targets->child(1);
  last->transform().setPosition(Vec3(5, 0, 10));
  // An assertion, because the check that follows only tests the strict limit if the projection
  // gives 1 without any rounding error.
  ASSERT_EQ(cam->worldToViewportPoint(last->transform().position()).x, 1.0f);
  e->frame();
  EXPECT_FALSE(renderers[0]->enabled()) << "x exactly 1 is out of view";
  EXPECT_EQ(g->gazeTime, 0);
  // Only the last child counts: the first in view changes nothing.
  e->runSeconds(3);
  EXPECT_FALSE(renderers[0]->enabled());
}

TEST_F(Cameras, ShowcaseFollowerPicksItsCar) {
  GameObject* camry = object("Camry");
  camry->transform().setPosition(Vec3(3, 0, 0));
  GameObject* rig = object("Rig");
  auto* f = rig->addComponent<game::TargetFollower>();
  // The numbers run from 1 to 5 in a ring, so next goes from 5 to 1 and prev goes back from 1 to
  // 5.
  f->carnum = 5;
  f->next();
  EXPECT_EQ(f->carnum, 1);
  f->prev();
  EXPECT_EQ(f->carnum, 5);
  f->carnum = 3;
  f->setTarget();
  EXPECT_EQ(f->target.get(), camry);
  // Number 2 is within the ring but its car is not in this scene, while 9 below is outside the
  // ring. Both must leave the target as it was.
  f->carnum = 2;
  f->setTarget();
  EXPECT_EQ(f->target.get(), camry) << "no such car: the target stays";
  f->carnum = 9;
  f->setTarget();
  EXPECT_EQ(f->target.get(), camry);
  e->runSeconds(3);
  EXPECT_NEAR(rig->transform().position().x, 3, 0.01f);

  auto* seeker = object("Seeker")->addComponent<game::TargetFollower>();
  seeker->findOwnTarget = true;
  // With nothing tagged yet the search finds nothing. It has to be tried again on later frames, or
  // the crossing created next would never be picked up.
  e->frame();
  EXPECT_FALSE(seeker->target);
  GameObject* crossing = object("Crossing");
  crossing->setTag("Peoplecross");
  e->frame();
  EXPECT_EQ(seeker->target.get(), crossing);
}

}  // namespace
