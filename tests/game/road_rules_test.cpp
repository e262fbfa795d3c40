// The rules of the road world on small scenes built here: speed-limit and
// overtaking zones, the scripted crossings, walkers and cyclists at the
// crossing light, the game's hold on traffic cars, traffic groups, lamps and
// buses, and the sign preview. The player's car is a kinematic box tagged
// "Player" moved by hand; scores are "TotalScore".
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/animation/Animator.h"
#include "engine/core/Engine.h"
#include "engine/physics/Physics.h"
#include "engine/prefs/Prefs.h"
#include "engine/services/Device.h"
#include "engine/traffic/Traffic.h"
#include "engine/ui/Widgets.h"
#include "game/driving/DashboardDisplay.h"
#include "game/driving/gamemanger.h"
#include "game/rules/Crossings.h"
#include "game/rules/TrafficRules.h"
#include "game/rules/Walkers.h"
#include "game/rules/camerarender.h"
#include "game/rules/speed_limit_check.h"
#include "game/shared/LevelState.h"
#include "tests/game/GameWorld.h"

using namespace engine;
using namespace game;

namespace {

// Frames advance by exactly one fixed step, so counts of steps and spans of seconds can be mixed
// freely in the tests.
constexpr Micros kStep = Time::kFixedStep;

// Base scene for the road tests. The player's car waits at z = -100, clear of the zones the tests
// build near the origin, and a test makes something happen by jumping it into a zone. Tests that
// loop over cases call TearDown and SetUp themselves to get a new world for each case.
class RoadWorld : public GameWorld {
 protected:
  void SetUp() override {
    GameWorld::SetUp();
    player = e->createObject("PlayerCar");
    player->setTag("Player");
    player->transform().setPosition(Vec3(0, 0, -100));
    playerBody = player->addComponent<Rigidbody>();
    // Kinematic, so the car stays exactly where a test puts it and neither gravity nor contacts
    // move it.
    playerBody->setKinematic(true);
    player->addComponent<BoxCollider>()->setSize(Vec3(2, 1, 4));
  }

  void steps(int n = 1) {
    for (int i = 0; i < n; ++i) e->frame(kStep);
  }
  void run(double seconds) { e->runSeconds(seconds, kStep); }
  void putPlayer(float z) {
    player->transform().setPosition(Vec3(0, 0, z));
    // Gives the physics time to notice the new overlap and the rule under test time to answer
    // before the caller reads the score.
    steps(2);
  }
  int score() { return e->prefs().getInt("TotalScore", 0); }

  GameObject* zone(const std::string& name, const Vec3& at, const Vec3& size = Vec3(8, 4, 8)) {
    GameObject* o = e->createObject(name);
    o->transform().setPosition(at);
    auto* b = o->addComponent<BoxCollider>();
    b->setSize(size);
    // A trigger reports overlaps without pushing, so cars and walkers can stand inside it.
    b->setTrigger(true);
    return o;
  }
  GameObject* popup(const std::string& name) {
    GameObject* o = e->createObject(name);
    // Starts hidden, so finding it active later proves that the rule showed it.
    o->setActive(false);
    return o;
  }

  // Both belong to the current engine and are replaced by each SetUp. A copy kept from before a
  // TearDown must not be used.
  GameObject* player = nullptr;
  Rigidbody* playerBody = nullptr;
};

// ---------------------------------------------------------------------------
// Speed limits and overtaking

TEST_F(RoadWorld, SpeedLimitZonesChargeAboveNineOverAndPayInTheirBand) {
  struct Case {
    const char* zone;
    float speed;
    int points;
  };
  // Nine over is still free: at a limit of 40, 49 costs nothing and 49.1 costs 30. The paying band
  // has its own lower end for each limit: at 50, 35 earns nothing and 36 pays, while at 70 it is
  // 50 against 51. The object's name picks the limit and must match exactly, so the last two rows
  // do nothing even at 90.
  const Case cases[] = {
      {"Speedlimit40", 49.1f, -30}, {"Speedlimit40", 49, 0},   {"Speedlimit40", 45, 0},
      {"Speedlimit40", 40, 0},      {"Speedlimit40", 30, 0},   {"Speedlimit40", 35, 30},
      {"Speedlimit50", 59.5f, -30}, {"Speedlimit50", 36, 30},  {"Speedlimit50", 35, 0},
      {"Speedlimit60", 70, -30},    {"Speedlimit60", 41, 30},  {"Speedlimit60", 65, 0},
      {"Speedlimit70", 80, -30},    {"Speedlimit70", 51, 30},  {"Speedlimit70", 50, 0},
      {"Speedlimit80", 90, -30},    {"Speedlimit80", 36, 30},  {"Speedlimit80", 85, 0},
      {"Speedlimit100", 110, -30},  {"Speedlimit100", 81, 30}, {"Speedlimit100", 60, 0},
      {"Speedlimit45", 90, 0},      {"speedlimit40", 90, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.zone) + " at " + std::to_string(c.speed));
    // A new world for each row, because a zone gives each verdict once and the score would
    // otherwise carry over.
    TearDown();
    SetUp();
    GameObject* z = zone(c.zone, Vec3(0, 0, 0), Vec3(8, 4, 40));
    auto* limit = z->addComponent<speed_limit_check>();
    limit->overspeed = popup("Over");
    limit->inlimit_speed = popup("InBand");
    // Set before the car enters, so the zone never reads another speed first.
    DashboardDisplay::Instance().speed = c.speed;
    putPlayer(0);
    run(2);  // many steps inside: each verdict once
    EXPECT_EQ(score(), c.points);
    EXPECT_EQ(limit->overspeed->activeSelf(), c.points < 0);
    EXPECT_EQ(limit->inlimit_speed->activeSelf(), c.points > 0);
  }
}

