// The lesson level manager on a fixture lesson scene built in code: level
// set-up, control styles and layouts, the result flow and the level buttons.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <sstream>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/Platform.h"
#include "engine/animation/Animator.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Engine.h"
#include "engine/physics/Physics.h"
#include "engine/prefs/Prefs.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/RenderState.h"
#include "engine/core/Registry.h"
#include "engine/services/Ads.h"
#include "engine/services/Analytics.h"
#include "engine/services/Device.h"
#include "engine/services/Localization.h"
#include "engine/ui/Widgets.h"
#include "engine/vehicle/VehicleDashboard.h"
#include "engine/vehicle/VehicleSettings.h"
#include "game/driving/Camerarotation.h"
#include "game/driving/DrivingTypes.h"
#include "game/driving/disableLaodingScreen.h"
#include "game/driving/gamemanger.h"
#include "game/frontend/Levelselection.h"
#include "game/frontend/RectangleBannerAd_aa.h"
#include "game/parking/gamemangerparking.h"
#include "game/Statics.h"
#include "tests/game/LessonTable.h"

using namespace engine;
using game::gamemanger;
using game::Levelselection;

namespace {

// The valid stored car numbers are 0 to 20, which makes 21 the first bad one in
// BadLevelOrCarSetsNothingUp.
constexpr int kCars = 21;
// Lessons run from 0 to 29. Spawn points, lesson roots, side objects, signs and pause texts are
// all built in this number, so one lesson index fits each of those lists.
constexpr int kLessons = 30;
// Must exceed the highest index in the switch tables, which is 55, since the expected states are
// written into a vector of this size without a range check.
constexpr int kDisableObjects = 57;
constexpr int kEnableObjects = 22;

// "0-3,32" -> 0, 1, 2, 3, 32
std::vector<int> ids(const std::string& text) {
  std::vector<int> out;
  std::stringstream s(text);
  std::string part;
  while (std::getline(s, part, ',')) {
    // Skips the gap left by a doubled comma, on which std::stoi would throw. An empty text does
    // not enter the loop at all and gives an empty list, which the tables use for "nothing".
    if (part.empty()) continue;
    const auto dash = part.find('-');
    // With no dash, `dash` is npos and substr takes the whole part, so "32" becomes the range 32
    // to 32. "4-15" gives a = 4 and b = 15, both included, so twelve numbers.
    const int a = std::stoi(part.substr(0, dash));
    const int b = dash == std::string::npos ? a : std::stoi(part.substr(dash + 1));
    for (int i = a; i <= b; ++i) out.push_back(i);
  }
  return out;
}

// Every object the lesson manager is wired to, as built in the fixture scene.
struct LessonScene {
  // The pointers in this struct do not own anything. They point into the loaded scene and go stale
  // once another scene or engine replaces it.
  gamemanger* gm = nullptr;
  std::vector<GameObject*> cars, spawnsLeft, spawnsRight, roots, pak, ame, disable, enable;
  GameObject *tutorialcomplete, *rewardText, *failpanel, *tutorialpanel, *tutorialpanelleft;
  GameObject *hud, *layoutLeft, *layoutRight, *dashboadbtn, *chooser, *loading, *sign, *objective;
  GameObject *giveway, *orbitcam, *stop, *trafficsignal, *roundabout, *dontpass, *pass;
  GameObject *levelsobjectdisable, *city, *hid;
  GameObject *pickerRightTraffic, *pickerRightTrafficOption, *pickerLeftTraffic, *pickerLeftTrafficOption;
  std::vector<GameObject*> hands, options, autotoggle, indicator;
  GameObject *freepak, *freeamerican, *freemode;
  GameObject *introPivot, *introCam, *introAnim;
  Camera* carcam = nullptr;
  AudioSource *horn = nullptr, *music = nullptr;
  VehicleDashboard* dashboard = nullptr;
  Text *totalxp, *american_totalxp, *pausetext, *pausenumber;
  LocalizedText* controlstext = nullptr;
  // Start state of the switchable lesson objects.
  bool switchablesActive = false;
  // Copied in from the test fixture before `build` runs, since the banner object is created there.
  bool withResultBanner = false;
  int freeSpawns = -1;  // -1: the shipped scene map's
  game::RectangleBannerAd_aa* resultBanner = nullptr;

