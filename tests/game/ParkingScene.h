/*
 * Builds a parking level entirely in code and runs it in a fresh engine for each test. The fixture
 * registers scenes 7 and 8 with a loader that replaces its ParkingScene, builds the objects and
 * wires them to the parking manager, then calls an optional hook for the test's own changes.
 * Starting a level writes the traffic preferences and the shared mode and level statics before it
 * loads the scene, then runs one frame. The pointers kept in the scene belong to the engine, so
 * they last no longer than the loaded objects.
 */
#pragma once
// A parking scene built in code with every object the parking manager is wired
// to, for scene 7 (classic) or 8 (one-tap), and a test world that loads it.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/animation/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Engine.h"
#include "engine/input/Input.h"
#include "engine/physics/Physics.h"
#include "engine/prefs/Prefs.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/services/Analytics.h"
#include "engine/services/Device.h"
#include "engine/services/Localization.h"
#include "engine/ui/Widgets.h"
#include "engine/vehicle/VehicleController.h"
#include "engine/vehicle/VehicleDashboard.h"
#include "game/GameTypes.h"
#include "game/Statics.h"
#include "game/driving/Camerarotation.h"
#include "game/driving/Followtrafficrules.h"
#include "game/frontend/Levelselection.h"
#include "game/driving/OnScreenControl.h"
#include "game/parking/TimeBody.h"
#include "game/parking/car_hit_check.h"
#include "game/parking/gamemangerparking.h"
#include "tests/game/ParkingTables.h"

struct ParkingScene {
  using GameObject = engine::GameObject;
  game::gamemangerparking* pm = nullptr;
  std::vector<GameObject*> cars, spawns, roots;
  GameObject *tutorialcomplete, *rewardText, *failpanel, *hud, *layoutLeft, *layoutRight, *dashboadbtn, *chooser;
  GameObject *loading, *objective, *levelsobjectdisable, *city, *completesound;
  // The variables are named after the traffic side, the objects after the hand side, and the two
  // are opposite: pickerRightTraffic is "lefthandobject" and pickerLeftTraffic is
  // "righthandobject".
  GameObject *pickerRightTraffic, *pickerRightTrafficOption, *pickerLeftTraffic, *pickerLeftTrafficOption;
  std::vector<GameObject*> hands, options, autotoggle;
  GameObject *howtodrive, *releasetobrake, *rewindgameplay, *brakeTriggers;
  GameObject *introCam, *wheel;
  engine::Camera* carcam = nullptr;
  engine::AudioSource* music = nullptr;
  engine::VehicleDashboard* dashboard = nullptr;
  engine::Text *totalxp, *american_totalxp, *pausetext, *pausenumber, *controltext;
  engine::LocalizedText* controlstext = nullptr;

  // The object is set active or inactive straight after creation, before the caller adds
  // components to it.
  GameObject* make(engine::Engine& e, const std::string& name, GameObject* parent = nullptr, bool active = true) {
    GameObject* o = e.createObject(name, parent);
    o->setActive(active);
    return o;
  }
  // Builds three choices, name0 to name2. The inner make creates the choice and the outer one a
  // "mark" below it, whose Image starts disabled. highlighted() depends on this nesting.
  GameObject* picker(engine::Engine& e, const std::string& name, GameObject* parent) {
    GameObject* p = make(e, name, parent);
    for (int c = 0; c < 3; ++c) make(e, "mark", make(e, name + std::to_string(c), p))->addComponent<engine::Image>()->setEnabled(false);
    return p;
  }
  // Turns the raw pointers into engine handles, in the same order, because the manager's lists
  // hold handles and are read by index.
  static std::vector<engine::Handle<GameObject>> handles(const std::vector<GameObject*>& v) { return {v.begin(), v.end()}; }

