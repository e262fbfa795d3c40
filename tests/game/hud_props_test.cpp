// The lesson HUD and scene props on small scenes built in code: the HUD
// group waiting for "showbtn", the cockpit props and mirror highlights, the
// welcome panels, the chasing arrows, the traffic-side world, the per-lesson
// objects, the light animation and the parking-plot reveal with the lesson
// manager.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tests/game/GameWorld.h"
#include "engine/Platform.h"
#include "engine/animation/Animator.h"
#include "engine/core/Engine.h"
#include "engine/physics/Physics.h"
#include "engine/prefs/Prefs.h"
#include "engine/services/Analytics.h"
#include "engine/services/Device.h"
#include "engine/services/Settings.h"
#include "engine/ui/Widgets.h"
#include "game/GameTypes.h"
#include "game/driving/CarController.h"
#include "game/driving/OrbitCamera.h"
#include "game/driving/activedriverhands.h"
#include "game/driving/activeparkingareas.h"
#include "game/driving/animatorevent.h"
#include "game/driving/arrowsGlow.h"
#include "game/driving/buttonactive_ongameplay.h"
#include "game/driving/gamemanger.h"
#include "game/driving/levelcheck.h"
#include "game/driving/movelightobjects.h"
#include "game/driving/scenemanager.h"
#include "game/frontend/Levelselection.h"
#include "game/Statics.h"

using namespace engine;
using namespace game;