  GameObject* make(Engine& e, const std::string& name, GameObject* parent = nullptr, bool active = true) {
    GameObject* o = e.createObject(name, parent);
    o->setActive(active);
    return o;
  }
  // Names are the prefix plus the index, such as "D0" or "Lesson12", so that an object's name
  // gives its place in the list.
  std::vector<GameObject*> many(Engine& e, const std::string& prefix, int n, GameObject* parent, bool active) {
    std::vector<GameObject*> out;
    for (int i = 0; i < n; ++i) out.push_back(make(e, prefix + std::to_string(i), parent, active));
    return out;
  }
  // The manager's lists hold handles while the tests keep raw pointers. Building the vector from
  // an iterator range converts each pointer and keeps the order, on which the index tables depend.
  static std::vector<Handle<GameObject>> handles(const std::vector<GameObject*>& v) {
    return {v.begin(), v.end()};
  }
  // Creates the objects first and the manager last, then wires the manager's fields one by one. A
  // new field of the manager needs an object here and an assignment at the end; the HUD's objects
  // come from the template by path and are not made by hand.
  void build(Engine& e) {
    GameObject* root = make(e, "Level");
    for (int i = 0; i < kCars; ++i) {
      // The cars start hidden, so the one that is active afterwards is the one the set-up chose.
      GameObject* car = make(e, "Car" + std::to_string(i), root, false);
      car->setTag("Player");
      cars.push_back(car);
    }
    for (int i = 0; i < kLessons; ++i) {
      spawnsLeft.push_back(make(e, "SpawnL" + std::to_string(i), root));
      // The position encodes both lesson and side: x is the lesson, z is 10 for left-hand and -10
      // for right-hand traffic. Lesson 8 on the right is therefore (8, 0, -10), and a wrong list
      // or index shows up as a wrong position.
      spawnsLeft.back()->transform().setPosition(Vec3(i, 0, 10));
      spawnsRight.push_back(make(e, "SpawnR" + std::to_string(i), root));
      spawnsRight.back()->transform().setPosition(Vec3(i, 0, -10));
    }
    roots = many(e, "Lesson", kLessons, root, false);
    // These four lists share one start state that the test picks, so a test can tell an object
    // that was switched from one that merely began that way.
    pak = many(e, "Pak", kLessons, root, switchablesActive);
    ame = many(e, "Ame", kLessons, root, switchablesActive);
    disable = many(e, "D", kDisableObjects, root, switchablesActive);
    enable = many(e, "E", kEnableObjects, root, switchablesActive);
    // The hint objects start hidden, so those found active were shown by the set-up.
    giveway = make(e, "giveway", root, false);
    orbitcam = make(e, "orbitcam", root, false);
    stop = make(e, "stop", root, false);
    trafficsignal = make(e, "trafficsignal", root, false);
    roundabout = make(e, "roundabout", root, false);
    dontpass = make(e, "dontpass", root, false);
    pass = make(e, "pass", root, false);

    // This object and the city start shown, because the win test expects the manager to hide them.
    levelsobjectdisable = make(e, "levelsobjectdisable", root);
    city = make(e, "city", root);

    // The lesson HUD as every lesson scene places it (content/templates/LessonHUD.json),
    // its objects found by the paths the lesson scenes wire (content/lessons/hud.json).
    GameObject* canvas = e.instantiate("LessonHUD", Vec3(0), Quat(1, 0, 0, 0));
    // An ASSERT leaves the enclosing function at once, which gtest allows only in a function that
    // returns void, so `build` has to keep that return type.
    ASSERT_NE(canvas, nullptr);
    const Value wiring = readDataFile(std::string(DS_SOURCE_DIR) + "/content/lessons/hud.json");
    // Looks up one HUD object by its path below the canvas. A path that leads nowhere is recorded
    // with its text, so a mismatch between template and wiring names the entry concerned.
    auto at = [&](const Value& path) {
      GameObject* o = canvas->findChild(path.asString());
      EXPECT_NE(o, nullptr) << path.asString();
      return o;
    };
    // Goes from the manager's field name to the path in the wiring file and on to the object. The
    // name is dereferenced without a check, so it has to exist under "managerFields".
    auto field = [&](const char* name) { return at(*wiring.find("managerFields")->find(name)); };
    // Keeps the order of the file's array. Tests and manager rely on it: for the toggles, index 0
    // is the left-hand traffic layout and index 1 the right-hand one.
    auto list = [&](const char* name) {
      std::vector<GameObject*> out;
      for (const Value& path : wiring.find("managerLists")->find(name)->items()) out.push_back(at(path));
      return out;
    };
    tutorialcomplete = field("Tutorialcomplete");
    // The reward line is reached by position, as the third child of the panel's third child.
    // Reordering the template's children would make this another object.
    rewardText = tutorialcomplete->child(2)->child(2);
    failpanel = field("levelfailpanel");
    tutorialpanel = field("Tutorialpanel");
    tutorialpanelleft = field("Tutorialpanelleft");
    chooser = field("choose_driving_side");
    loading = field("loadingscreen");
    hid = field("hid");
    hud = field("HUD");
    layoutLeft = field("controlsbtnpakistan");
    layoutRight = field("controlsbtnamerican");
    dashboadbtn = field("dashboadbtn");
    // The names cross over here: the picker pair for right-hand traffic is wired to the manager's
    // `lefthandobject` fields and the pair for left-hand traffic to `righthandobject`. The
    // fixture's names follow the traffic side throughout.
    pickerRightTraffic = field("lefthandobject");
    pickerRightTrafficOption = field("lefthandobjectoption");
    pickerLeftTraffic = field("righthandobject");
    pickerLeftTrafficOption = field("righthandobjectoption");
    hands = list("hands");
    options = list("controlsoptions");
    autotoggle = list("autotoggleboth");
    indicator = list("indicatorbtn");
    totalxp = field("totalxp")->getComponent<Text>();
    american_totalxp = field("american_totalxp")->getComponent<Text>();
    pausetext = field("pausetextobject")->getComponent<Text>();
    pausenumber = field("levetextnumber")->getComponent<Text>();
    controlstext = field("controlstext")->getComponent<LocalizedText>();
    sign = field("signsimags");
    objective = field("objective");
    dashboard = field("dashboard")->getComponent<VehicleDashboard>();
    // The result panels and the side chooser start shown, so that the tests
    // see the manager's set-up hide them.
    for (GameObject* o : {tutorialcomplete, failpanel, chooser}) o->setActive(true);

    // The three free-driving roots start hidden. The free-driving test checks that the common one
    // appears together with the one of the chosen side.
    freepak = make(e, "freepak", root, false);
    freeamerican = make(e, "freeamerican", root, false);
    freemode = make(e, "freemode", root, false);

    GameObject* cam = make(e, "CarCamera", root);
    cam->setTag("MainCamera");
    carcam = cam->addComponent<Camera>();
    introPivot = make(e, "IntroPivot", root);
    introCam = make(e, "IntroCamera", introPivot);
    introCam->transform().setLocalPosition(Vec3(0, 2, -6));
    auto* intro = introCam->addComponent<game::Camerarotation>();
    // Disabled here so that a test can see what enables it: the orbit in the first frame when the
    // intro flag is set, or the hand-over after five seconds.
    intro->setEnabled(false);
    // Hidden with its animator off, so finding it active after the first frame shows that the
    // orbit has begun its sequence.
    introAnim = make(e, "IntroAnimation", root, false);
    intro->anim = introAnim->addComponent<Animator>();
    introAnim->getComponent<Animator>()->setEnabled(false);

    GameObject* audio = make(e, "Audio", root);
    horn = audio->addComponent<AudioSource>();
    // Neither audio source starts by itself, so a sound in the journal was asked for by code.
    horn->playOnAwake = false;
    music = make(e, "Music", root)->addComponent<AudioSource>();
    music->playOnAwake = false;

    make(e, "LoadingHandOver", root)->addComponent<game::disableLaodingScreen>();
    // Made on request, because the advert service is installed under the same flag. In the other
    // tests the pointer stays null.
    if (withResultBanner) resultBanner = make(e, "ResultBanner", root)->addComponent<game::RectangleBannerAd_aa>();

    gm = make(e, "GameManager", root)->addComponent<gamemanger>();
    gm->Tutorialcomplete = tutorialcomplete;
    gm->levelfailpanel = failpanel;
    gm->playervehicels = handles(cars);
    // `spawnpositons` takes the left-hand traffic points and `spawnpositonslefthand` the
    // right-hand ones. Swapping the two would put cars on the opposite side's spawn, 20 units away
    // in z.
    gm->spawnpositons = handles(spawnsLeft);
    gm->spawnpositonslefthand = handles(spawnsRight);
    gm->levelobjects = handles(roots);
    gm->Tutorialpanel = tutorialpanel;
    gm->Tutorialpanelleft = tutorialpanelleft;
    gm->controlsbtnpakistan = layoutLeft;
    gm->controlsbtnamerican = layoutRight;
    gm->dashboadbtn = dashboadbtn;
    gm->totalxp = totalxp;
    gm->american_totalxp = american_totalxp;
    gm->signsimags = sign;
    for (int i = 0; i < kLessons; ++i) gm->signs.push_back("sign" + std::to_string(i));
    gm->loadingscreen = loading;
    gm->objective = objective->getComponent<Text>();
    gm->disableobjects = handles(disable);
    gm->enableobject = handles(enable);
    gm->Pakistani_style = handles(pak);
    gm->american_style = handles(ame);
    gm->givewayobject = giveway;
    gm->orbitcamobject = orbitcam;
    gm->stopobject = stop;
    gm->trafficsignalobject = trafficsignal;
    gm->RoundAboutObject = roundabout;
    gm->dontpassobj = dontpass;
    gm->passobject = pass;
    gm->autotoggleboth = handles(autotoggle);
    gm->indicatorbtn = handles(indicator);
    // The same material name is expected as the skybox of lesson 27, while the other lessons
    // checked leave the skybox empty.
    gm->otherskybox = MaterialLibrary::get("NightSky");
    gm->lefthandobject = pickerRightTraffic;
    gm->lefthandobjectoption = pickerRightTrafficOption;
    gm->righthandobject = pickerLeftTraffic;
    gm->righthandobjectoption = pickerLeftTrafficOption;
    gm->hands = handles(hands);
    gm->controlsoptions = handles(options);
    gm->controlstext = controlstext;
    // The text holds its index, so "pause12" in the pause panel proves that lesson 12's entry was
    // read.
    for (int i = 0; i < kLessons; ++i) gm->pauseobjective.push_back("pause" + std::to_string(i));
    // The shipped lesson data is used instead of made-up values, so the tables of headings,
    // switches and hints below test the real lesson plan. Changing that data means changing those
    // tables.
    gm->lessontable = shippedLessonTable();
    gm->lessonscenes = shippedLessonScenes();
    // A test's own number wins when it is 0 or more. Zero has to count as a real value, since one
    // test uses it to provoke the report about missing spawn draws.
    gm->freespawns = freeSpawns >= 0 ? freeSpawns : shippedFreeSpawns();
    gm->pausetextobject = pausetext;
    gm->levetextnumber = pausenumber;
    gm->hid = hid;
    gm->levelsobjectdisable = levelsobjectdisable;
    gm->cityobject = city;
    gm->HUD = hud;
    gm->dashboard = dashboard;
    gm->choose_driving_side = chooser;
    gm->Source = horn;
    gm->gameplaysource = music;
    // Two clips, so the valid horn numbers are 0 and 1; the horn test also tries 2 and -1.
    gm->Clips = {AudioLibrary::get("horn0"), AudioLibrary::get("horn1")};
    gm->gamesounds = {AudioLibrary::get("lessonmusic"), AudioLibrary::get("freemusic")};
    gm->freepakdrive = freepak;
    gm->freeamericandrive = freeamerican;
    gm->freemodelevel = freemode;
    gm->carcam = carcam;
  }

  GameObject* car() const { return gm->currentplayer.get(); }
  // The highlight is the image on the first child of each option. It is read through the image's
  // enabled flag, as the object itself stays active.
  bool highlighted(GameObject* p, int child) const { return p->child(child)->child(0)->getComponent<Image>()->enabled(); }
  // The highlighted children of a picker, as "012" digits.
  std::string highlights(GameObject* p) const {
    std::string s;
    // Child 0 is tilt, 1 the steering wheel and 2 the buttons. Buttons alone give "2", nothing
    // highlighted gives an empty string, and two at once would give something like "02", so a
    // highlight left behind fails the comparison.
    for (int c = 0; c < 3; ++c)
      if (highlighted(p, c)) s += char('0' + c);
    return s;
  }
  // The set-up hides some HUD groups by alpha and others by deactivating them, so a test has to
  // check the way that the handler in question uses.
  float alpha(GameObject* o) const { return o->getComponent<CanvasGroup>()->alpha(); }
  bool toggle(GameObject* o) const { return o->getComponent<Toggle>()->isOn(); }
};

// The traffic side: Left stands for left-hand traffic, stored under the pakistani_style keys, and
// Right for right-hand traffic, stored under the american_style keys.
enum class Side { Left, Right };

// Holds an engine whose registered scenes build a LessonScene on loading. The usual order in a
// test is: set the fixture's flags, call makeEngine, store prefs, call startLesson, then act
// through `scene.gm` or by running frames. Loops call makeEngine again for each case to get a new
// engine with its own prefs.
class LessonWorld : public ::testing::Test {
 protected:
  void SetUp() override {
    // The manager and the level selection keep state in statics that outlive an engine, so they
    // are reset before the first engine and again after the last.
    game::resetStatics();
    makeEngine();
  }
  void TearDown() override {
    // The engine goes first, so whatever its components write into the statics while being
    // destroyed is wiped by the reset that follows.
    e.reset();
    game::resetStatics();
  }

  // May be called many times in one test. It does not reset the game's statics, so values such as
  // `loadfromlevelselection` carry over into the next case unless the test sets them again. Prefs
  // set before the call belong to the engine that is thrown away.
  void makeEngine() {
    // Needed although the next line assigns anyway: make_unique would build the new engine before
    // the old one is released, and two would exist side by side for a moment.
    e.reset();
    e = std::make_unique<Engine>();
    registerEngineTypes(e->registry());  // the HUD's widgets and texts
    game::registerDrivingTypes(e->registry());
    registerTemplateFile(*e, "LessonHUD", std::string(DS_SOURCE_DIR) + "/content/templates/LessonHUD.json");
    // The translated words differ from their keys, "steering" becoming "Wheel", so a test that
    // compares the key cannot be satisfied by the text shown.
    std::unordered_map<std::string, std::string> texts{{"buttons", "Buttons"}, {"Tilt", "Tilt"}, {"steering", "Wheel"}};
    // Gives each lesson's objective a translation. The objective test expects the fixed English
    // sentence in its place, which shows that the sentence is written after the key.
    for (int i = 0; i < kLessons; ++i) texts["level" + std::to_string(i)] = "translated " + std::to_string(i);
    Localization::setTable("English", texts);
    for (const char* c : {"horn0", "horn1", "lessonmusic", "freemusic"}) AudioLibrary::declare(c, 5);
    device = &Device::install(*e);
    Settings quiet;
    // Keeps the test run from writing an analytics file; the events are read from memory by `sent`
    // and `count`.
    quiet.applyOverride("analytics.writeFile=false");
    analytics = &AnalyticsStandIn::install(*e, quiet);
    e->addSubsystem(std::make_unique<AudioSystem>());
    PhysicsWorld::install(*e);
    if (withResultBanner) {
      Settings ads = Settings::fromFile(std::string(DS_SOURCE_DIR) + "/content/settings/ads.json");
      // The shipped advert settings are kept apart from the delay, which becomes one frame so that
      // a banner is loaded after the few frames a test runs.
      ads.applyOverrides({"standIn.latency=1", "standIn.latencyUnit=frames"});
      adService = &AdServiceStandIn::install(*e, ads);
    }
    // The menu scene holds a hand-over component and no lesson manager, which
    // HandOverWithNoManagerAliveDoesNothing relies on.
    e->registerScene({1, "menu", [](Engine& en) {
                        en.createObject("Menu")->addComponent<game::disableLaodingScreen>();
                      }});
    // Scenes 2 to 6 build the same fixture, so a test tells them apart by the active build index.
    // The flags are read when the scene loads, through the captured `this`, and may therefore
    // change between registering and loading.
    for (int s = 2; s <= 6; ++s)
      e->registerScene({s, "city" + std::to_string(s), [this](Engine& en) {
                          // Starts from an empty LessonScene on each load. `build` appends to its
                          // lists, so without this a restart would leave the old scene's dead
                          // pointers in front of the new ones.
                          scene = LessonScene();
                          scene.switchablesActive = switchablesActive;
                          scene.withResultBanner = withResultBanner;
                          scene.freeSpawns = freeSpawns;
                          scene.build(en);
                        }});
    e->registerScene({7, "classic", [](Engine& en) {
                        // A stand-in: only its registration is used, so it stays disabled.
                        en.createObject("ParkingManager")->addComponent<game::gamemangerparking>()->setEnabled(false);
                        // Scene 7 has a hand-over of its own, so the hand-over can be tested in a
                        // scene without the lesson manager.
                        en.createObject("LoadingHandOver")->addComponent<game::disableLaodingScreen>();
                      }});
  }