  void build(engine::Engine& e, bool oneTap) {
    using namespace engine;
    GameObject* root = make(e, "Level");
    for (int i = 0; i < 3; ++i) {
      // The cars start inactive, so a test can tell which one the manager has switched on. They
      // are kinematic, so physics forces do not move them.
      GameObject* car = make(e, "Car" + std::to_string(i), root, false);
      car->setTag("Player");
      car->addComponent<Rigidbody>()->setKinematic(true);
      car->addComponent<BoxCollider>()->setSize(Vec3(2, 1, 4));
      car->addComponent<VehicleController>();
      car->addComponent<game::car_hit_check>();
      car->addComponent<game::Followtrafficrules>();
      // The one-tap cars carry this component as well; the classic ones go without it.
      if (oneTap) car->addComponent<game::TimeBody>();
      cars.push_back(car);
    }
    // Runs to 40 inclusive, giving 41 spawns and roots, so a classic level number from 1 to 40 can
    // be used directly as an index. Slot 0 exists too.
    for (int i = 0; i <= 40; ++i) {
      spawns.push_back(make(e, "Spawn" + std::to_string(i), root));
      // The x position identifies the spawn: a car at x = 700 stands at spawn 7.
      spawns.back()->transform().setPosition(Vec3(100 * i, 0, 7));
      roots.push_back(make(e, "Root" + std::to_string(i), root, false));
    }
    tutorialcomplete = make(e, "Tutorialcomplete", root);
    for (int i = 0; i < 3; ++i) make(e, "c" + std::to_string(i), tutorialcomplete);
    // The second row goes under the third child, c2, and the reward text is that row's third
    // child, d2. Creation order decides the child indices, so adding an object in between would
    // shift the lookup below.
    for (int i = 0; i < 3; ++i) make(e, "d" + std::to_string(i), tutorialcomplete->child(2));
    rewardText = tutorialcomplete->child(2)->child(2);
    rewardText->addComponent<Text>();
    failpanel = make(e, "levelfailpanel", root);
    chooser = make(e, "chooser", root);
    loading = make(e, "loading", root, false);
    levelsobjectdisable = make(e, "levelsobjectdisable", root);
    city = make(e, "city", root);
    completesound = make(e, "completesound", root, false);

    hud = make(e, "HUD", root);
    // The HUD, both layouts and the dashboard button have a CanvasGroup, which alpha() needs on
    // the object it is given.
    hud->addComponent<CanvasGroup>();
    layoutLeft = make(e, "controlsbtnpakistan", hud);
    layoutLeft->addComponent<CanvasGroup>();
    layoutRight = make(e, "controlsbtnamerican", hud);
    layoutRight->addComponent<CanvasGroup>();
    wheel = make(e, "Steering Wheel", layoutLeft);
    wheel->addComponent<UiRect>();
    wheel->addComponent<game::OnScreenControl>()->kind = VehicleOnScreenControl::Kind::SteeringWheel;
    dashboadbtn = make(e, "dashboadbtn", hud);
    dashboadbtn->addComponent<CanvasGroup>();
    pickerRightTraffic = picker(e, "lefthandobject", hud);
    pickerRightTrafficOption = picker(e, "lefthandobjectoption", hud);
    pickerLeftTraffic = picker(e, "righthandobject", hud);
    pickerLeftTrafficOption = picker(e, "righthandobjectoption", hud);
    for (int i = 0; i < 2; ++i) {
      hands.push_back(make(e, "hands" + std::to_string(i), hud));
      hands.back()->addComponent<Toggle>();
      options.push_back(make(e, "options" + std::to_string(i), hud));
      options.back()->addComponent<Toggle>();
      autotoggle.push_back(make(e, "auto" + std::to_string(i), hud));
    }
    totalxp = make(e, "totalxp", hud)->addComponent<Text>();
    american_totalxp = make(e, "american_totalxp", hud)->addComponent<Text>();
    pausetext = make(e, "pausetext", hud)->addComponent<Text>();
    pausenumber = make(e, "pausenumber", hud)->addComponent<Text>();
    controltext = make(e, "controltext", hud)->addComponent<Text>();
    GameObject* label = make(e, "controlstext", hud);
    label->addComponent<Text>();
    controlstext = label->addComponent<LocalizedText>();
    objective = make(e, "objective", hud);
    objective->addComponent<Text>();
    objective->addComponent<LocalizedText>();
    dashboard = make(e, "Dashboard", hud)->addComponent<VehicleDashboard>();
    // The hints start inactive, so finding one active later shows that something switched it on.
    howtodrive = make(e, "howtodrive", hud, false);
    releasetobrake = make(e, "releasetobrake", hud, false);
    rewindgameplay = make(e, "rewindgameplay", hud, false);
    brakeTriggers = make(e, "releasetobraketrigger", root, false);

    carcam = make(e, "CarCamera", root)->addComponent<Camera>();
    GameObject* pivot = make(e, "IntroPivot", root);
    introCam = make(e, "IntroCamera", pivot);
    // The camera script starts disabled and its animator sits on an inactive object, so the intro
    // is at rest until it is started.
    auto* intro = introCam->addComponent<game::Camerarotation>();
    intro->setEnabled(false);
    GameObject* anim = make(e, "IntroAnimation", root, false);
    intro->anim = anim->addComponent<Animator>();

    // The manager comes last because the fields below point to objects that must already exist.
    GameObject* m = make(e, "GameManager", root);
    music = m->addComponent<AudioSource>();
    music->playOnAwake = false;
    pm = m->addComponent<game::gamemangerparking>();
    pm->Tutorialcomplete = tutorialcomplete;
    pm->levelfailpanel = failpanel;
    pm->playervehicels = handles(cars);
    pm->spawnpositonsparking = handles(spawns);
    pm->parkinglevels = handles(roots);
    pm->controlsbtnpakistan = layoutLeft;
    pm->controlsbtnamerican = layoutRight;
    pm->dashboadbtn = dashboadbtn;
    pm->totalxp = totalxp;
    pm->american_totalxp = american_totalxp;
    pm->loadingscreen = loading;
    // The manager takes the Text component, while the scene keeps the object itself, which also
    // carries the LocalizedText.
    pm->objective = objective->getComponent<Text>();
    pm->autotoggleboth = handles(autotoggle);
    for (const char* sky : {"OtherSky", "MountainSky", "DefaultSky", "CitySky"}) MaterialLibrary::get(sky);
    pm->otherskybox = MaterialLibrary::get("OtherSky");
    pm->mountainskybox = MaterialLibrary::get("MountainSky");
    pm->defaultskybox = MaterialLibrary::get("DefaultSky");
    pm->cityskybox = MaterialLibrary::get("CitySky");
    // The hand and traffic names cross here, as in the declarations: the left-hand fields take the
    // pickers for right-hand traffic.
    pm->lefthandobject = pickerRightTraffic;
    pm->lefthandobjectoption = pickerRightTrafficOption;
    pm->righthandobject = pickerLeftTraffic;
    pm->righthandobjectoption = pickerLeftTrafficOption;
    pm->hands = handles(hands);
    pm->controlsoptions = handles(options);
    pm->pausetextobject = pausetext;
    pm->levetextnumber = pausenumber;
    pm->controltextobject = controltext;
    pm->HUD = hud;
    pm->dashboard = dashboard;
    pm->choose_driving_side = chooser;
    pm->controlstext = controlstext;
    pm->levelsobjectdisable = levelsobjectdisable;
    pm->cityobject = city;
    pm->carcam = carcam;
    pm->levelcompletesound = completesound;
    pm->howtodrive = howtodrive;
    pm->releasetobrake = releasetobrake;
    pm->rewindgameplay = rewindgameplay;
    pm->releasetobraketrigger = brakeTriggers;
    // Just the table for the chosen mode is filled; the other is left as the manager created it.
    if (oneTap)
      pm->onetaptable = parkingdesign::oneTapTable();
    else
      pm->classictable = parkingdesign::classicTable();
  }