TEST_F(RoadWorld, SpeedLimitZoneGivesEachVerdictOnceInItsLife) {
  GameObject* z = zone("Speedlimit40", Vec3(0, 0, 0), Vec3(8, 4, 40));
  auto* limit = z->addComponent<speed_limit_check>();
  putPlayer(0);
  for (float v : {60.0f, 35.0f, 60.0f, 35.0f}) {
    DashboardDisplay::Instance().speed = v;
    run(0.5);
  }
  EXPECT_EQ(score(), 0);  // -30 once, +30 once
  // The score alone would not settle it, since -30 + 30 - 30 + 30 is 0 as well. A false flag means
  // that verdict is spent.
  EXPECT_FALSE(limit->once);
  EXPECT_FALSE(limit->onceminus);
  putPlayer(-100);
  putPlayer(0);  // leaving re-arms nothing
  run(0.5);
  EXPECT_EQ(score(), 0);
  // The speed is still 35 and the car is still inside, so the payment comes without a new entry
  // and lifts the score from 0 to 30.
  limit->boolvalue();  // a scene event re-arms the payment
  run(0.1);
  EXPECT_EQ(score(), 30);
}

TEST_F(RoadWorld, OvertakingZonesJudgeEveryPassByTheirOwnVerdict) {
  struct Case {
    bool dontpass, pass;
    int perPass;
  };
  // One zone type serves both signs, and its flags choose the verdict. Unlike the speed-limit
  // zones it judges again on each entry, so three passes give -30, -60, -90 or 30, 60, 90.
  for (const Case c : {Case{true, false, -30}, Case{false, true, 30}}) {
    SCOPED_TRACE(c.dontpass ? "no overtaking" : "overtaking allowed");
    TearDown();
    SetUp();
    auto* z = zone("Overtaking", Vec3(0, 0, 0))->addComponent<dont_cross>();
    z->dontpass = c.dontpass;
    z->pass = c.pass;
    z->dontpass_negative = popup("Minus");
    z->pass_postive = popup("Plus");
    for (int pass = 1; pass <= 3; ++pass) {
      putPlayer(0);
      // Staying inside for half a second must not add a second verdict to the same pass.
      run(0.5);
      EXPECT_EQ(score(), c.perPass * pass) << "pass " << pass;
      // The car has to leave, or the next putPlayer(0) would not count as a new entry.
      putPlayer(-100);
    }
    EXPECT_EQ(z->dontpass_negative->activeSelf(), c.dontpass);
    EXPECT_EQ(z->pass_postive->activeSelf(), c.pass);
  }
}

// ---------------------------------------------------------------------------
// Crossings