  Prefs& prefs() { return e->prefs(); }
  // Calls a handler of the manager as a scene binding does, by its registered name.
  void call(const char* method) {
    // Looks the method up by name, so a handler that is renamed or no longer registered fails
    // here, where a direct C++ call would not notice that a scene binding had broken.
    const MethodInfo* m = scene.gm->typeInfo()->method(method);
    ASSERT_NE(m, nullptr) << method;
    m->call(*scene.gm, MethodArg::none());
  }
  // Writes the traffic side and the control layout together and makes each pair complementary.
  // Tests that need the two to differ, or the layout keys to be absent, write the prefs
  // themselves.
  void setSide(Side s) {
    prefs().setInt("pakistani_style", s == Side::Left ? 1 : 0);
    prefs().setInt("american_style", s == Side::Right ? 1 : 0);
    prefs().setInt("control_pakistani_style", s == Side::Left ? 1 : 0);
    prefs().setInt("control_american_style", s == Side::Right ? 1 : 0);
  }
  // Loads the lesson scene for lesson `n` (free driving with n < 0) and runs its first frame.
  void startLesson(int n, Side side = Side::Left) {
    // Side, mode and lesson must be in place before the load, because the manager reads them
    // during its set-up.
    setSide(side);
    gamemanger::lernova = n >= 0;
    Levelselection::levelnum = n;
    // A number beyond the lesson list loads the free-driving scene but keeps `lernova` true, which
    // is how lesson 30 reaches the manager as a lesson that does not exist.
    e->loadSceneNow(n >= 0 && n < static_cast<int>(shippedLessonScenes().size()) ? shippedLessonScene(n) : shippedFreeDrivingScene());
    e->frame();
  }
  // Compares whole names, so "driving_level_start_1" is not found in "driving_level_start_12".
  bool sent(const std::string& event) const {
    for (const auto& ev : analytics->events())
      if (ev == event) return true;
    return false;
  }
  int count(const std::string& event) const {
    int n = 0;
    // The comparison yields 0 or 1, so the sum is the number of equal events. Tests use it where
    // an event must be sent exactly once.
    for (const auto& ev : analytics->events()) n += ev == event;
    return n;
  }