namespace {

// Builds just the objects a component is wired to, steps frames, and reads back active flags,
// alphas and animator integers. The fixture supplies scene loading, hidden objects, trigger boxes
// and tagged bodies; the builders store pointers to what they make, and the tests then work
// through those pointers. Inputs are mostly prefs keys and statics, set before the scene loads
// where a component reads them during the load. Tests with independent cases repeat TearDown and
// SetUp for each row, while the cockpit steps share one scene on purpose. The last group adds
// device and analytics services for the lesson manager.
constexpr Micros kStep = Time::kFixedStep;
// Twelve of these frames make 200,004 microseconds, just past the 0.2 s that one arrow stays lit.
constexpr Micros k60fps = 16667;

class Props : public GameWorld {
 protected:
  // Loads a scene made by `build` as build index `index`; no frame yet.
  void loadScene(int index, std::function<void(Engine&)> build) {
    // The builder is kept by the registration and runs again if the index is reloaded, so whatever
    // it captures must still be alive at that time.
    e->registerScene({index, "scene" + std::to_string(index), std::move(build)});
    e->loadSceneNow(index);
  }
  GameObject* hidden(Engine& en, const std::string& name, GameObject* parent = nullptr) {
    GameObject* o = en.createObject(name, parent);
    o->setActive(false);
    return o;
  }
  GameObject* trigger(Engine& en, const std::string& name, const Vec3& at) {
    GameObject* o = en.createObject(name);
    o->transform().setPosition(at);
    auto* box = o->addComponent<BoxCollider>();
    box->setTrigger(true);
    box->setSize(Vec3(6, 4, 6));
    return o;
  }
  // A kinematic body with the given tag, moved by its transform.
  GameObject* body(Engine& en, const std::string& tag, const Vec3& at) {
    GameObject* o = en.createObject(tag == "Player" ? "Car" : "Other");
    o->setTag(tag);
    o->transform().setPosition(at);
    // Kinematic, so gravity and contacts do not move it and its place is the one the test sets.
    o->addComponent<Rigidbody>()->setKinematic(true);
    o->addComponent<BoxCollider>()->setSize(Vec3(2, 1, 4));
    return o;
  }

};

// ---------------------------------------------------------------------------
// HUD group

TEST_F(Props, HudGroupWaitsForShowbtnAndTheRewind) {
  // NoRecorder installs no rewindPlaying hook; the other two install one that reports whether the
  // rewind is playing.
  enum class Rewind { NoRecorder, Playing, Stopped };
  struct Case {
    const char* name;
    int scene;
    Rewind rewind;
    // The start alpha is chosen to differ from the expected result: 1 shows that the group was set
    // to 0, and 0.4 shows either a jump to 1 or, while the rewind plays, that nothing touched the
    // group.
    float startAlpha;  // the group's alpha in the scene
    int showbtnAtStart;
    float firstFrame;  // alpha after the first frame
    float afterShow;   // alpha after "showbtn" = 1
  };
  const Case cases[] = {
      {"lesson scene, waiting", 2, Rewind::NoRecorder, 1, 0, 0, 1},
      {"lesson scene, shown at once", 2, Rewind::NoRecorder, 0.4f, 1, 1, 1},
      {"one-tap scene, rewind stopped", 8, Rewind::Stopped, 1, 0, 0, 1},
      {"one-tap scene, rewind playing", 8, Rewind::Playing, 0.4f, 1, 0.4f, 0.4f},
      {"one-tap scene without a recorder", 8, Rewind::NoRecorder, 1, 0, 0, 0},
      {"scene above 8", 9, Rewind::NoRecorder, 1, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    bool playing = c.rewind == Rewind::Playing;
    // The hook captures playing by reference, so changing the local further down is what ends the
    // rewind for the component. The local must outlive the frames run in this row.
    if (c.rewind != Rewind::NoRecorder)
      buttonactive_ongameplay::rewindPlaying = [&playing]() -> std::optional<bool> { return playing; };
    e->prefs().setInt("showbtn", c.showbtnAtStart);
    CanvasGroup* group = nullptr;
    buttonactive_ongameplay* hud = nullptr;
    loadScene(c.scene, [&](Engine& en) {
      GameObject* o = en.createObject("ControlButtons");
      group = o->addComponent<CanvasGroup>();
      group->setAlpha(c.startAlpha);
      hud = o->addComponent<buttonactive_ongameplay>();
    });
    e->frame();
    EXPECT_FLOAT_EQ(group->alpha(), c.firstFrame);
    e->prefs().setInt("showbtn", 1);
    e->runFrames(3);
    EXPECT_FLOAT_EQ(group->alpha(), c.afterShow);
    if (c.rewind == Rewind::Playing) {
      // The key is already 1 at this point, so a single frame without the rewind takes the alpha
      // from 0.4 to 1.
      playing = false;  // the rewind ends
      e->frame();
      EXPECT_FLOAT_EQ(group->alpha(), 1);
    }
    hud->delay();  // a scene event: "showbtn" 0, and nothing fades the group out
    EXPECT_EQ(e->prefs().getInt("showbtn"), 0);
    // Compared with its own last value because the rows arrive here with different alphas: 1 in
    // the first four, 0 in the last two.
    const float before = group->alpha();
    e->runFrames(3);
    EXPECT_FLOAT_EQ(group->alpha(), before);
  }
}

// ---------------------------------------------------------------------------
// Cockpit props and mirror highlights

TEST_F(Props, CockpitFollowsTheHoodViewAndMirrorsTheIndicator) {
  GameObject *hood = nullptr, *normal = nullptr, *leftHighlight = nullptr, *rightHighlight = nullptr;
  CarController* car = nullptr;
  loadScene(2, [&](Engine& en) {
    car = en.createObject("Car")->addComponent<CarController>();
    car->playerControlled = false;
    GameObject* o = en.createObject("Cockpit");
    auto* hands = o->addComponent<activedriverhands>();
    hood = en.createObject("HoodHands", o);
    normal = en.createObject("Hands", o);
    // The order matters: entry 0 is the object shown in the hood view, entry 1 the one shown in
    // the other view.
    hands->objects = {hood, normal};
    GameObject* mirrors = en.createObject("Mirrors", o);
    // The component is handed only the parent and has to find the highlights itself. With this
    // child made first, they are the second and third children.
    en.createObject("Frame", mirrors);
    leftHighlight = hidden(en, "LeftHighlight", mirrors);
    rightHighlight = hidden(en, "RightHighlight", mirrors);
    hands->mirrors = mirrors;
  });
  struct Step {
    const char* name;
    bool hoodView;
    IndicatorState indicator;
    bool left, right;  // highlights after the frame
  };
  // The steps run in order on one scene and must not be rearranged. Hazard lights keep whatever
  // the step before left: after Left the left highlight stays on, after Right the right one does.
  const Step steps[] = {
      {"third person, off", false, IndicatorState::Off, false, false},
      {"hood, left", true, IndicatorState::Left, true, false},
      {"hood, hazard lights keep the highlights", true, IndicatorState::All, true, false},
      {"off", false, IndicatorState::Off, false, false},
      {"right", false, IndicatorState::Right, false, true},
      {"hazard lights again", true, IndicatorState::All, false, true},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.name);
    OrbitCamera::camerachangebool = s.hoodView;
    car->indicatorState = s.indicator;
    e->frame();
    EXPECT_EQ(hood->activeSelf(), s.hoodView);
    EXPECT_EQ(normal->activeSelf(), !s.hoodView);
    EXPECT_EQ(leftHighlight->activeSelf(), s.left);
    EXPECT_EQ(rightHighlight->activeSelf(), s.right);
  }
}

TEST_F(Props, CockpitWithMissingObjectsSkipsThem) {
  loadScene(2, [&](Engine& en) {
    auto* hands = en.createObject("Cockpit")->addComponent<activedriverhands>();
    hands->objects = {en.createObject("HoodHands")};  // one of two
    hands->mirrors = en.createObject("Mirrors");     // no children
  });
  // Short lists and a childless parent have to be passed over on each frame, not just the first,
  // without an error reaching the log.
  e->runFrames(3);
  EXPECT_EQ(e->log().errorCount(), 0u);
}

// ---------------------------------------------------------------------------
// Welcome panels

TEST_F(Props, WelcomePanelsStepWithTheirDelays) {
  animatorevent* ev = nullptr;
  animators* second = nullptr;
  std::vector<GameObject*> panels;
  std::vector<Animator*> anims;
  Animator* two = nullptr;
  loadScene(2, [&](Engine& en) {
    GameObject* o = en.createObject("Welcome");
    ev = o->addComponent<animatorevent>();
    for (int i = 0; i < 5; ++i) {
      // Five panels but four animators: each step plays one animator out and then swaps to the
      // next panel, so only panel 0 is up at the start.
      panels.push_back(i == 0 ? en.createObject("Panel0", o) : hidden(en, "Panel" + std::to_string(i), o));
      ev->panels.push_back(panels.back());
    }
    for (int i = 0; i < 4; ++i) {
      anims.push_back(en.createObject("Anim" + std::to_string(i), o)->addComponent<Animator>());
      ev->anim.push_back(anims.back());
    }
    // Only this animator starts disabled, because welcomanim is checked by its switching the
    // animator on; the later steps are checked by the "reverse" integer instead.
    anims[0]->setEnabled(false);
    second = o->addComponent<animators>();
    two = en.createObject("Two", o)->addComponent<Animator>();
    two->setEnabled(false);
    second->two = two;
  });
  e->frame(kStep);
  // Compares all five panels, so a step that shows the new panel without hiding the old one fails
  // too.
  auto only = [&panels](int shown) {
    for (int i = 0; i < 5; ++i) EXPECT_EQ(panels[i]->activeSelf(), i == shown) << "panel " << i;
  };

  ev->welcomanim();
  EXPECT_TRUE(anims[0]->enabled());
  // Brackets the first delay: panel 0 is still up after 0.64 s and panel 1 has replaced it after
  // 0.74 s.
  e->runSeconds(0.64, kStep);
  only(0);
  e->runSeconds(0.1, kStep);
  only(1);

  struct Next {
    // A pointer to member lets one loop drive the three steps. The numbers are indices: next sets
    // animator 1 and ends on panel 2.
    void (animatorevent::*op)();
    int anim, panel;
  };
  for (const Next n : {Next{&animatorevent::next, 1, 2}, Next{&animatorevent::next1, 2, 3},
                       Next{&animatorevent::next2, 3, 4}}) {
    SCOPED_TRACE(n.panel);
    (ev->*n.op)();
    EXPECT_EQ(anims[n.anim]->getInteger("reverse"), 1);
    // These steps swap between 0.74 s and 0.84 s, later than the first one, and the old panel has
    // to stay up until then.
    e->runSeconds(0.74, kStep);
    only(n.panel - 1);
    e->runSeconds(0.1, kStep);
    only(n.panel);
  }

  // Panel 4 is already up after next2, so it is hidden here to make its return visible to the
  // check 0.84 s later.
  panels[4]->setActive(false);
  ev->finishtut();  // after next2: the same again
  EXPECT_EQ(anims[3]->getInteger("reverse"), 1);
  e->runSeconds(0.84, kStep);
  only(4);

  second->two_anim();
  EXPECT_TRUE(two->enabled());
}

// ---------------------------------------------------------------------------
// Chasing arrows

TEST_F(Props, ArrowsChaseOneSecondPerCycle) {
  arrowsGlow* glow = nullptr;
  std::vector<GameObject*> arrow;
  loadScene(2, [&](Engine& en) {
    GameObject* o = en.createObject("Arrows");
    glow = o->addComponent<arrowsGlow>();
    for (int i = 0; i < 10; ++i) {
      arrow.push_back(en.createObject("Arrow" + std::to_string(i), o));
      glow->array.push_back(arrow.back());
    }
  });
  e->runFrames(60, k60fps);  // one cycle to settle every arrow
  std::vector<int> litFrames(5, 0);
  for (int f = 0; f < 120; ++f) {
    e->frame(k60fps);
    int lit = 0;
    for (int a = 0; a < 5; ++a) {
      // The array holds pairs: entry 2a is the resting look of arrow a and entry 2a + 1 its lit
      // look, so arrow 3 uses entries 6 and 7.
      const bool rest = arrow[2 * a]->activeSelf(), on = arrow[2 * a + 1]->activeSelf();
      EXPECT_NE(rest, on) << "arrow " << a << " shows one of its two states, frame " << f;
      if (on) {
        ++litFrames[a];
        ++lit;
      }
    }
    EXPECT_EQ(lit, 1) << "frame " << f;
  }
  // One arrow is lit in each of the 120 frames and five arrows share them equally: 120 / 5 = 24.
  for (int a = 0; a < 5; ++a) EXPECT_EQ(litFrames[a], 24) << "arrow " << a << ": 12 frames in each of two cycles";

  // A timer standing exactly at 0.2 s changes nothing.
  e->time().setTimeScale(0);
  glow->timer = 0.2f;
  // Both looks of each arrow are switched on, a state the chase itself does not produce, so a
  // branch that ran would have to hide something. The time scale of 0 keeps the frame from moving
  // the timer off the boundary.
  for (GameObject* o : arrow) o->setActive(true);
  e->frame(k60fps);
  for (GameObject* o : arrow) EXPECT_TRUE(o->activeSelf());
}

TEST_F(Props, ArrowsGoWhenThePlayerLeaves) {
  struct Case {
    const char* name;
    const char* tag;
    // When true, the player's leaving also shows newarrow; when false, the arrows just go. Another
    // car's leaving does neither.
    bool ifjustoff;
    bool gone, newArrow;
  };
  const Case cases[] = {
      {"player leaves, next arrow", "Player", true, true, true},
      {"player leaves", "Player", false, true, false},
      {"another car leaves", "Car", true, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    GameObject *next = nullptr, *mover = nullptr;
    // A handle, not a raw pointer, because the object may have been destroyed by the time of the
    // check, and missing() can still be asked then.
    Handle<GameObject> arrows;
    loadScene(2, [&](Engine& en) {
      GameObject* o = trigger(en, "Arrows", Vec3(0));
      arrows = o;
      auto* glow = o->addComponent<arrowsGlow>();
      glow->ifjustoff = c.ifjustoff;
      next = hidden(en, "NextArrow");
      glow->newarrow = next;
      // Starts inside the trigger, and the frames before the move let the physics see the overlap.
      // Without an entry first there would be no exit to react to.
      mover = body(en, c.tag, Vec3(0));
    });
    e->runFrames(3, kStep);
    // The zone is 6 deep and the body 4, so a distance of 30 ends the overlap.
    mover->transform().setPosition(Vec3(0, 0, 30));
    e->runFrames(3, kStep);
    EXPECT_EQ(arrows.missing(), c.gone);
    EXPECT_EQ(next->activeSelf(), c.newArrow);
  }
}

// ---------------------------------------------------------------------------
// Traffic-side world and bridges

TEST_F(Props, WorldAndBridgeFollowTheTrafficSide) {
  // The first three numbers are inputs, the flags what must be showing. Lesson 3 shows no bridge
  // though a side is chosen; lessons 13, 17 and 28 show the bridge of the side in force; with
  // neither key set, everything stays as the scene had it.
  struct Case {
    const char* name;
    int american, pakistani, lesson;
    bool pakWorld, usWorld, pakBridge, usBridge;
  };
  // At the start both worlds are shown and both bridges hidden.
  const Case cases[] = {
      {"right-hand traffic", 1, 0, 3, false, true, false, false},
      {"right-hand traffic, bridge lesson 13", 1, 0, 13, false, true, false, true},
      {"left-hand traffic, lesson 28", 0, 1, 28, true, false, true, false},
      {"both keys: left-hand traffic wins, lesson 17", 1, 1, 17, true, false, true, false},
      {"neither key, lesson 25", 0, 0, 25, true, true, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    // The keys and the lesson number must be in place before the load, because the worlds are
    // already switched when it returns, before any frame has run.
    e->prefs().setInt("american_style", c.american);
    e->prefs().setInt("pakistani_style", c.pakistani);
    Levelselection::levelnum = c.lesson;
    GameObject *pak = nullptr, *us = nullptr, *pakBridge = nullptr, *usBridge = nullptr;
    loadScene(2, [&](Engine& en) {
      auto* m = en.createObject("World")->addComponent<scenemanager>();
      m->Pakistani_style = pak = en.createObject("PakWorld");
      m->american_style = us = en.createObject("UsWorld");
      m->pakbridge = pakBridge = hidden(en, "PakBridge");
      m->AmericanBridge = usBridge = hidden(en, "UsBridge");
    });
    EXPECT_EQ(pak->activeSelf(), c.pakWorld) << "set when created";
    EXPECT_EQ(us->activeSelf(), c.usWorld);
    e->frame();
    EXPECT_EQ(pak->activeSelf(), c.pakWorld);
    EXPECT_EQ(us->activeSelf(), c.usWorld);
    EXPECT_EQ(pakBridge->activeSelf(), c.pakBridge);
    EXPECT_EQ(usBridge->activeSelf(), c.usBridge);
  }
}

// ---------------------------------------------------------------------------
// Per-lesson objects

TEST_F(Props, LevelCheckShowsTheObjectOfLessonsZeroToFour) {
  struct Case {
    int lesson;
    int objects;  // wired in `leveobject`
    int shown;    // -1: none
  };
  // The rows cover both ends of the range, the first lesson past it, a high one, and lesson 4 with
  // three objects wired, where index 4 lies past the end of the list and nothing may be shown.
  for (const Case c : {Case{0, 5, 0}, Case{4, 5, 4}, Case{5, 5, -1}, Case{29, 5, -1}, Case{4, 3, -1}}) {
    SCOPED_TRACE("lesson " + std::to_string(c.lesson) + ", " + std::to_string(c.objects) + " objects");
    TearDown();
    SetUp();
    Levelselection::levelnum = c.lesson;
    std::vector<GameObject*> objects;
    levelcheck* check = nullptr;
    loadScene(2, [&](Engine& en) {
      check = en.createObject("LevelCheck")->addComponent<levelcheck>();
      for (int i = 0; i < c.objects; ++i) {
        objects.push_back(hidden(en, "Lesson" + std::to_string(i)));
        check->leveobject.push_back(objects.back());
      }
    });
    // No frame is run: the lesson number is copied and the object shown by the time the load
    // returns.
    EXPECT_EQ(check->levelnum, c.lesson);
    // With shown at -1 no index matches, so each object must still be hidden.
    for (int i = 0; i < c.objects; ++i) EXPECT_EQ(objects[i]->activeSelf(), i == c.shown) << i;
  }
}

// ---------------------------------------------------------------------------
// Light animation

TEST_F(Props, LightAnimationPlaysWithTheLowBeam) {
  CarController* car = nullptr;
  Animator* anim = nullptr;
  loadScene(2, [&](Engine& en) {
    car = en.createObject("Car")->addComponent<CarController>();
    GameObject* o = en.createObject("StreetLights");
    anim = o->addComponent<Animator>();
    // Nothing here links the component to the car, so it has to find the low-beam state by itself.
    o->addComponent<movelightobjects>();
  });
  e->frame();
  EXPECT_EQ(anim->getInteger("play"), 0);
  car->lowBeam = true;
  e->frame();
  EXPECT_EQ(anim->getInteger("play"), 1);
  // The integer follows the lamp both ways within one frame; it does not latch at 1.
  car->lowBeam = false;
  e->frame();
  EXPECT_EQ(anim->getInteger("play"), 0);
}

// ---------------------------------------------------------------------------
// Parking-plot reveal and the lesson manager

class Reveal : public Props {
 protected:
  // The base SetUp has to come first, since the services are installed on the engine it provides,
  // and they must be there before load creates the manager. The override turns off the analytics
  // file.
  void SetUp() override {
    Props::SetUp();
    Device::install(*e);
    Settings quiet;
    quiet.applyOverride("analytics.writeFile=false");
    AnalyticsStandIn::install(*e, quiet);
  }
  // A lesson scene with its manager (wired only with its score labels and the
  // two reveal objects) and, optionally, the reveal zone with its plot.
  void load(bool withZone) {
    // Captures withZone by value because the builder runs again when a test reloads scene 2, after
    // load has returned.
    loadScene(2, [this, withZone](Engine& en) {
      GameObject* m = en.createObject("Manager");
      manager = m->addComponent<gamemanger>();
      manager->totalxp = en.createObject("xp", m)->addComponent<Text>();
      manager->american_totalxp = en.createObject("xp2", m)->addComponent<Text>();
      // Three objects are wired though only the first two get hidden; the third shows that the
      // manager stops there.
      for (int i = 0; i < 3; ++i) {
        revealObjects.push_back(en.createObject("Reveal" + std::to_string(i)));
        manager->disableobjects.push_back(revealObjects.back());
      }
      if (withZone) {
        // The car starts 20 away, outside the zone, so nothing is revealed until a test moves it.
        GameObject* zone = trigger(en, "ParkingReveal", Vec3(0, 0, 20));
        reveal = zone->addComponent<activeparkingareas>();
        plot = hidden(en, "ParkingPlot");
        reveal->parkingplot = plot;
      }
      car = body(en, "Player", Vec3(0));
    });
    e->runFrames(2, kStep);
  }
  gamemanger* manager = nullptr;
  activeparkingareas* reveal = nullptr;
  GameObject *plot = nullptr, *car = nullptr;
  // The builder appends, so after a reload the first three pointers belong to the scene that was
  // unloaded and must not be used.
  std::vector<GameObject*> revealObjects;
};

TEST_F(Reveal, ReachingThePlotShowsItAndTheManagerHidesItsRevealObjects) {
  load(true);
  // With a zone in the scene, Instance() has to return that component and not create another.
  EXPECT_EQ(&activeparkingareas::Instance(), reveal);
  EXPECT_TRUE(revealObjects[0]->activeSelf());
  car->transform().setPosition(Vec3(0, 0, 20));
  e->frame(kStep);  // the entry, then the manager's step in the same frame
  EXPECT_TRUE(plot->activeSelf());
  EXPECT_FALSE(revealObjects[0]->activeSelf());
  EXPECT_FALSE(revealObjects[1]->activeSelf());
  EXPECT_TRUE(revealObjects[2]->activeSelf());
  // The flag passes the entry from the zone to the manager, and it is back to false because the
  // manager clears it once it has hidden its objects.
  EXPECT_FALSE(reveal->disable) << "taken by the manager";
}

TEST_F(Reveal, WithoutAZoneTheManagerReadsAStandByReveal) {
  load(false);
  // Looked up by name before the test itself calls Instance(), so the object must have come into
  // being during load.
  GameObject* standBy = e->find("activeparkingareas");
  ASSERT_NE(standBy, nullptr);
  EXPECT_EQ(standBy->getComponent<activeparkingareas>(), &activeparkingareas::Instance());
  EXPECT_FALSE(activeparkingareas::Instance().disable);
  e->runFrames(3, kStep);
  EXPECT_EQ(e->findObjectsOfType<activeparkingareas>().size(), 1u) << "made once, then cached";
  for (GameObject* o : revealObjects) EXPECT_TRUE(o->activeSelf());

  e->loadSceneNow(2);  // the stand-by went with its scene: a new lesson finds its own
  e->frame(kStep);
  EXPECT_EQ(e->findObjectsOfType<activeparkingareas>().size(), 1u);
}

}  // namespace