class CrossingWorld : public RoadWorld {
 protected:
  // Adds a crossing at z = 20 with a score line before it at z = 10, so the car can be judged at
  // the line without touching the crossing. The light stands at x = 20 and the walkers wait at x =
  // -30, both outside the crossing.
  void SetUp() override {
    RoadWorld::SetUp();
    lightObject = e->createObject("CrossingLight");
    lightObject->setTag("PeopleSemaphore");
    lightObject->transform().setPosition(Vec3(20, 0, 20));
    light = lightObject->addComponent<PedestrianLight>();

    crossing = zone("Crossing", Vec3(0, 0, 20), Vec3(12, 4, 4))->addComponent<check_crossing>();
    crossing->pedpointsplus = popup("CrossingPlus");
    line = zone("ScoreLine", Vec3(0, 0, 10), Vec3(8, 4, 1))->addComponent<ped_points>();
    line->pedpointsplus = popup("LinePlus");
    line->pedpointMins = popup("LineMinus");

    // A walker group: child 0 the walker (with a body part), 1 a prop, 2 its not-allowed marker.
    group = e->createObject("Group");
    group->setTag("check_cross");
    group->transform().setPosition(Vec3(-30, 0, 20));
    group->addComponent<Rigidbody>()->setKinematic(true);
    group->addComponent<SphereCollider>()->setRadius(0.2f);
    walker = e->createObject("Walker", group);
    // The walker has its own body and collider, so it can leave the crossing while its group stays
    // there.
    walker->addComponent<Rigidbody>()->setKinematic(true);
    walker->addComponent<SphereCollider>()->setRadius(0.3f);
    e->createObject("Body", walker);
    e->createObject("Prop", group);
    marker = e->createObject("NotAllowed", group);
    marker->setActive(false);
    // Lets the new components start before a test moves anything.
    steps(2);
  }
  void moveGroup(float x) {
    // The walker is a child, so it is carried along and enters the crossing with the group.
    group->transform().setPosition(Vec3(x, 0, 20));
    steps(2);
  }
  void moveWalker(float x) {
    // This is a world position, so the walker moves alone and the group stays where it is.
    walker->transform().setPosition(Vec3(x, 0, 20));
    steps(2);
  }

  GameObject* lightObject = nullptr;
  PedestrianLight* light = nullptr;
  check_crossing* crossing = nullptr;
  ped_points* line = nullptr;
  GameObject* group = nullptr;
  GameObject* walker = nullptr;
  GameObject* marker = nullptr;
};

// The score runs 50 for waiting at an empty crossing, 0 after driving on while people cross, then
// 50 again when the walker steps off. The walker's tag changes with it, from cross_people on the
// crossing to crossed once off it, and its body part follows.
TEST_F(CrossingWorld, WalkersOnTheCrossingDecideTheScoreLineAndTheFirstOneOffPays) {
  putPlayer(10);  // an empty crossing: waiting pays
  EXPECT_EQ(score(), 50);
  putPlayer(-100);

  moveGroup(0);  // the group arrives
  EXPECT_TRUE(check_crossing::inped);
  EXPECT_EQ(walker->tag(), "cross_people");
  EXPECT_EQ(walker->child(0)->tag(), "cross_people");
  EXPECT_TRUE(marker->activeSelf());
  putPlayer(10);  // driving on while they cross costs
  EXPECT_EQ(score(), 0);
  EXPECT_TRUE(line->pedpointMins->activeSelf());
  putPlayer(-100);

  moveWalker(-30);  // the walker leaves the crossing zone (its world place is far off)
  EXPECT_FALSE(walker->activeSelf());
  EXPECT_EQ(walker->tag(), "crossed");
  EXPECT_EQ(walker->child(0)->tag(), "crossed");
  EXPECT_FALSE(check_crossing::inped);
  EXPECT_EQ(score(), 50) << "the crossing pays for the first walker off it";
  // With the two steps moveWalker already took, about 0.32 s have passed: beyond the marker's 0.3
  // s but short of the walker's 0.5 s.
  run(0.28);
  EXPECT_FALSE(marker->activeSelf()) << "the marker goes 0.3 s after";
  EXPECT_FALSE(walker->activeSelf());
  run(0.3);
  EXPECT_TRUE(walker->activeSelf()) << "the walker shows again 0.5 s after";

  // Another group off the crossing pays no more.
  walker->setTag("cross_people");
  // Leaving marked the walker as crossed, so it was given its crossing tag back. It now enters and
  // leaves once more, a full second pass.
  moveWalker(-29);
  moveWalker(0);
  moveWalker(-30);
  EXPECT_EQ(score(), 50);
}