  GameObject* car() const { return pm->currentplayer.get(); }
  // Takes a choice index from 0 to 2 and reads the mark that picker() placed as that choice's
  // first child.
  bool highlighted(GameObject* p, int child) const {
    return p->child(child)->child(0)->getComponent<engine::Image>()->enabled();
  }
  float alpha(GameObject* o) const { return o->getComponent<engine::CanvasGroup>()->alpha(); }
};

enum class Traffic { Left, Right };

// Each test begins with new statics and a new engine, with no scene loaded yet. A test picks its
// conditions first, then calls startLevel.
class ParkingWorld : public ::testing::Test {
 protected:
  void SetUp() override {
    game::resetStatics();
    makeEngine();
  }
  // The engine goes first, so that whatever its objects do to the statics while they are destroyed
  // is wiped by the reset.
  void TearDown() override {
    e.reset();
    game::resetStatics();
  }
  // A test may call this again for a second engine. The old engine is destroyed before the statics
  // are reset and the new one is built, so the two do not overlap. The device, analytics and input
  // pointers are then set again, and any copy a test took of the old ones is dead.
  void makeEngine() {
    using namespace engine;
    e.reset();
    game::resetStatics();
    e = std::make_unique<Engine>();
    game::registerGameTypes(e->registry());
    // Short texts that differ from their keys let a test tell a translated label from a raw key.
    Localization::setTable("English", {{"parking1", "Park 1"}, {"parking2", "Park 2"}, {"parking3", "Park 3"},
                                       {"buttons", "Buttons"}, {"Tilt", "Tilt"}, {"steering", "Wheel"}});
    device = &Device::install(*e);
    // Keeps test runs from writing an analytics file; events are still kept in memory for sent()
    // to read.
    Settings quiet;
    quiet.applyOverride("analytics.writeFile=false");
    analytics = &AnalyticsStandIn::install(*e, quiet);
    in = &static_cast<Input&>(e->addSubsystem(std::make_unique<Input>()));
    e->addSubsystem(std::make_unique<AudioSystem>());
    PhysicsWorld::install(*e).setGravity(Vec3(0));
    // A nearly empty scene, so that leaving a level has somewhere to go.
    e->registerScene({1, "menu", [](Engine& en) { en.createObject("Menu"); }});
    // The loader keeps a pointer to the fixture and fills its scene member, so it must not run
    // after the fixture is gone.
    for (int s : {7, 8})
      e->registerScene({s, "parking" + std::to_string(s), [this, s](Engine& en) {
                          // Starting from an empty value matters on a reload: build() appends to
                          // the vectors, and without this they would still begin with the objects
                          // of the previous load. It also nulls the pointers that have no
                          // initialiser.
                          scene = ParkingScene();
                          scene.build(en, s == 8);
                          // The hook runs once everything is wired but before the first frame, so
                          // it can still change what the manager will find. Set it before the
                          // level is loaded.
                          if (extra) extra(en);
                        }});
  }
  engine::Prefs& prefs() { return e->prefs(); }
  // Writes both flags of each pair, so a side chosen earlier is cleared. Left gives 1 for the two
  // pakistani keys and 0 for the two american ones.
  void setTraffic(Traffic t) {
    prefs().setInt("pakistani_style", t == Traffic::Left ? 1 : 0);
    prefs().setInt("american_style", t == Traffic::Right ? 1 : 0);
    prefs().setInt("control_pakistani_style", t == Traffic::Left ? 1 : 0);
    prefs().setInt("control_american_style", t == Traffic::Right ? 1 : 0);
  }
  // Loads a classic (scene 7) or one-tap (scene 8) level and runs its first frame.
  void startLevel(bool oneTap, int level, Traffic t = Traffic::Left) {
    setTraffic(t);
    // The two mode flags are opposites, so exactly one is true and no mode from an earlier level
    // remains.
    game::shared::gamemangerparking::parkingmode = !oneTap;
    game::shared::gamemangerparking::parkingmodenew = oneTap;
    game::shared::Levelselection::levelnum = level;
    // The load fills the scene member before it returns; the frame after it then runs the
    // manager's first update.
    e->loadSceneNow(oneTap ? 8 : 7);
    e->frame();
  }
  // True for exactly one event of that name. A duplicate gives false just as a missing one does,
  // so false does not prove that nothing was sent.
  bool sent(const std::string& event) const {
    int n = 0;
    for (const auto& ev : analytics->events()) n += ev == event;
    return n == 1;
  }
  // The errors logged, with their lines printed as test failures.
  int errors() const {
    // ADD_FAILURE does not stop the test, but it does fail it, so this is no use to a test that
    // expects an error to be logged.
    for (const auto& l : e->log().lines())
      if (l.level == engine::Log::Level::Error) ADD_FAILURE() << l.text;
    return static_cast<int>(e->log().errorCount());
  }

  // Owns the device, analytics and input objects pointed to below, and the scene's objects too.
  std::unique_ptr<engine::Engine> e;
  engine::Device* device = nullptr;
  engine::AnalyticsStandIn* analytics = nullptr;
  engine::Input* in = nullptr;
  ParkingScene scene;
  std::function<void(engine::Engine&)> extra;
};
