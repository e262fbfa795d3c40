// Coins on the lesson roads and the small scene behaviours, on scenes built
// here: the player's car is a kinematic box tagged "Player" with a trigger.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/physics/Physics.h"
#include "engine/prefs/Prefs.h"
#include "engine/render/Renderers.h"
#include "engine/services/Device.h"
#include "engine/ui/Widgets.h"
#include "game/driving/SmallBehaviours.h"
#include "game/driving/coins.h"
#include "game/driving/gamemanger.h"
#include "tests/game/GameWorld.h"

using namespace engine;
using namespace game;

namespace {

// Frames of exactly this length carry one physics step each, so the tests can count steps by
// counting frames.
constexpr Micros kStep = Time::kFixedStep;

// The tests place things along the z axis and put the car among them. The car's box is 4 long, so
// at z it covers z - 2 to z + 2, and it starts at -50, clear of everything the tests add.
class CoinWorld : public GameWorld {
 protected:
  void SetUp() override {
    GameWorld::SetUp();
    device = &Device::install(*e);
    // Coins are made by template name, both by the refill zone and by instantiate(), so the name
    // "Coin" here must match the one the tests give.
    e->registerTemplate("Coin", [](Engine& en) {
      GameObject* c = en.createObject("Coin");
      c->setTag("coin");
      auto* b = c->addComponent<SphereCollider>();
      b->setRadius(0.5f);
      b->setTrigger(true);
      return c;
    });
    car = e->createObject("Car");
    car->setTag("Player");
    car->transform().setPosition(Vec3(0, 0, -50));
    car->addComponent<Rigidbody>()->setKinematic(true);
    auto* box = car->addComponent<BoxCollider>();
    box->setSize(Vec3(2, 1, 4));
    box->setTrigger(true);
    collect = car->addComponent<collectcoins>();
    collect->source = car->addComponent<AudioSource>();
    collect->clip = AudioLibrary::declare("coin", 0.2f);
  }
  void steps(int n = 1) {
    for (int i = 0; i < n; ++i) e->frame(kStep);
  }
  // The car jumps to z and does not sweep the way there, so what lies between the two places is
  // not touched. A second step leaves room for what the first contact sets off.
  void driveTo(float z) {
    car->transform().setPosition(Vec3(0, 0, z));
    steps(2);
  }
  int score() { return e->prefs().getInt("TotalScore", 0); }
  int vibrations() const {
    int n = 0;
    for (const auto& ev : device->journal()) n += ev.what == "vibrate";
    return n;
  }
  GameObject* spot(const std::string& name, float z, GameObject* parent) {
    GameObject* s = e->createObject(name, parent);
    s->transform().setPosition(Vec3(0, 0, z));
    return s;
  }