TEST_F(CrossingWorld, AChargeBeforeTheWalkersArriveCancelsTheFarSidePaymentUntilItsReset) {
  auto* point = zone("OneShot", Vec3(0, 0, 5), Vec3(8, 4, 1))->addComponent<pedestiran_point>();
  point->stopcross = true;
  GameObject* farObject = zone("FarSide", Vec3(0, 0, 0), Vec3(1, 4, 1));
  // Hangs under the light's object, keeping its world place, because an arrival here switches that
  // light back to the cars.
  farObject->setParent(lightObject, true);
  farObject->transform().setPosition(Vec3(40, 0, 20));
  auto* farSide = farObject->addComponent<people_crossed_point>();
  GameObject* arriving = e->createObject("Arriving");
  arriving->setTag("Peoplecross");
  arriving->transform().setPosition(Vec3(60, 0, 20));
  arriving->addComponent<Rigidbody>()->setKinematic(true);
  arriving->addComponent<SphereCollider>()->setRadius(0.3f);
  // People must have the light first, or its change back to the cars on arrival could not be seen.
  light->letPeopleGo();
  steps(2);

  // The charge has to come before the arrival. It clears the shared once_point, and the far side
  // pays nothing while that is false.
  putPlayer(5);
  EXPECT_EQ(score(), -50);
  EXPECT_FALSE(pedestiran_point::once_point);
  arriving->transform().setPosition(Vec3(40, 0, 20));
  steps(3);
  EXPECT_TRUE(light->carsMayGo) << "the crossing goes back to the cars";
  EXPECT_FALSE(light->peopleMayGo);
  EXPECT_EQ(score(), -50) << "no far-side payment after a charge";
  run(6.1);
  EXPECT_FALSE(arriving->activeSelf()) << "the walkers go 6 s after they arrived";
  EXPECT_TRUE(pedestiran_point::once_point);

  // Allowed again: the next arrival pays, once.
  farSide->once = true;
  // The timer hid the walker, so it is shown again and first placed outside the zone. Its return
  // then counts as a new arrival, and the 50 it earns brings -50 up to 0.
  arriving->setActive(true);
  arriving->transform().setPosition(Vec3(60, 0, 20));
  steps(2);
  farObject->setActive(true);
  arriving->transform().setPosition(Vec3(40, 0, 20));
  steps(3);
  EXPECT_EQ(score(), 0);
}

TEST_F(CrossingWorld, WalkSignsFollowTheLightAndTheHandOverPaysOnce) {
  auto* signs = lightObject->addComponent<pedestrian_check>();
  // Despite its name, notawolled is the sign shown while people may go, and awolled the one shown
  // while they may not.
  signs->notawolled = popup("Walk");
  signs->awolled = popup("DontWalk");
  steps();
  EXPECT_TRUE(signs->awolled->activeSelf());
  EXPECT_FALSE(signs->notawolled->activeSelf());
  light->letPeopleGo();
  steps();
  EXPECT_TRUE(signs->notawolled->activeSelf());
  EXPECT_FALSE(signs->awolled->activeSelf());

  // Built around the light's object, which therefore starts inside. The hand-over is triggered by
  // that object leaving.
  GameObject* view = zone("HandOver", Vec3(20, 0, 20), Vec3(2, 2, 2));
  auto* hand = view->addComponent<ped_check>();
  hand->camera_ped = e->createObject("PedCamera");
  hand->canvas = popup("Canvas");
  // The light's object gets a body and a collider so that the zone can notice it.
  lightObject->addComponent<Rigidbody>()->setKinematic(true);
  lightObject->addComponent<SphereCollider>()->setRadius(0.5f);
  // The object must be known to be inside before it moves away, otherwise there is no exit to
  // report.
  steps(2);
  lightObject->transform().setPosition(Vec3(50, 0, 20));
  steps(3);
  EXPECT_EQ(score(), 50);
  EXPECT_FALSE(hand->camera_ped->activeSelf());
  EXPECT_TRUE(hand->canvas->activeSelf());
  // The zone's object hides itself about 7 s after the hand-over, and no second payment comes in
  // that time.
  run(7.1);
  EXPECT_FALSE(view->activeSelf());
  EXPECT_EQ(score(), 50);
}

TEST_F(CrossingWorld, HittingAWalkerFailsTheLessonOnce) {
  gamemanger* lesson = e->createObject("Manager")->addComponent<gamemanger>();
  lesson->totalxp = e->createObject("xp")->addComponent<Text>();
  lesson->american_totalxp = e->createObject("xp2")->addComponent<Text>();
  steps(2);
  ASSERT_TRUE(shared::gamemanger::instance);
  GameObject* pedestrian = e->createObject("Pedestrian");
  pedestrian->transform().setPosition(Vec3(0, 0, 40));
  pedestrian->addComponent<Rigidbody>()->setKinematic(true);
  pedestrian->addComponent<CapsuleCollider>()->setRadius(0.3f);
  auto* killed = pedestrian->addComponent<peoplekilled>();
  // The player's car is a dynamic body here, so the contact is a collision.
  playerBody->setKinematic(false);
  // There is no ground in this scene, so a dynamic car would fall away before the contact.
  playerBody->setUseGravity(false);
  for (int k = 0; k < 3; ++k) {
    putPlayer(30);
    // The car is 4 m long, so at 38.5 its front reaches 40.5 and overlaps the pedestrian at 40.
    // Backing off to 30 first makes each round a new contact.
    player->transform().setPosition(Vec3(0, 0, 38.5f));
    steps(3);
    EXPECT_EQ(lesson->outcome(), LevelResult::Outcome::Failed) << "contact " << k;
  }
  EXPECT_FALSE(lesson->levelfail) << "later contacts raise nothing";
  (void)killed;
}

// ---------------------------------------------------------------------------
// Walkers and cyclists at the light