  std::unique_ptr<Engine> e;
  // This pointer and the two below belong to the engine and are renewed by makeEngine. `adService`
  // is set only when the result banner is asked for.
  Device* device = nullptr;
  AnalyticsStandIn* analytics = nullptr;
  AdServiceStandIn* adService = nullptr;
  // Overwritten by each load of a lesson scene. After a restart or a step to the next lesson,
  // `scene` describes the new scene and earlier copies of its pointers are stale.
  LessonScene scene;
  bool switchablesActive = false;
  bool withResultBanner = false;
  int freeSpawns = -1;
};

// Both sides of a heading comparison go through normalizeAngle, so a table value of -90 and a
// measured 270 count as the same direction.
float yawOf(const GameObject& o) { return normalizeAngle(o.transform().eulerAngles().y); }

// ---------------------------------------------------------------------------
// Level set-up

using LessonSetup = LessonWorld;

struct HeadingCase {
  int lesson;
  Side side;
  float heading;
};

TEST_F(LessonSetup, CarStartsAtTheSidesSpawnWithItsHeading) {
  const HeadingCase cases[] = {
      {8, Side::Left, 63.401f},   {8, Side::Right, 67.50401f},  {11, Side::Left, -90},
      {11, Side::Right, 0},       {16, Side::Left, 63.401f},    {16, Side::Right, 67.50401f},
      {21, Side::Left, 63.401f},  {21, Side::Right, 67.50401f}, {0, Side::Right, 90},
      {3, Side::Left, 209.29f},   {29, Side::Right, 192.8f},
  };
  for (const HeadingCase& c : cases) {
    SCOPED_TRACE("lesson " + std::to_string(c.lesson) + (c.side == Side::Left ? " left" : " right"));
    makeEngine();
    // A car other than the first, so that a set-up which ignored the stored number and took car 0
    // would fail.
    prefs().setInt("whichcar", 7);
    startLesson(c.lesson, c.side);
    ASSERT_EQ(scene.car(), scene.cars[7]);
    EXPECT_TRUE(scene.cars[7]->activeSelf());
    EXPECT_FALSE(scene.cars[6]->activeSelf()) << "the other cars keep their scene state";
    const GameObject* spawn = (c.side == Side::Left ? scene.spawnsLeft : scene.spawnsRight)[c.lesson];
    EXPECT_EQ(scene.car()->transform().position(), spawn->transform().position());
    // The tolerance allows for rounding, as the heading is stored as a rotation and read back as
    // an angle.
    EXPECT_NEAR(yawOf(*scene.car()), normalizeAngle(c.heading), 1e-3);
    EXPECT_TRUE(scene.roots[c.lesson]->activeSelf());
    EXPECT_TRUE(sent("driving_level_start_" + std::to_string(c.lesson)));
  }
}

// Index lists in the notation of `ids`. An index named in neither list of a group must keep its
// start state, so leaving one out is itself a claim the test checks.
struct SwitchCase {
  int lesson;
  Side side;
  const char* shown;   // indices into disableobjects that end shown
  const char* hidden;  // ... that end hidden
  const char* shownE;  // indices into enableobject
  const char* hiddenE;
};

// The final state of every switchable object, from both start states: what
// the lesson names ends as named, everything else keeps its start state.
TEST_F(LessonSetup, ObjectSwitchesEndInTheTablesStates) {
  const SwitchCase cases[] = {
      {0, Side::Left, "0-3", "", "", ""},
      {7, Side::Right, "2,32", "0,1,4-15", "8", ""},
      {8, Side::Left, "0-2,32,4-15,22", "16-20,23", "9,10", ""},
      {9, Side::Left, "0-2,32,22", "23", "11,12", ""},
      {9, Side::Right, "0-2,32,4-6,11,12,16-20,23", "7-10,13,14,22", "11,12", ""},
      {11, Side::Left, "2,32", "0,1,4-15", "", "9"},
      {12, Side::Right, "0-2,4-15,24-26", "3,32", "13,14", ""},
      {13, Side::Left, "0-2,54,4-6,11,12,16-20,23", "27,28,31,32,7-10,13,14,22", "9", ""},
      {13, Side::Right, "0-2,54,4-15,22", "27,28,31,32,16-20,23", "9", ""},
      {17, Side::Left, "0,1,29,30,32,55,4-15,33", "2,3,27,28,31,35,16-20,34", "", ""},
      {17, Side::Right, "0,1,29,30,32,55,4-6,11,12,16-20,34", "2,3,27,28,31,35,7-10,13,14,33", "", ""},
      {24, Side::Left, "0,1,28-30", "2,3,27,31,32", "", ""},
      {25, Side::Left, "36", "0-3,24,25,27,31,32,38-48,37", "", ""},
      {25, Side::Right, "37", "0-3,24,25,27,31,32,38-48,36", "", ""},
      {28, Side::Right, "0,24,25,27,39,42,52", "1-3,31,32,38,40,41,43-48,53", "", ""},
      {29, Side::Left, "0,1,32", "2", "19,20", ""},
  };
  for (const SwitchCase& c : cases) {
    // Both start states are needed. An object expected to be shown proves nothing if it began
    // shown, and an object that must be left alone could be forced to its start state unnoticed.
    // Lesson 7 on the right, for example, must hide fourteen objects when all start shown and show
    // two when all start hidden.
    for (bool start : {false, true}) {
      SCOPED_TRACE("lesson " + std::to_string(c.lesson) + (c.side == Side::Left ? " left" : " right") +
                   (start ? ", objects start shown" : ", objects start hidden"));
      switchablesActive = start;
      makeEngine();
      startLesson(c.lesson, c.side);
      // The start state is filled in first and the named indices overwrite it. For lesson 0 with
      // objects hidden, entries 0 to 3 become 1 and the other 53 stay 0.
      std::vector<int> expected(kDisableObjects, start ? 1 : 0);
      for (int i : ids(c.shown)) expected[i] = 1;
      for (int i : ids(c.hidden)) expected[i] = 0;
      for (int i = 0; i < kDisableObjects; ++i) EXPECT_EQ(scene.disable[i]->activeSelf(), expected[i] == 1) << "D" << i;
      std::vector<int> expectedE(kEnableObjects, start ? 1 : 0);
      for (int i : ids(c.shownE)) expectedE[i] = 1;
      for (int i : ids(c.hiddenE)) expectedE[i] = 0;
      for (int i = 0; i < kEnableObjects; ++i) EXPECT_EQ(scene.enable[i]->activeSelf(), expectedE[i] == 1) << "E" << i;
      // The side's own lesson objects.
      const bool left = c.side == Side::Left;
      // In the lessons of this table the side's own object shows and the other side's hides.
      // Lesson 1 breaks that rule and is covered by the next test.
      EXPECT_EQ(scene.pak[c.lesson]->activeSelf(), left);
      EXPECT_EQ(scene.ame[c.lesson]->activeSelf(), !left);
    }
  }
}

TEST_F(LessonSetup, LessonOneLeavesTheOtherSidesObjectsAlone) {
  // The objects have to start shown: the point is that the other side's object stays active, which
  // could not be seen if it began hidden.
  switchablesActive = true;
  startLesson(1, Side::Left);
  EXPECT_TRUE(scene.pak[1]->activeSelf());
  EXPECT_TRUE(scene.ame[1]->activeSelf()) << "lesson 1 in left-hand traffic keeps american_style[1]";
  EXPECT_EQ(scene.alpha(scene.dashboadbtn), 0.0f) << "lesson 1 hides the dashboard buttons";

  // The flag is still true, so `pak[1]` begins shown here as well, and finding it hidden means the
  // set-up switched it off. The exception holds for left-hand traffic alone.
  makeEngine();
  startLesson(1, Side::Right);
  EXPECT_FALSE(scene.pak[1]->activeSelf());
  EXPECT_TRUE(scene.ame[1]->activeSelf());
}

// One lesson with one stored tutorial number. The hints need both to agree: lesson 4 shows
// "roundabout" at 4 and nothing at 5.
struct HintCase {
  int lesson;
  int levelTutorial;
  const char* shown;  // names of the hint objects that show
};

TEST_F(LessonSetup, HintObjectsShowOnlyWhileLevelTutorialEqualsTheLesson) {
  // The row {5, 5} expects nothing although the numbers agree, because lesson 5 has no hint
  // objects in the plan.
  const HintCase cases[] = {
      {1, 1, "giveway orbitcam"}, {1, 2, ""}, {1, 0, ""},        {2, 2, "stop"},
      {3, 3, "trafficsignal"},    {4, 4, "roundabout"},          {4, 5, ""},
      {11, 11, "dontpass pass"},  {11, 12, ""},                  {5, 5, ""},
      {2, 1, ""},
  };
  for (const HintCase& c : cases) {
    SCOPED_TRACE("lesson " + std::to_string(c.lesson) + ", level_tutorial " + std::to_string(c.levelTutorial));
    makeEngine();
    prefs().setInt("level_tutorial", c.levelTutorial);
    startLesson(c.lesson);
    std::string shown;
    // The order of this list fixes the order of the names in the joined string, so the expected
    // texts must follow it: "giveway orbitcam", not the other way round.
    for (GameObject* h : {scene.giveway, scene.orbitcam, scene.stop, scene.trafficsignal, scene.roundabout,
                          scene.dontpass, scene.pass})
      if (h->activeSelf()) shown += (shown.empty() ? "" : " ") + h->name();
    EXPECT_EQ(shown, c.shown);
  }
}

TEST_F(LessonSetup, ObjectiveSignAndSkyOfTheLesson) {
  struct Case {
    int lesson;
    const char* text;
    const char* sky;
  };
  // The odd spelling and the leading or trailing blanks belong to the expected text, which is
  // compared character by character.
  const Case cases[] = {
      {18, " This is Stop Sign no left turn allowed", ""},
      {19, "this sign shows Do not enter road closed use alternate route ", ""},
      {13, "this Sign indicate Speed Limit for vehicel on road", ""},
      {27, "Get ready for the test Green P-3", "NightSky"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("lesson " + std::to_string(c.lesson));
    makeEngine();
    // The skybox is global and would otherwise carry over from an earlier case, so it is cleared
    // to make the lesson's own change visible.
    RenderSettings::setSkybox("");
    startLesson(c.lesson);
    EXPECT_EQ(scene.objective->getComponent<LocalizedText>()->key(), "level" + std::to_string(c.lesson));
    EXPECT_EQ(scene.objective->getComponent<Text>()->text(), c.text) << "the English text is written after the key";
    EXPECT_EQ(scene.sign->getComponent<Image>()->sprite(), "sign" + std::to_string(c.lesson));
    EXPECT_TRUE(scene.loading->activeSelf());
    EXPECT_EQ(RenderSettings::skybox(), c.sky);
  }
}

TEST_F(LessonSetup, LessonZeroShowsTheWalkthroughPanelUntilItsGasStep) {
  // No layout stored, so only the lesson's own rule shows a panel.
  for (int step : {0, 1}) {
    SCOPED_TRACE("tutorial " + std::to_string(step));
    makeEngine();
    prefs().setInt("tutorial", step);
    gamemanger::lernova = true;
    Levelselection::levelnum = 0;
    // Stores the traffic side without a control layout. startLesson would write the layout keys as
    // well, and those show a panel by themselves, so the scene is loaded by hand here.
    prefs().setInt("american_style", 1);
    e->loadSceneNow(2);
    e->frame();
    // At step 0 the right-hand traffic panel shows; at step 1 it does not. The panel of the other
    // side stays hidden in both cases.
    EXPECT_EQ(scene.tutorialpanelleft->activeSelf(), step == 0);
    EXPECT_FALSE(scene.tutorialpanel->activeSelf());
    EXPECT_EQ(scene.alpha(scene.dashboadbtn), 1.0f) << "lesson 0 leaves the dashboard buttons as they were";
  }
}

TEST_F(LessonSetup, StyleGoesBackToButtonsUntilChosenInALevel) {
  for (int chosen : {0, 1}) {
    SCOPED_TRACE(chosen ? "style chosen before" : "no style chosen yet");
    makeEngine();
    // The flag says whether the player has ever picked a style in a level. With 0 the stored tilt
    // is replaced by buttons, so touch_screen becomes 1 and gyro 0; with 1 the tilt survives.
    prefs().setInt("defaultcontrols", chosen);
    prefs().setInt("gyro", 1);
    prefs().setInt("touch_screen", 0);
    prefs().setInt("steer_wheel", 0);
    startLesson(6);
    EXPECT_EQ(prefs().getInt("touch_screen"), chosen ? 0 : 1);
    EXPECT_EQ(prefs().getInt("gyro"), chosen ? 1 : 0);
    EXPECT_EQ(prefs().getInt("steer_wheel"), 0);
    EXPECT_EQ(VehicleSettings::global().mobileController,
              chosen ? MobileController::Tilt : MobileController::OnScreenButtons);
  }
}

TEST_F(LessonSetup, CreationDefaults) {
  // A score left over from an earlier lesson. The set-up must clear it, which both the pref and
  // the two "0XP" texts show.
  prefs().setInt("TotalScore", 75);
  startLesson(2);
  EXPECT_FLOAT_EQ(scene.music->volume(), 0.17f) << "an unset MusicVolume plays at the options' default";
  EXPECT_FLOAT_EQ(scene.horn->volume(), 0.17f);
  EXPECT_EQ(prefs().getInt("TotalScore"), 0);
  EXPECT_EQ(scene.totalxp->text(), "0XP");
  EXPECT_EQ(scene.american_totalxp->text(), "0XP");
  EXPECT_TRUE(scene.chooser->activeSelf()) << "the side chooser shows until it was confirmed";
  EXPECT_EQ(prefs().getInt("instructor"), 2);
  EXPECT_FALSE(scene.tutorialcomplete->activeSelf());
  EXPECT_FALSE(scene.failpanel->activeSelf());
  // -1 has all bits set, so the camera draws all layers. The result flow later narrows this mask
  // to one layer, and the set-up has to open it again.
  EXPECT_EQ(scene.carcam->cullingMask, -1);
  EXPECT_EQ(scene.carcam->clearFlags, ClearFlags::Skybox);
  ASSERT_FALSE(device->journal().empty());
  EXPECT_EQ(device->journal().front().text(), "busy indicator: stop");

  // The second half stores the two values that were missing before: a chosen volume is used as it
  // is, and a confirmed side keeps the chooser hidden.
  makeEngine();
  prefs().setFloat("MusicVolume", 0.5f);
  prefs().setInt("chooseside", 1);
  startLesson(2);
  EXPECT_FLOAT_EQ(scene.music->volume(), 0.5f);
  EXPECT_FALSE(scene.chooser->activeSelf());
}

TEST_F(LessonSetup, FarClipIsCutOnSmallDevices) {
  // 1024 and 1025 sit on either side of the limit: 1024 MB still counts as small and gets the far
  // clip of 200, while 1025 MB gets 1000.
  for (int mb : {512, 1024, 1025}) {
    makeEngine();
    device->setMemoryMB(mb);
    startLesson(2);
    EXPECT_EQ(scene.carcam->farClip, mb <= 1024 ? 200.0f : 1000.0f) << mb << " MB";
  }
}

TEST_F(LessonSetup, IntroFlagChoosesBetweenTheOrbitAndTheHud) {
  // A static and not a pref, so it has to be set before the load and would stay true for the
  // second half if it were not set back there.
  Levelselection::loadfromlevelselection = true;
  startLesson(2);
  auto* intro = scene.introCam->getComponent<game::Camerarotation>();
  EXPECT_TRUE(intro->enabled()) << "the first frame starts the orbit";
  EXPECT_TRUE(scene.introCam->activeSelf());
  EXPECT_EQ(prefs().getInt("showbtn"), 0);
  // The HUD and the layouts are made transparent and not deactivated during the orbit; showbtn is
  // 0 over the same time.
  EXPECT_EQ(scene.alpha(scene.hud), 0.0f);
  EXPECT_EQ(scene.alpha(scene.layoutLeft), 0.0f);
  EXPECT_EQ(scene.alpha(scene.layoutRight), 0.0f);
  EXPECT_TRUE(scene.introAnim->activeSelf()) << "the orbit's sequence runs from the first frame";
  // Just past the orbit's end, after which showbtn turns to 1.
  e->runSeconds(5.1);
  EXPECT_EQ(prefs().getInt("showbtn"), 1) << "the orbit lets the HUD show when it ends";

  makeEngine();
  Levelselection::loadfromlevelselection = false;
  startLesson(2);
  // Fetched again, because the earlier pointer belonged to the engine that makeEngine has
  // replaced.
  intro = scene.introCam->getComponent<game::Camerarotation>();
  EXPECT_FALSE(scene.introCam->activeSelf());
  EXPECT_EQ(prefs().getInt("showbtn"), 1);
  EXPECT_EQ(scene.alpha(scene.hud), 1.0f);
  EXPECT_EQ(scene.alpha(scene.layoutLeft), 1.0f);
  e->runSeconds(5.1);
  EXPECT_TRUE(intro->enabled()) << "the hand-over enables the intro camera";
  EXPECT_FALSE(scene.introCam->activeSelf()) << "its object stays hidden";
}

TEST_F(LessonSetup, HandOverWaitsFiveSecondsOfGameTime) {
  startLesson(2);
  auto* intro = scene.introCam->getComponent<game::Camerarotation>();
  scene.gm->setfunc("pause");
  // Longer than the whole five-second wait. If the hand-over counted real time, the intro would be
  // enabled by now.
  e->runSeconds(8);
  EXPECT_FALSE(intro->enabled()) << "paused: the hand-over waits";
  scene.gm->setfunc("resume");
  // Together with the first frame this stays just under five seconds of running time. The 0.2 s
  // that follow carry it over, so the delay is pinned from both sides.
  e->runSeconds(4.9);
  EXPECT_FALSE(intro->enabled());
  e->runSeconds(0.2);
  EXPECT_TRUE(intro->enabled());
}

TEST_F(LessonSetup, HandOverWithNoManagerAliveDoesNothing) {
  for (int other : {1, 7}) {
    SCOPED_TRACE("scene " + std::to_string(other));
    makeEngine();
    startLesson(2);
    e->loadSceneNow(other);
    EXPECT_TRUE(gamemanger::instance.missing()) << "the lesson manager went with its scene";
    // Scene 7 creates a parking manager, so its static is cleared as well to leave the hand-over
    // with no manager of either kind.
    game::gamemangerparking::instance = nullptr;
    // Runs past the five-second wait, so the hand-over really fires in the new scene before the
    // error log is checked.
    e->runSeconds(5.5);
    EXPECT_EQ(e->log().errorCount(), 0u);
    // Prints the text of each error line, as the count above alone would not say what went wrong.
    for (const auto& l : e->log().lines()) if (l.level == Log::Level::Error) ADD_FAILURE() << l.text;
  }
}

TEST_F(LessonSetup, FreeDrivingStartsAtADrawnSpawnPoint) {
  bool sawZero = false, sawOther = false;
  // The draw depends on the seed, so seeds are tried until both a zero and a non-zero draw have
  // come up. The limit keeps a broken draw from looping on; the check after the loop then fails.
  for (std::uint32_t seed = 1; seed < 200 && !(sawZero && sawOther); ++seed) {
    makeEngine();
    // Seeded before the scene loads, because the spawn is drawn while the manager sets itself up.
    e->seed(seed);
    // The side alternates with the seed, so the checks run on both sides when the search takes
    // more than one seed.
    const Side side = seed % 2 ? Side::Left : Side::Right;
    setSide(side);
    gamemanger::lernova = false;
    // A lesson number that free driving has to ignore: the manager must end up with level 1
    // whatever is selected.
    Levelselection::levelnum = 17;
    e->loadSceneNow(2);
    e->frame();
    const int r = scene.gm->randomint;
    ASSERT_GE(r, 0);
    ASSERT_LE(r, 9);
    EXPECT_EQ(scene.gm->levelnum, 1);
    EXPECT_TRUE(scene.freemode->activeSelf());
    EXPECT_EQ(scene.freepak->activeSelf(), side == Side::Left);
    EXPECT_EQ(scene.freeamerican->activeSelf(), side == Side::Right);
    EXPECT_TRUE(sent("free_mode_start"));
    EXPECT_FALSE(sent("driving_level_start_1")) << "free driving sends no lesson event";
    if (r == 0) {
      sawZero = true;
      EXPECT_EQ(scene.car()->transform().position(), Vec3(0)) << "draw 0 keeps the scene's placement";
    } else {
      sawOther = true;
      // Both sides use the left-hand traffic spawn points.
      EXPECT_EQ(scene.car()->transform().position(), scene.spawnsLeft[r]->transform().position());
      // The heading is the one lesson `r` has for the chosen side, though the position comes from
      // the left-hand points for both sides. On the right, a draw of 3 stands at spawnsLeft[3]
      // with lesson 3's right-hand heading.
      const float heading = scene.gm->lessonHeading(r, side == Side::Right);
      EXPECT_NEAR(yawOf(*scene.car()), normalizeAngle(heading), 1e-3);
    }
  }
  EXPECT_TRUE(sawZero && sawOther);
}

TEST_F(LessonSetup, FreeDrivingWithoutSpawnDrawsIsReported) {
  // With no draws available there is no spawn to pick, so the manager reports it and leaves the
  // car at the origin.
  freeSpawns = 0;
  makeEngine();
  setSide(Side::Left);
  gamemanger::lernova = false;
  e->loadSceneNow(shippedFreeDrivingScene());
  e->frame();
  EXPECT_TRUE(e->log().contains("no free-driving spawn draws (freespawns)"));
  EXPECT_EQ(scene.car()->transform().position(), Vec3(0)) << "the car stays where the scene put it";
}

// Runs on a bare engine without the fixture, since it exercises the conversion of written data
// into the manager's lesson table and not a loaded lesson.
TEST(LessonTable, ALessonPlanThatDoesNotFitIsAnErrorNamingTheKey) {
  Engine e;
  game::registerDrivingTypes(e.registry());
  gamemanger* gm = e.createObject("GameManager")->addComponent<gamemanger>();
  // The plan is assigned through the registered field, so the field's own conversion and error
  // messages are what is tested.
  const FieldInfo* field = e.registry().find("gamemanger")->field("lessontable");
  ASSERT_NE(field, nullptr);
  // Refuses each object lookup. A lesson plan holds numbers and names of manager fields, so it
  // must convert without asking for a scene object.
  struct NoRefs : RefResolver {
    GameObject* object(long long) const override { throw FieldError("no objects"); }
  } refs;
  // Wraps the given members as a plan with a single lesson, which is therefore lesson 0.
  auto plan = [](std::vector<Value::Member> m) { return Value::array({Value::object(std::move(m))}); };
  auto num = [](double n) { return Value::number(n); };

  field->assign(*gm, plan({{"heading", Value::array({num(63.401), num(67.50401)})},
                           {"left", Value::object({{"show", Value::array({num(22)})}})},
                           {"hintAt", num(1)},
                           {"hints", Value::array({Value::string("stopobject")})}}),
                refs);
  ASSERT_EQ(gm->lessontable.size(), 1u);
  // The first heading is for left-hand traffic, the second for right-hand, so `true` picks
  // 67.50401. The exact comparison holds because the written number is converted to the same float
  // as the literal.
  EXPECT_EQ(gm->lessonHeading(0, true), 67.50401f) << "the same float as the number written";
  EXPECT_EQ(gm->lessontable[0].left.show, std::vector<int>{22});
  // A hint is written as the name of a manager field and stored as a pointer to that member, so it
  // does not depend on a particular manager object.
  EXPECT_EQ(gm->lessontable[0].hints, std::vector<gamemanger::ObjectRef gamemanger::*>{&gamemanger::stopobject});
  // The plan has one lesson, so asking for lesson 1 must throw and not read past the table.
  EXPECT_THROW(gm->lessonHeading(1, false), IndexOutOfRange);

  struct Bad {
    Value value;
    const char* says;
  };
  // Each row breaks one rule: a heading that is not a pair, a field that is not a hint, an unknown
  // key inside a side, a text where an index belongs, and an unknown key at the top. The second
  // column is the part of the message that must name the culprit.
  const Bad bad[] = {
      {plan({{"heading", num(90)}}), "\"heading\""},
      {plan({{"hints", Value::array({Value::string("Tutorialpanel")})}}), "\"Tutorialpanel\" is not a hint object"},
      {plan({{"left", Value::object({{"shown", Value::array({})}})}}), "\"left\": \"shown\": unknown key"},
      {plan({{"show", Value::array({Value::string("4")})}}), "\"show\""},
      {plan({{"lesson", num(3)}}), "\"lesson\": unknown key"},
  };
  for (const Bad& b : bad) {
    try {
      field->assign(*gm, b.value, refs);
      // Reached only when the assignment did not throw, which means the faulty plan was taken.
      ADD_FAILURE() << "accepted: " << b.says;
    } catch (const FieldError& err) {
      EXPECT_NE(std::string(err.what()).find(b.says), std::string::npos) << err.what();
    }
  }
}

TEST_F(LessonSetup, BadLevelOrCarSetsNothingUp) {
  // One past the last lesson. The loading panel stays hidden and the car stays at the origin, so
  // no part of the lesson set-up was carried out.
  startLesson(30);
  EXPECT_EQ(analytics->events().size(), 0u) << "no lesson 30: no event";
  EXPECT_EQ(scene.car()->transform().position(), Vec3(0));
  EXPECT_FALSE(scene.loading->activeSelf());

  // A stored car outside the cars ends the creation step there.
  makeEngine();
  // One past the last car. The creation step stops when it looks the car up, so what comes before
  // is done and what comes after is not.
  prefs().setInt("whichcar", 21);
  startLesson(3);
  for (GameObject* car : scene.cars) EXPECT_FALSE(car->activeSelf());
  // `build` shows this panel and the set-up normally hides it, so a panel still shown marks the
  // point where the step ended.
  EXPECT_TRUE(scene.tutorialcomplete->activeSelf()) << "the steps after the failing one are not done";
  EXPECT_FALSE(sent("driving_level_start_3"));
  EXPECT_EQ(e->log().errorCount(), 0u) << "the step drops its error";
  // Runs on for a second to see that the half-finished manager gets through its later frames.
  e->runSeconds(1);
}

TEST_F(LessonSetup, InstanceReadsMissingAfterASceneLoad) {
  startLesson(2);
  EXPECT_EQ(gamemanger::instance.get(), scene.gm);
  e->loadSceneNow(1);
  EXPECT_TRUE(gamemanger::instance.missing());
  // Going through a handle whose object is gone throws an exception and does not touch freed
  // memory, so callers can test `missing()` first or catch this.
  EXPECT_THROW(gamemanger::instance->enablecam(), MissingReference);
}

// ---------------------------------------------------------------------------
// Control styles and layouts

using Controls = LessonWorld;

TEST_F(Controls, FirstFrameHighlightsTheStoredStyleInAllFourPickers) {
  struct Case {
    int touch, gyro, wheel;
    const char* highlight;
    MobileController controller;
  };
  const Case cases[] = {
      {1, 0, 0, "2", MobileController::OnScreenButtons},
      {0, 1, 0, "0", MobileController::Tilt},
      {0, 0, 1, "1", MobileController::SteeringWheel},
      {0, 0, 0, "", MobileController::Tilt},  // nothing stored: the setting is left as it was
  };
  for (const Case& c : cases) {
    for (Side side : {Side::Left, Side::Right}) {
      SCOPED_TRACE(std::string("highlight ") + c.highlight + (side == Side::Left ? " left" : " right"));
      makeEngine();
      // The setting is global and outlives the engine, so each case starts it from a known value.
      // The last row, with no style stored, depends on that: it expects exactly this value back.
      VehicleSettings::global().mobileController = MobileController::Tilt;
      // Without this flag the set-up would go back to buttons and the rows for tilt and wheel
      // could not be seen.
      prefs().setInt("defaultcontrols", 1);
      prefs().setInt("touch_screen", c.touch);
      prefs().setInt("gyro", c.gyro);
      prefs().setInt("steer_wheel", c.wheel);
      startLesson(6, side);
      // The two pickers of each side are all updated at start, including the pair that is not on
      // screen. The style buttons tested next touch the visible pair alone.
      for (GameObject* p : {scene.pickerRightTraffic, scene.pickerRightTrafficOption, scene.pickerLeftTraffic,
                            scene.pickerLeftTrafficOption})
        EXPECT_EQ(scene.highlights(p), c.highlight) << p->name();
      EXPECT_EQ(VehicleSettings::global().mobileController, c.controller);
    }
  }
}

TEST_F(Controls, StyleButtonsChooseInThePickersOnScreen) {
  // Links each handler to its label key, its pref, its picker child and the resulting setting. The
  // handler is a name because it is called the way a scene binding calls it.
  struct Case {
    const char* handler;  // a bindable method of the manager
    const char* label;
    const char* key;
    const char* highlight;
    MobileController controller;
  };
  const Case cases[] = {
      {"buttoncontrol", "buttons", "touch_screen", "2", MobileController::OnScreenButtons},
      {"tilcontrol", "Tilt", "gyro", "0", MobileController::Tilt},
      {"steeringcontrol", "steering", "steer_wheel", "1", MobileController::SteeringWheel},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    makeEngine();
    startLesson(6, Side::Left);  // the left-hand traffic layout's pickers are on screen
    ASSERT_TRUE(scene.pickerLeftTraffic->activeInHierarchy());
    ASSERT_FALSE(scene.pickerRightTraffic->activeInHierarchy());
    // Taken before the click, so the check does not depend on which style the set-up had
    // highlighted in the hidden pair.
    const std::string hiddenBefore = scene.highlights(scene.pickerRightTraffic);
    call(c.handler);
    EXPECT_EQ(scene.controlstext->key(), c.label);
    EXPECT_EQ(scene.highlights(scene.pickerLeftTraffic), c.highlight);
    EXPECT_EQ(scene.highlights(scene.pickerLeftTrafficOption), c.highlight);
    EXPECT_EQ(scene.highlights(scene.pickerRightTraffic), hiddenBefore) << "the hidden pair is left alone";
    // Exactly one of the three keys may be 1. After "tilcontrol", for instance, gyro is 1 and both
    // others are 0, which keeps the next start from finding two styles.
    for (const char* k : {"touch_screen", "gyro", "steer_wheel"})
      EXPECT_EQ(prefs().getInt(k), std::string(k) == c.key ? 1 : 0) << k;
    EXPECT_EQ(prefs().getInt("defaultcontrols"), 1) << "the next lesson starts with this style";
    EXPECT_EQ(VehicleSettings::global().mobileController, c.controller);
  }
}

TEST_F(Controls, StyleButtonWithNoPickerOnScreenOnlyChangesTheLabel) {
  startLesson(6, Side::Left);
  // Hides the four pickers themselves. The handler decides by what is on screen, so with none
  // visible it has no picker to choose in.
  for (GameObject* p : {scene.pickerRightTraffic, scene.pickerRightTrafficOption, scene.pickerLeftTraffic,
                        scene.pickerLeftTrafficOption})
    p->setActive(false);
  VehicleSettings::global().mobileController = MobileController::OnScreenButtons;
  const std::string before = scene.highlights(scene.pickerLeftTraffic);
  scene.gm->tilcontrol();
  EXPECT_EQ(scene.controlstext->key(), "Tilt");
  EXPECT_EQ(prefs().getInt("gyro"), 0);
  // The buttons that the set-up stored at the start are still in force, because the handler
  // returned without writing a style.
  EXPECT_EQ(prefs().getInt("touch_screen"), 1);
  EXPECT_EQ(prefs().getInt("defaultcontrols"), 0);
  EXPECT_EQ(scene.highlights(scene.pickerLeftTraffic), before);
  EXPECT_EQ(VehicleSettings::global().mobileController, MobileController::OnScreenButtons);
}

TEST_F(Controls, APickerShortOfChildrenEndsTheHandlerWithTheLabelSet) {
  startLesson(6, Side::Left);
  // Takes away the third option, leaving children 0 and 1.
  e->destroy(scene.pickerLeftTraffic->child(2));
  // Destroyed objects go at the end of a frame, so one frame has to run before the child is really
  // missing.
  e->frame();
  // The wheel is child 1 and still exists. The handler fails all the same, because it also
  // switches off the highlights of the other options and reaches for child 2.
  EXPECT_THROW(scene.gm->steeringcontrol(), IndexOutOfRange);
  EXPECT_EQ(scene.controlstext->key(), "steering");
  EXPECT_EQ(prefs().getInt("steer_wheel"), 0) << "nothing after the failing step is written";
}

// What a layout handler leaves behind: the layout keys (or none written) and
// the four toggles.
struct LayoutCase {
  const char* name;
  const char* handler;  // a bindable method of the manager
  Side before;                    // the stored layout
  // The first pair stands for the `hands` toggles and the second for `controlsoptions`. In both,
  // index 0 is the left-hand traffic layout and index 1 the right-hand one.
  bool hands0, hands1, co0, co1;  // the toggles as the player left them
  Side after;                     // the stored layout afterwards
  // False where the player's toggle already agrees with the stored layout, so the handler only
  // puts the toggles right and leaves the prefs alone.
  bool keysWritten;
  bool hands0After, hands1After, co0After, co1After;
};

TEST_F(Controls, LayoutTogglesFollowThePlayersToggle) {
  // The first row starts on the left with both `hands` toggles on. `left` sees toggle 1 on, stores
  // the right-hand layout and leaves 0 off and 1 on in both pairs. In the rows where `leftside` or
  // `rightside` changes the layout, the new toggle comes on in the options pair alone and both
  // `hands` toggles end off.
  const LayoutCase cases[] = {
      // `left`: toggle 1 switched on moves to the right-hand traffic layout.
      {"left, toggle 1 on", "left", Side::Left, true, true, true, false, Side::Right, true, false, true,
       false, true},
      // `left` with toggle 1 off only resynchronises the toggles.
      {"left, toggle 0 on", "left", Side::Left, true, false, false, true, Side::Left, false, true, false,
       true, false},
      {"right, toggle 0 on", "right", Side::Right, true, true, false, true, Side::Left, true, true, false,
       true, false},
      {"right, toggle 1 on", "right", Side::Right, false, true, true, false, Side::Right, false, false,
       true, false, true},
      {"leftside, option 1 on", "leftside", Side::Left, true, false, true, true, Side::Right, true, false,
       false, false, true},
      {"leftside, option 0 on", "leftside", Side::Left, true, false, true, false, Side::Left, false, true,
       false, true, false},
      {"rightside, option 0 on", "rightside", Side::Right, false, true, true, true, Side::Left, true, false,
       false, true, false},
      {"rightside, option 1 on", "rightside", Side::Right, false, true, false, true, Side::Right, false,
       false, true, false, true},
  };
  for (const LayoutCase& c : cases) {
    SCOPED_TRACE(c.name);
    makeEngine();
    startLesson(6, c.before);
    // The toggles are set after the start, since the set-up brings them in line with the stored
    // layout and would overwrite earlier values.
    scene.hands[0]->getComponent<Toggle>()->setIsOn(c.hands0);
    scene.hands[1]->getComponent<Toggle>()->setIsOn(c.hands1);
    scene.options[0]->getComponent<Toggle>()->setIsOn(c.co0);
    scene.options[1]->getComponent<Toggle>()->setIsOn(c.co1);
    // Without stored layout keys, a handler that writes none leaves them absent
    // (and the layout refresh then changes nothing).
    prefs().deleteKey("control_pakistani_style");
    prefs().deleteKey("control_american_style");
    call(c.handler);
    if (c.keysWritten) {
      EXPECT_EQ(prefs().getInt("control_pakistani_style"), c.after == Side::Left ? 1 : 0);
      EXPECT_EQ(prefs().getInt("control_american_style"), c.after == Side::Right ? 1 : 0);
    } else {
      EXPECT_FALSE(prefs().hasKey("control_pakistani_style") || prefs().hasKey("control_american_style"));
    }
    EXPECT_EQ(scene.toggle(scene.hands[0]), c.hands0After);
    EXPECT_EQ(scene.toggle(scene.hands[1]), c.hands1After);
    EXPECT_EQ(scene.toggle(scene.options[0]), c.co0After);
    EXPECT_EQ(scene.toggle(scene.options[1]), c.co1After);
    // The layout on screen follows the stored one.
    const bool right = c.after == Side::Right;
    // Where no keys are written, `before` equals `after`, so these checks then confirm that the
    // layout set up at the start was not disturbed.
    EXPECT_EQ(scene.layoutRight->activeSelf(), right);
    EXPECT_EQ(scene.layoutLeft->activeSelf(), !right);
    EXPECT_EQ(scene.pickerRightTraffic->activeSelf(), right);
    EXPECT_EQ(scene.pickerLeftTraffic->activeSelf(), !right);
    EXPECT_EQ(scene.indicator[1]->activeSelf(), right);
    EXPECT_EQ(scene.autotoggle[0]->activeSelf(), !right);
    // This panel goes with the right-hand traffic layout, despite its name.
    EXPECT_EQ(scene.tutorialpanelleft->activeSelf(), right);
  }
}

TEST_F(Controls, LeftAndRightReapplyTheStoredStyleInTheNewLayout) {
  prefs().setInt("defaultcontrols", 1);
  prefs().setInt("touch_screen", 0);
  prefs().setInt("steer_wheel", 1);
  startLesson(6, Side::Left);
  for (GameObject* p : {scene.pickerRightTraffic, scene.pickerLeftTraffic}) {
    // The set-up has already highlighted the stored wheel, so the highlights are wiped first. A
    // "1" found afterwards was put there by `left`.
    for (int c = 0; c < 3; ++c) p->child(c)->child(0)->getComponent<Image>()->setEnabled(false);
  }
  scene.hands[1]->getComponent<Toggle>()->setIsOn(true);
  scene.gm->left();
  // The style is applied before the layouts change places, so it lands in the pair for left-hand
  // traffic, which is still visible at that moment. Swapping the two steps would highlight the
  // other pair.
  EXPECT_EQ(scene.highlights(scene.pickerLeftTraffic), "1") << "re-applied in the pair on screen before the switch";
  EXPECT_EQ(prefs().getInt("control_american_style"), 1);
  EXPECT_EQ(scene.controlstext->key(), "steering");
  EXPECT_EQ(VehicleSettings::global().mobileController, MobileController::SteeringWheel);
}

TEST_F(Controls, LayoutRefreshWithBothOrNeitherKey) {
  startLesson(6, Side::Left);
  // Both keys at once do not come from the layout handlers, which write complementary values. The
  // test fixes which one wins, and the layout and the tutorial panel answer differently.
  prefs().setInt("control_pakistani_style", 1);
  prefs().setInt("control_american_style", 1);
  scene.gm->updatecontrols();
  EXPECT_TRUE(scene.layoutLeft->activeSelf()) << "the left-hand traffic layout's objects win";
  EXPECT_FALSE(scene.layoutRight->activeSelf());
  EXPECT_TRUE(scene.pickerLeftTraffic->activeSelf());
  EXPECT_TRUE(scene.tutorialpanelleft->activeSelf()) << "but the right-hand traffic panel is the one shown";
  EXPECT_FALSE(scene.tutorialpanel->activeSelf());

  prefs().setInt("control_pakistani_style", 0);
  prefs().setInt("control_american_style", 0);
  // Shown by hand so that both layouts are visible. Either branch of the refresh would hide one of
  // them, so both staying shown proves that neither ran.
  scene.layoutRight->setActive(true);
  scene.gm->updatecontrols();
  EXPECT_TRUE(scene.layoutLeft->activeSelf());
  EXPECT_TRUE(scene.layoutRight->activeSelf()) << "neither key: nothing changes";
}

TEST_F(Controls, CreationSetsTheLayoutTogglesAndButtons) {
  // The right-hand side is used because index 1 then has to be on, which a set-up that merely
  // switched on the first toggle would not achieve.
  startLesson(6, Side::Right);
  EXPECT_FALSE(scene.toggle(scene.hands[0]));
  EXPECT_TRUE(scene.toggle(scene.hands[1]));
  EXPECT_FALSE(scene.toggle(scene.options[0]));
  EXPECT_TRUE(scene.toggle(scene.options[1]));
  EXPECT_TRUE(scene.autotoggle[1]->activeSelf());
  EXPECT_TRUE(scene.indicator[1]->activeSelf());
  EXPECT_TRUE(scene.layoutRight->activeSelf());
  EXPECT_FALSE(scene.layoutLeft->activeSelf());
}

TEST_F(Controls, SmallHandlers) {
  startLesson(6, Side::Right);
  scene.gm->selectedcontrol();
  EXPECT_EQ(prefs().getInt("chooseside"), 1);

  // All three groups are made transparent, the left-hand layout too. startgame must bring back the
  // dashboard buttons and the layout in use and leave the other one at 0.
  scene.layoutRight->getComponent<CanvasGroup>()->setAlpha(0);
  scene.dashboadbtn->getComponent<CanvasGroup>()->setAlpha(0);
  scene.layoutLeft->getComponent<CanvasGroup>()->setAlpha(0);
  scene.gm->startgame();
  EXPECT_EQ(scene.alpha(scene.layoutRight), 1.0f);
  EXPECT_EQ(scene.alpha(scene.dashboadbtn), 1.0f);
  EXPECT_EQ(scene.alpha(scene.layoutLeft), 0.0f);

  // The two handlers act on the Button of the object they are given, so one is added here to have
  // something to act on.
  auto* button = scene.hid->addComponent<Button>();
  scene.gm->deoption(scene.hid);
  EXPECT_FALSE(button->interactable());
  scene.gm->selectedoption(scene.hid);
  EXPECT_TRUE(button->interactable());
  // A null argument throws, so a scene binding without an object shows up as an error.
  EXPECT_THROW(scene.gm->selectedoption(nullptr), MissingReference);

  scene.gm->hideman();
  EXPECT_FALSE(scene.hid->activeSelf());
  scene.gm->res1();
  EXPECT_EQ(Screen::width(), 1024);
  EXPECT_EQ(Screen::height(), 576);
  scene.gm->res2();
  EXPECT_EQ(Screen::width(), 1920);
  EXPECT_TRUE(Screen::fullScreen());
}

// ---------------------------------------------------------------------------
// Result flow and level buttons

using LessonResult = LessonWorld;

TEST_F(LessonResult, WinPaysTotalScorePlus500AfterAFifthOfASecond) {
  struct Case {
    int score;
    int reward;
  };
  // The reward is the score plus 500 without a lower limit: -600 gives -100, and the player's 1000
  // falls to 900.
  for (const Case c : {Case{30, 530}, Case{-600, -100}, Case{0, 500}}) {
    SCOPED_TRACE("score " + std::to_string(c.score));
    makeEngine();
    prefs().setInt("Money", 1000);
    startLesson(12);
    // Stored after the start, because the set-up resets the score to 0.
    prefs().setInt("TotalScore", c.score);
    // The manager polls this flag in its frame, so the reaction comes with the next frame and not
    // with the assignment.
    scene.gm->levelcomplete = true;
    e->frame();
    EXPECT_TRUE(sent("driving_level_clear_12"));
    EXPECT_EQ(prefs().getInt("LvlCompleteAdCallDB"), 1);
    // One bit set means that the camera draws layer 31 alone. The shift is done unsigned because
    // shifting a signed 1 into the sign bit is best avoided; the cast then gives the mask's type.
    EXPECT_EQ(scene.carcam->cullingMask, static_cast<int>(1u << 31));
    EXPECT_EQ(scene.carcam->clearFlags, ClearFlags::SolidColor);
    EXPECT_FALSE(scene.dashboard->enabled());
    EXPECT_FALSE(scene.city->activeSelf());
    EXPECT_FALSE(scene.levelsobjectdisable->activeSelf());
    EXPECT_FALSE(scene.layoutLeft->activeSelf());
    EXPECT_FALSE(scene.tutorialcomplete->activeSelf()) << "the panel waits 0.2 s";
    EXPECT_EQ(prefs().getInt("Money"), 1000);
    EXPECT_EQ(scene.totalxp->text(), std::to_string(c.score) + "XP");

    e->runFrames(10);  // 0.18 s
    EXPECT_EQ(prefs().getInt("Money"), 1000);
    // These two frames carry the time past 0.2 s. The panel, the payout and the hidden HUD belong
    // to the same delayed step.
    e->runFrames(2);
    EXPECT_TRUE(scene.tutorialcomplete->activeSelf());
    EXPECT_FALSE(scene.hud->activeSelf());
    EXPECT_EQ(prefs().getInt("Reward"), c.reward);
    EXPECT_EQ(prefs().getInt("Money"), 1000 + c.reward);
    EXPECT_EQ(scene.rewardText->getComponent<Text>()->text(), "Reward=" + std::to_string(c.reward));
  }
}

TEST_F(LessonResult, FailAddsTotalScoreToMoney) {
  // A negative score is taken off the money: 100 and -40 leave 60. There is no bonus here, unlike
  // the 500 of a win.
  for (int score : {-40, 25}) {
    SCOPED_TRACE("score " + std::to_string(score));
    makeEngine();
    prefs().setInt("Money", 100);
    // A leftover from an earlier win, used to show that a failure does not write this key.
    prefs().setInt("Reward", 77);
    startLesson(9);
    prefs().setInt("TotalScore", score);
    scene.gm->levelfail = true;
    e->frame();
    EXPECT_TRUE(sent("driving_level_fail_9"));
    EXPECT_EQ(prefs().getInt("LvlFailedAdCallDB"), 1);
    EXPECT_EQ(scene.carcam->cullingMask, static_cast<int>(1u << 31));
    // Same order as for a win: event, advert request and camera at once, panel and payout after
    // the delay.
    EXPECT_FALSE(scene.failpanel->activeSelf());
    e->runSeconds(0.25);
    EXPECT_TRUE(scene.failpanel->activeSelf());
    EXPECT_FALSE(scene.tutorialcomplete->activeSelf());
    EXPECT_EQ(prefs().getInt("Money"), 100 + score);
    EXPECT_EQ(prefs().getInt("Reward"), 77) << "a failure keeps the last win's reward";
  }
}

TEST_F(LessonResult, OneResultPerLevel) {
  // Which flags are raised in the first frame and which half a second later, when the delayed
  // payout is over. `won` is the result that has to stand at the end.
  struct Case {
    const char* name;
    bool winFirst, failFirst;  // raised in the first frame
    bool winLater, failLater;  // raised half a second later
    bool won;
  };
  // With a score of 10, a win leaves 1510 and a fail 1010, and a second payout of either kind
  // would give another sum. When both flags rise in the same frame, the win counts.
  const Case cases[] = {
      {"fail after a win", true, false, false, true, true},
      {"win after a fail", false, true, true, false, false},
      {"both in one frame", true, true, false, false, true},
      {"a second win", true, false, true, false, true},
      {"a second fail", false, true, false, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    makeEngine();
    prefs().setInt("Money", 1000);
    startLesson(14);
    prefs().setInt("TotalScore", 10);
    scene.gm->levelcomplete = c.winFirst;
    scene.gm->levelfail = c.failFirst;
    e->runSeconds(0.5);
    scene.gm->levelcomplete = c.winLater;
    scene.gm->levelfail = c.failLater;
    // Cleared after the first result has used them, so a 1 found at the end would mean that the
    // later flag asked for another advert.
    prefs().setInt("LvlCompleteAdCallDB", 0);
    prefs().setInt("LvlFailedAdCallDB", 0);
    e->runSeconds(1);
    EXPECT_EQ(prefs().getInt("Money"), 1000 + (c.won ? 510 : 10)) << "one payout";
    EXPECT_EQ(scene.tutorialcomplete->activeSelf(), c.won);
    EXPECT_EQ(scene.failpanel->activeSelf(), !c.won);
    EXPECT_EQ(count("driving_level_clear_14"), c.won ? 1 : 0);
    EXPECT_EQ(count("driving_level_fail_14"), c.won ? 0 : 1);
    EXPECT_EQ(prefs().getInt("LvlCompleteAdCallDB"), 0) << "no second advert request";
    EXPECT_EQ(prefs().getInt("LvlFailedAdCallDB"), 0);
    // The manager lowers the flags even when it ignores them, so a late raise does not stay
    // pending.
    EXPECT_FALSE(scene.gm->levelcomplete || scene.gm->levelfail) << "later raises are cleared";
  }
}

TEST_F(LessonResult, ResultBannerShowsOverTheResultAndGoesWithTheButtons) {
  for (const char* button : {"menu", "home", "rest"}) {
    SCOPED_TRACE(button);
    // Set before makeEngine, which installs the advert service only if the flag is already on.
    withResultBanner = true;
    makeEngine();
    startLesson(4);
    e->runFrames(3);  // the banner loads and is kept hidden
    ASSERT_TRUE(scene.resultBanner->bannerView);
    // The reference reaches into the banner component, so it is valid while this scene is loaded.
    // The buttons change scene in a later frame, and the check after setfunc comes before that.
    const auto& view = *scene.resultBanner->bannerView;
    ASSERT_FALSE(adService->onScreen(view));
    scene.gm->levelfail = true;
    e->frame();
    EXPECT_TRUE(adService->onScreen(view)) << "shown with the result";
    scene.gm->setfunc(button);
    EXPECT_FALSE(adService->onScreen(view));
  }
}

TEST_F(LessonResult, PauseHoldsTimeUntilResumed) {
  prefs().setInt("Money", 0);
  startLesson(12);
  scene.gm->setfunc("pause");
  // A time scale of 0 stops game time, while frames go on running. The rest of the test depends on
  // that difference.
  EXPECT_EQ(e->time().timeScale(), 0.0f);
  EXPECT_EQ(prefs().getInt("PauseAdCallDB"), 1);
  EXPECT_EQ(scene.pausetext->text(), "pause12");
  EXPECT_EQ(scene.pausenumber->text(), "12");

  scene.gm->levelcomplete = true;
  // Far longer than the 0.2 s delay. The manager still sees the flag, but the delayed step counts
  // game time and therefore waits.
  e->runSeconds(3);
  EXPECT_TRUE(sent("driving_level_clear_12")) << "the flags are polled while paused";
  EXPECT_FALSE(scene.tutorialcomplete->activeSelf()) << "the delayed step is held";
  EXPECT_EQ(prefs().getInt("Money"), 0);

  scene.gm->setfunc("resume");
  EXPECT_EQ(e->time().timeScale(), 1.0f);
  e->runSeconds(0.25);
  EXPECT_TRUE(scene.tutorialcomplete->activeSelf());
  // The money began at 0 and the score was reset at the start, so the payout is the plain 500, and
  // it is paid once despite the long pause.
  EXPECT_EQ(prefs().getInt("Money"), 500);
}

TEST_F(LessonResult, PauseInFreeDrivingShowsTheFirstText) {
  // A negative number selects free driving, where the manager sets its level to 1. That is why
  // entry 1 of the pause texts appears and not entry 0.
  startLesson(-1);
  scene.gm->setfunc("pause");
  EXPECT_EQ(scene.pausetext->text(), "pause1");
  EXPECT_EQ(scene.pausenumber->text(), "1");
}

// Despite its string, "menu" is the button that goes on to the next lesson; "home" is the one that
// loads the menu. The next lesson loads only if it exists and its unlock key is 1.
TEST_F(LessonResult, NextLevelAdvancesOneUnlockedLesson) {
  struct Case {
    int lesson;
    const char* unlocked;  // lessons whose unlock key is 1
    int next;              // -1: nothing loads
    int scene;
  };
  // From lesson 2 with 3, 4 and 5 unlocked the step goes to 3, one lesson at a time. From 29
  // nothing loads although the key "level30" is set, as there is no lesson 30. From 17 the next
  // lesson lies in another scene, build index 5.
  const Case cases[] = {
      {5, "6", 6, 3}, {17, "18", 18, 5}, {2, "3,4,5", 3, 2}, {3, "", -1, 0}, {29, "30", -1, 0}, {0, "1", 1, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("from lesson " + std::to_string(c.lesson));
    makeEngine();
    // Both flags start true, so the checks after the button show that it clears them, even in the
    // rows where no lesson loads.
    Levelselection::loadfromlevelselection = true;
    Levelselection::frommenu = true;
    for (int k : ids(c.unlocked)) prefs().setInt("level" + std::to_string(k), 1);
    startLesson(c.lesson);
    gamemanger* before = scene.gm;
    // Pressed from the pause, so that the button also has to set time running again.
    scene.gm->setfunc("pause");
    scene.gm->setfunc("menu");
    EXPECT_EQ(e->time().timeScale(), 1.0f);
    EXPECT_FALSE(Levelselection::loadfromlevelselection);
    EXPECT_FALSE(Levelselection::frommenu);
    // The load does not happen inside setfunc; a few frames give it time to finish before the
    // result is read.
    e->runFrames(3);
    if (c.next < 0) {
      EXPECT_EQ(gamemanger::instance.get(), before) << "nothing loads";
      EXPECT_EQ(Levelselection::levelnum, c.lesson);
      // The event is tied to a real step to the next lesson, so none may be sent when the button
      // leads nowhere.
      EXPECT_EQ(count("driving_level_next_" + std::to_string(c.lesson)), 0);
    } else {
      EXPECT_EQ(e->activeSceneBuildIndex(), c.scene);
      EXPECT_EQ(Levelselection::levelnum, c.next);
      ASSERT_TRUE(gamemanger::instance);
      EXPECT_NE(gamemanger::instance.get(), before);
      EXPECT_EQ(gamemanger::instance->levelnum, c.next);
      EXPECT_EQ(count("driving_level_next_" + std::to_string(c.lesson)), 1);
    }
  }
}

TEST_F(LessonResult, RestartReloadsWithoutTheIntro) {
  Levelselection::loadfromlevelselection = true;
  startLesson(8);
  // Kept so that the manager found afterwards can be shown to be a new one and not the old one
  // still running.
  gamemanger* before = scene.gm;
  scene.gm->setfunc("pause");
  scene.gm->setfunc("rest");
  // Cleared by the button at once, because the reloaded scene reads this static in its set-up.
  EXPECT_FALSE(Levelselection::loadfromlevelselection);
  EXPECT_TRUE(sent("driving_level_restart_8"));
  e->frame();
  ASSERT_TRUE(gamemanger::instance);
  EXPECT_NE(gamemanger::instance.get(), before);
  EXPECT_EQ(e->time().timeScale(), 1.0f) << "the new manager runs time again";
  // The first frame carried out the load; this one lets the new manager run its own first frame
  // before the HUD is checked.
  e->frame();
  EXPECT_FALSE(scene.introCam->activeSelf()) << "the restarted lesson starts without the intro camera";
  EXPECT_EQ(scene.alpha(scene.hud), 1.0f);
}

TEST_F(LessonResult, HomeLoadsTheMenu) {
  startLesson(20);
  scene.gm->setfunc("pause");
  scene.gm->setfunc("home");
  EXPECT_TRUE(sent("driving_level_menu_20"));
  // Time runs again as soon as the button is pressed, before the menu is loaded, so the menu does
  // not start frozen.
  EXPECT_EQ(e->time().timeScale(), 1.0f);
  e->frame();
  EXPECT_EQ(e->activeSceneBuildIndex(), 1);
  EXPECT_TRUE(gamemanger::instance.missing());
}

TEST_F(LessonResult, OtherStringsDoNothing) {
  startLesson(20);
  // The comparison is case-sensitive: "Pause" is not "pause", so neither the time scale nor the
  // advert key changes.
  scene.gm->setfunc("Pause");
  EXPECT_EQ(e->time().timeScale(), 1.0f);
  EXPECT_EQ(prefs().getInt("PauseAdCallDB"), 0);
}

TEST_F(LessonResult, HornPlaysTheOwnedHorn) {
  startLesson(2);
  auto* audio = AudioSystem::of(*e);
  // Horn 1 comes first so that a handler which always played the first clip fails at once. The
  // values 2 and -1 lie just outside the two clips on either side.
  for (int horn : {1, 0, 2, -1}) {
    SCOPED_TRACE("horn " + std::to_string(horn));
    // Empties the journal for each horn, so that the one entry expected, or none, belongs to this
    // call.
    audio->clear();
    prefs().setInt("hornnumber", horn);
    scene.gm->MakeSound();
    if (horn == 0 || horn == 1) {
      ASSERT_EQ(audio->journal().size(), 1u);
      EXPECT_EQ(audio->journal()[0].clip, "horn" + std::to_string(horn));
    } else {
      EXPECT_TRUE(audio->journal().empty()) << "no such horn: nothing plays";
    }
  }
}

}  // namespace