  Device* device = nullptr;
  GameObject* car = nullptr;
  collectcoins* collect = nullptr;
};

TEST_F(CoinWorld, CoinsTouchedTogetherCountEachAndRefillZonesRefillEmptySpots) {
  GameObject* zone = e->createObject("Refill");
  zone->transform().setPosition(Vec3(0, 0, -10));
  auto* zb = zone->addComponent<BoxCollider>();
  zb->setSize(Vec3(6, 3, 2));
  zb->setTrigger(true);
  auto* refill = zone->addComponent<coingenerate>();
  refill->prefeb = "Coin";
  GameObject* a = spot("SpotA", 10, nullptr);
  GameObject* b = spot("SpotB", 11, nullptr);
  refill->point = {a, b};
  // This step lets the new components start while the car is still far away.
  steps();

  // The zone covers -11 to -9 and the car at -10 covers -12 to -8. The spots at 10 and 11 are far
  // out of the car's reach, so the new coins stay until it drives there.
  driveTo(-10);  // the refill zone fills both spots
  ASSERT_EQ(a->childCount(), 1u);
  ASSERT_EQ(b->childCount(), 1u);
  // At 10.5 the car covers 8.5 to 12.5 and so overlaps both coins, which reach from 9.5 to 11.5.
  // Both must be counted although the contacts arrive in the same step.
  driveTo(10.5f);  // both coins in one step
  EXPECT_EQ(score(), 2);
  EXPECT_EQ(a->childCount(), 0u);
  EXPECT_EQ(b->childCount(), 0u);
  EXPECT_TRUE(collect->source->isPlaying());

  // The zone fills on entering, so the car has to leave before a second visit counts as a new
  // entry.
  driveTo(-30);
  driveTo(-10);  // through the zone again: every spot gets a new coin
  EXPECT_EQ(a->childCount(), 1u);
  EXPECT_EQ(b->childCount(), 1u);
  driveTo(-30);
  driveTo(-10);  // full spots are left alone
  // Without the check for a full spot, the second coin would make this 2.
  EXPECT_EQ(a->childCount(), 1u);
}

TEST_F(CoinWorld, AGroupGoesThreeTenthsOfASecondAfterItsLastCoin) {
  GameObject* group = e->createObject("Coins");
  group->addComponent<disablecoins>();
  // The group is destroyed during the test, so a plain pointer would be left dangling. The handle
  // can still be asked whether its object is gone.
  Handle<GameObject> g = group;
  for (float z : {10.0f, 20.0f}) {
    GameObject* c = e->instantiate("Coin", Vec3(0, 0, z), Quat(1, 0, 0, 0), group);
    (void)c;
  }
  steps(2);
  driveTo(10);
  driveTo(20);
  EXPECT_EQ(score(), 2);
  // The checks come 0.2 s and 0.35 s after the drive to the last coin, on either side of the 0.3 s
  // wait. The coins lie 10 apart, so the car takes them one at a time.
  e->runSeconds(0.2, kStep);
  EXPECT_FALSE(g.missing());
  e->runSeconds(0.15, kStep);
  EXPECT_TRUE(g.missing());
}

TEST_F(CoinWorld, TheFailTriggerVibratesOnlyWhileTheLessonRuns) {
  GameObject* kerb = e->createObject("Kerb");
  kerb->setTag("failtrigger");
  kerb->transform().setPosition(Vec3(0, 0, 0));
  kerb->addComponent<BoxCollider>()->setSize(Vec3(1, 1, 1));
  steps();
  driveTo(0);
  EXPECT_EQ(vibrations(), 0) << "no lesson manager: nothing";
  // The car backs off before the manager exists, so that the next drive to 0 is a fresh contact
  // and not the old one continued.
  driveTo(-30);
  gamemanger* lesson = e->createObject("Manager")->addComponent<gamemanger>();
  lesson->totalxp = e->createObject("xp")->addComponent<Text>();
  lesson->american_totalxp = e->createObject("xp2")->addComponent<Text>();
  steps(2);
  driveTo(0);
  EXPECT_EQ(vibrations(), 1);
  driveTo(-30);
  // The flag is raised by hand while the car is away from the kerb, so it is already up when the
  // next contact arrives.
  lesson->levelfail = true;
  car->transform().setPosition(Vec3(0, 0, 0));
  steps(2);
  EXPECT_EQ(vibrations(), 1) << "after the lesson failed: no vibration";
}

TEST_F(CoinWorld, SwitchesAndLinesDoWhatTheirListsSay) {
  GameObject* both = e->createObject("Both");
  GameObject* shown = e->createObject("Shown");
  shown->setActive(false);
  GameObject* zone = e->createObject("Switch");
  auto* zb = zone->addComponent<BoxCollider>();
  zb->setSize(Vec3(6, 3, 2));
  zb->setTrigger(true);
  auto* sw = zone->addComponent<ObjectEnabler>();
  sw->enableobj = {shown, both};
  sw->disableobj = {both};
  steps();
  // The zone covers -1 to 1 around the origin, so this is the car's first contact with it.
  driveTo(0);
  EXPECT_TRUE(shown->activeSelf());
  // It started visible, so the hide list must have its say after the show list. The other order
  // would leave it shown.
  EXPECT_FALSE(both->activeSelf()) << "in both lists: it ends hidden";

  GameObject* l = e->createObject("Line");
  auto* line = l->addComponent<LineRenderer>();
  // A leftover vertex is put in first, so the 0 below shows that the points list replaced it, not
  // that the line happened to be empty.
  line->positions = {Vec3(1)};
  auto* lines = l->addComponent<Lines>();
  steps();
  EXPECT_EQ(line->positionCount(), 0) << "no points: no vertices";
  // The list changes after the component has started, so the test calls UpdateLine itself to copy
  // the points' positions into the line.
  lines->points = {spot("P1", 3, nullptr), spot("P2", 7, nullptr)};
  lines->UpdateLine();
  ASSERT_EQ(line->positionCount(), 2);
  EXPECT_EQ(line->position(1), Vec3(0, 0, 7));
}

TEST_F(CoinWorld, ANameIsDrawnFromTheTableEachTimeTheWalkerAppears) {
  GameObject* walker = e->createObject("Walker");
  auto* names = walker->addComponent<NamesScrptss>();
  std::set<std::string> drawn;
  // Switching the walker off and on makes it appear anew, which triggers another draw. Both
  // counters are checked against their tables before they are used as indexes below.
  for (int k = 0; k < 40; ++k) {
    walker->setActive(false);
    walker->setActive(true);
    ASSERT_GE(names->User2CountryCounter, 0);
    ASSERT_LT(names->User2CountryCounter, NamesScrptss::kCountries);
    ASSERT_GE(names->User2NameCounter, 0);
    ASSERT_LT(names->User2NameCounter, NamesScrptss::kNames);
    EXPECT_EQ(names->Country2Str, NamesScrptss::country(names->User2CountryCounter));
    // The name depends on both counters, since each country has its own list. Name2Str is static,
    // so one value is shared by all walkers, and it is read right after the draw.
    EXPECT_EQ(NamesScrptss::Name2Str, NamesScrptss::name(names->User2CountryCounter, names->User2NameCounter));
    EXPECT_FALSE(NamesScrptss::Name2Str.empty());
    drawn.insert(names->Country2Str + "/" + NamesScrptss::Name2Str);
  }
  // The draws are random, so the test asks for more than 10 different pairs in 40 and not for
  // particular ones.
  EXPECT_GT(drawn.size(), 10u) << "drawn again on each showing";
  // Valid slots end at kCountries - 1, so kCountries itself is the first one past the table.
  EXPECT_STREQ(NamesScrptss::country(NamesScrptss::kCountries), "") << "a slot past the table is empty";
}

}  // namespace