class WalkerWorld : public CrossingWorld {
 protected:
  // A road user at x = 5 on z = 20 looking along +x at the light at x = 20.
  template <class W>
  W* roadUser(const std::string& name, float x = 5) {
    // The solid box is the person's body, while the larger trigger sphere senses a car close by.
    // Both sit on one object.
    GameObject* o = e->createObject(name);
    o->transform().setPosition(Vec3(x, 0, 20));
    o->transform().setRotation(lookRotation(Vec3(1, 0, 0)));
    o->addComponent<Rigidbody>()->setKinematic(true);
    auto* body = o->addComponent<BoxCollider>();
    body->setSize(Vec3(0.5f, 1.8f, 0.5f));
    auto* near = o->addComponent<SphereCollider>();
    near->setRadius(3);
    near->setTrigger(true);
    auto* f = o->addComponent<WaypointFollower>();
    // The usual way leads 40 m straight on and the other way turns off along z. From x = 5 that is
    // (45, 0, 20) against (5, 0, 60), which tells the tests which path is in use.
    f->activePath = {Vec3(x + 40, 0, 20)};
    f->alternativePath = {Vec3(x, 0, 60)};
    // Keeps the road user looking along +x at the light whichever path it follows.
    f->faceMovement = false;
    auto* anim = o->addComponent<Animator>();
    auto* w = o->addComponent<W>();
    w->anim = anim;
    w->bc = body;
    w->ped_cube = popup(name + "Cube");
    return w;
  }
  void SetUp() override {
    CrossingWorld::SetUp();
    // Gives the light a solid shape for the road users ahead of it to find.
    lightObject->addComponent<BoxCollider>()->setSize(Vec3(1, 4, 4));
    // The crossing's own walkers play no part in these tests.
    group->setActive(false);
  }
};

TEST_F(WalkerWorld, AWalkerStandsWhileOnlyCarsMayGoAndWalksWhenPeopleMay) {
  auto* w = roadUser<People_AI>("Walker1");
  auto* f = w->getComponent<WaypointFollower>();
  steps(3);
  EXPECT_FALSE(f->enabled());
  EXPECT_TRUE(w->getComponent<Animator>()->getBool("idle"));
  // The test never assigns the light; the walker found it by itself.
  EXPECT_EQ(w->sempahore.get(), light);
  EXPECT_FALSE(w->ped_cube->activeSelf());
  light->letPeopleGo();
  steps(2);
  EXPECT_TRUE(f->enabled());
  EXPECT_FALSE(w->getComponent<Animator>()->getBool("idle"));
  EXPECT_EQ(f->movementSpeed, 3);
  EXPECT_TRUE(w->ped_cube->activeSelf());
  // With neither side allowed to go, the walker stands although its speed is set to 5. Whether it
  // moves depends on the follower being enabled, not on the speed.
  light->carsMayGo = false;
  light->peopleMayGo = false;
  steps(2);
  EXPECT_FALSE(f->enabled());
  EXPECT_EQ(f->movementSpeed, 5);
}

TEST_F(WalkerWorld, TheCarCloseByStopsAWalkerAndBlocksTheFirstLightRuleForAll) {
  auto* a = roadUser<People_AI>("WalkerA");
  // At x = 12 this walker is well outside the reach of a car standing at x = 5, so only the shared
  // flag links the two.
  auto* b = roadUser<People_AI>("WalkerB", 12);
  light->letPeopleGo();
  steps(3);
  ASSERT_TRUE(a->getComponent<WaypointFollower>()->enabled());
  light->letCarsGo();
  a->sempahore = nullptr;
  player->transform().setPosition(Vec3(5, 0, 22));  // into the first walker's trigger
  steps(2);
  EXPECT_TRUE(People_AI::oncarsight);
  EXPECT_FALSE(a->getComponent<WaypointFollower>()->enabled());
  // The other walker meets the light with only cars going, and does not stand by the first rule.
  auto* fb = b->getComponent<WaypointFollower>();
  fb->setEnabled(true);
  // Neither 3 nor 5, the speeds the light rules set, so a speed that stays at 1 shows that no rule
  // touched this walker.
  fb->movementSpeed = 1;
  steps(3);
  EXPECT_TRUE(fb->enabled());
  EXPECT_EQ(fb->movementSpeed, 1);
  putPlayer(-100);
  EXPECT_FALSE(People_AI::oncarsight);
  EXPECT_TRUE(a->getComponent<WaypointFollower>()->enabled());
}

TEST_F(WalkerWorld, AWalkerThatSeesACarTakesItsOtherWayForGood) {
  // Hidden so that the car is the only thing ahead that the walker can react to.
  lightObject->setActive(false);
  auto* w = roadUser<People_AI>("Walker1");
  GameObject* traffic = e->createObject("Traffic");
  traffic->setTag("Car");
  traffic->transform().setPosition(Vec3(12, 0.5f, 20));
  traffic->addComponent<Rigidbody>()->setKinematic(true);
  traffic->addComponent<BoxCollider>()->setSize(Vec3(2, 1.5f, 4));
  steps(3);
  auto* f = w->getComponent<WaypointFollower>();
  ASSERT_EQ(f->activePath.size(), 1u);
  EXPECT_EQ(f->activePath[0], Vec3(5, 0, 60));
  // The path given up is kept in temp, yet it is not taken again once the car has gone.
  EXPECT_EQ(w->temp[0], Vec3(45, 0, 20));
  traffic->setActive(false);
  steps(3);
  EXPECT_EQ(f->activePath[0], Vec3(5, 0, 60)) << "it does not switch back";
}

// The reverse of a walker: the cyclist rides at 5 while cars may go. To stop, its animator is
// switched off as well as its follower, where a walker sets the idle flag instead.
TEST_F(WalkerWorld, ACyclistRidesWhileCarsMayGoAndStopsWhenTheyMayNot) {
  auto* c = roadUser<BcyclePeople_AI>("Cyclist");
  auto* f = c->getComponent<WaypointFollower>();
  steps(3);
  EXPECT_TRUE(f->enabled());
  EXPECT_EQ(f->movementSpeed, 5);
  EXPECT_TRUE(c->getComponent<Animator>()->enabled());
  light->letPeopleGo();
  steps(2);
  EXPECT_FALSE(f->enabled());
  EXPECT_FALSE(c->getComponent<Animator>()->enabled());
  EXPECT_TRUE(c->ped_cube->activeSelf());
}

// ---------------------------------------------------------------------------
// Traffic cars held by the game

class TrafficWorld : public RoadWorld {
 protected:
  // A traffic car on a lane along +z from z.
  GameObject* trafficCar(const std::string& name, float z, float speed = 8) {
    // Makes a dynamic car that drives itself. The tests read a kinematic body as a car held by the
    // game.
    GameObject* o = e->createObject(name);
    o->setTag("Car");
    o->transform().setPosition(Vec3(4, 0.8f, z));
    o->addComponent<BoxCollider>()->setSize(Vec3(1.8f, 1.4f, 4.4f));
    o->addComponent<Rigidbody>()->setMass(1200);
    auto* ai = o->addComponent<TrafficCarController>();
    ai->targetMoveSpeed = speed;
    // Set along with the target so the car starts at its cruising speed and does not have to build
    // it up.
    ai->currentMoveSpeed = speed;
    auto* m = o->addComponent<TrafficCarMover>();
    m->path = {Vec3(4, 0.8f, -100), Vec3(4, 0.8f, 400)};
    m->loop = false;
    return o;
  }
  static float z(const GameObject* o) { return o->transform().position().z; }
};

TEST_F(TrafficWorld, ACarReachingACrossingWhilePeopleMayGoWaitsAboutTwoSecondsAndEachHeldCarGoesOn) {
  GameObject* lightObject = zone("CrossingLight", Vec3(4, 0.8f, 30), Vec3(4, 3, 4));
  lightObject->setTag("PeopleSemaphore");
  auto* light = lightObject->addComponent<PedestrianLight>();
  light->letPeopleGo();
  lightObject->addComponent<traffic_cars_control>();
  GameObject* first = trafficCar("First", 10);
  GameObject* second = trafficCar("Second", -2);
  first->getComponent<TrafficCarController>()->standstillGap = 0.5f;
  second->getComponent<TrafficCarController>()->lookAhead = 6;
  // The front of the car is about 16 m short of the zone, which takes some 99 steps of 0.02 s at 8
  // m/s. The cap of 120 ends the loop if it is never held.
  for (int i = 0; i < 120 && !first->getComponent<Rigidbody>()->isKinematic(); ++i) steps();
  ASSERT_TRUE(first->getComponent<Rigidbody>()->isKinematic()) << "held on arrival";
  const float heldAt = z(first);
  run(1.5);
  EXPECT_NEAR(z(first), heldAt, 1e-3);
  run(1);
  EXPECT_FALSE(first->getComponent<Rigidbody>()->isKinematic()) << "let go about 2 s later";
  run(6);
  EXPECT_GT(z(first), heldAt + 10);
  EXPECT_GT(z(second), 40) << "the car behind was held and let go too";
  EXPECT_FALSE(second->getComponent<Rigidbody>()->isKinematic());
}

TEST_F(TrafficWorld, CrossingWalkersHoldACarAndNearbyChecksLetItGoWhenItLeaves) {
  // A target speed of 0 keeps the car at z = 0, so only the walker's moves start and end the
  // overlap.
  GameObject* car = trafficCar("Car1", 0, 0);
  car->addComponent<stoptraffic>();
  auto* body = car->getComponent<Rigidbody>();
  GameObject* walker = zone("Walker", Vec3(4, 0.8f, 60), Vec3(0.6f, 1.8f, 0.6f));
  walker->addComponent<Rigidbody>()->setKinematic(true);
  steps(2);
  struct Step {
    const char* tag;
    float z;  // where the walker stands
    bool held;
  };
  // Coming in and leaving, by the walker's tag at that moment.
  for (const Step s : {Step{"cross_people", 0, true}, Step{"cross_people", 60, false}, Step{"cross_people2", 0, true},
                       Step{"crossed", 60, true}, Step{"crossed", 0, false}}) {
    // The tag goes on before the move because the car reads it at the moment of entering or
    // leaving. Leaving as crossed does not free the car, while coming in as crossed does.
    walker->setTag(s.tag);
    walker->transform().setPosition(Vec3(4, 0.8f, s.z));
    steps(2);
    EXPECT_EQ(body->isKinematic(), s.held) << s.tag << " at " << s.z;
  }

  // A check near the player's car holds a traffic car whose child comes within 5 m, until it leaves.
  setHeld(body, false);
  GameObject* child = zone("CarChild", Vec3(0), Vec3(1, 1, 1));
  child->setTag("Car");
  child->setParent(car, false);
  GameObject* check = zone("Check", Vec3(4, 0.8f, 40), Vec3(6, 3, 6));
  check->addComponent<check_vehicles>();
  car->getComponent<TrafficCarController>()->targetMoveSpeed = 6;
  // About 40 m at 6 m/s takes some 7 s, well within the 20 s that 1000 steps allow.
  for (int i = 0; i < 1000 && !body->isKinematic(); ++i) steps();
  EXPECT_TRUE(body->isKinematic()) << z(car);
  // The held car cannot drive out, so the check is moved away from it instead.
  check->transform().setPosition(Vec3(40, 0, 0));
  steps(2);
  EXPECT_FALSE(body->isKinematic()) << "let go when it is out of the check";
}

TEST_F(TrafficWorld, TheOvertakingSensorSlowsTheCarBesideItAndThenGivesItBackItsOwnSpeed) {
  struct Case {
    float set;     // the car's own speed, m/s
    float beside;  // while the sensor is beside it
  };
  // The sensor caps the speed at 10: a car set to 12 drops to 10, and one set to 8 stays at 8.
  for (const Case c : {Case{12, 10}, Case{8, 8}}) {
    SCOPED_TRACE(c.set);
    TearDown();
    SetUp();
    GameObject* car = trafficCar("Car1", 0, c.set);
    GameObject* side = zone("Side", Vec3(0), Vec3(4, 2, 6));
    side->setParent(car, false);
    side->addComponent<checkothercarindicator>();
    GameObject* sensor = zone("Sensor", Vec3(0, 0, -100), Vec3(1, 1, 4));
    sensor->setTag("passcarcheck");
    // Keeps its world place, which is where the player stands, so the sensor then travels with the
    // player's car.
    sensor->setParent(player, true);
    steps(2);
    auto* ai = car->getComponent<TrafficCarController>();
    // The second pass shows that the car's own speed was restored in full and that the lowered one
    // was not taken as its new setting.
    for (int pass = 0; pass < 2; ++pass) {
      player->transform().setPosition(car->transform().position() + Vec3(-2, 0, 0));
      steps(2);
      EXPECT_EQ(ai->targetMoveSpeed, c.beside);
      EXPECT_LE(ai->currentMoveSpeed, c.beside + 0.1f);
      player->transform().setPosition(Vec3(0, 0, -200));
      steps(2);
      EXPECT_EQ(ai->targetMoveSpeed, c.set) << "pass " << pass;
      EXPECT_LE(ai->currentMoveSpeed, c.set + 0.1f);
    }
  }
}

TEST_F(TrafficWorld, TrafficGroupsNeedMoreThanTheMemoryLimitAndGoWithTheZone) {
  // Exactly 2048 MB is not enough, as the groups need more than that.
  for (int mb : {2048, 3072}) {
    SCOPED_TRACE(mb);
    TearDown();
    SetUp();
    Device::install(*e).setMemoryMB(mb);
    GameObject* groupA = popup("GroupA");
    GameObject* enablerObject = zone("Enabler", Vec3(0));
    auto* enabler = enablerObject->addComponent<TrafficEnabler>();
    enabler->tarfficon = {groupA};
    putPlayer(0);
    EXPECT_EQ(groupA->activeSelf(), mb > 2048);
    // The zone destroys itself after the car leaves. A handle can report that, where a plain
    // pointer would be left dangling.
    Handle<GameObject> gone = enablerObject;
    putPlayer(-100);
    EXPECT_FALSE(groupA->activeSelf());
    run(0.3);
    EXPECT_TRUE(gone.missing());
  }
}

TEST_F(TrafficWorld, TurnSignalsLightLampsAndBusesStartAtTheirZones) {
  auto* signal = zone("TurnSignal", Vec3(0))->addComponent<turn_signal>();
  std::vector<TrafficLamp*> lamps;
  for (int i = 0; i < 8; ++i) {
    auto* lamp = e->createObject("Pole" + std::to_string(i))->addComponent<TrafficLamp>();
    lamps.push_back(lamp);
    (i < 4 ? signal->trafficpoles : signal->secondsiide).push_back(&lamp->gameObject());
  }
  GameObject* bus = trafficCar("Bus", 100);
  // The bus must stand until the player reaches its start zone at z = 30, which the first stop at
  // z = 0 does not touch.
  setDriving(bus, false);
  zone("BusStart", Vec3(0, 0, 30))->addComponent<movebus>()->buses = {bus};
  putPlayer(0);
  for (int i = 0; i < 8; ++i) {
    // Lamps 0 to 3 are in one list and 4 to 7 in the other. Each list begins at an even number, so
    // the same odd and even pattern holds in both.
    EXPECT_EQ(lamps[i]->red, i % 2 == 0) << i;
    EXPECT_EQ(lamps[i]->green, i % 2 == 1) << i;
    EXPECT_EQ(lamps[i]->arrow, i % 2 == 1) << i;
  }
  const float busAt = z(bus);
  run(1);
  EXPECT_NEAR(z(bus), busAt, 1e-3);
  putPlayer(30);
  run(1);
  EXPECT_GT(z(bus), busAt + 3);
}

// ---------------------------------------------------------------------------
// Sign preview

TEST_F(RoadWorld, TheSignPreviewShowsTheNextSignForTheChosenSide) {
  for (const bool leftHand : {true, false}) {
    SCOPED_TRACE(leftHand ? "left-hand traffic" : "right-hand traffic");
    TearDown();
    SetUp();
    // The side is chosen before the preview is created, and it decides both the image used and the
    // U-turn sign.
    e->prefs().setInt("pakistani_style", leftHand ? 1 : 0);
    e->prefs().setInt("american_style", leftHand ? 0 : 1);
    GameObject* eye = e->createObject("Preview", player);
    auto* preview = eye->addComponent<camerarender>();
    for (int i = 0; i <= 9; ++i) preview->signs.push_back("sign" + std::to_string(i));
    GameObject* lhs = popup("PreviewLeft");
    GameObject* rhs = popup("PreviewRight");
    lhs->addComponent<Image>();
    rhs->addComponent<Image>();
    preview->warningimage = lhs;
    preview->warningimage2 = rhs;
    GameObject* shown = leftHand ? lhs : rhs;
    GameObject* other = leftHand ? rhs : lhs;

    struct Ahead {
      const char* name;
      const char* tag;
      const char* sprite;  // null: hidden
    };
    // Some signs are known by name and others by tag. Stop and Light can both carry Red but show
    // different signs, so the name decides there. Wall comes last so that hiding the image is a
    // real change from the row before.
    const Ahead rows[] = {
        {"Giveway", "Untagged", "sign1"}, {"Stop", "Red", "sign2"},           {"Light", "Red", "sign3"},
        {"Light", "Green", "sign3"},      {"Ring", "roundabout", "sign4"},    {"One", "OnewayStreet", "sign5"},
        {"Left", "onlyleftturn", "sign6"}, {"onlyrightturn", "Untagged", "sign9"},
        {"Turn", "u_turnTrigger", leftHand ? "sign7" : "sign8"}, {"Wall", "Untagged", nullptr},
    };
    for (const Ahead& a : rows) {
      SCOPED_TRACE(a.name + std::string(" ") + a.tag);
      GameObject* sign = zone(a.name, Vec3(0, 0, 0), Vec3(2, 2, 2));
      sign->setTag(a.tag);
      steps(2);
      EXPECT_EQ(shown->activeSelf(), a.sprite != nullptr);
      if (a.sprite) {
        EXPECT_EQ(shown->getComponent<Image>()->sprite(), a.sprite);
      }
      EXPECT_FALSE(other->activeSelf());
      // Removed so that the next row's sign is the only one ahead.
      e->destroy(sign);
      steps(2);  // nothing ahead: the preview stays as it was
      EXPECT_EQ(shown->activeSelf(), a.sprite != nullptr);
    }
  }
}

}  // namespace
