/*
 * Describes the driving components to the engine's type registry: each class gets a string name,
 * and chained field and method calls pair further strings with member pointers. The one public
 * function passes the same registry through eight file-local helpers, each covering a group of
 * classes, and through two engine functions that add the vehicle and traffic packages. The class
 * headers are needed because taking a member's address requires the complete class. C++ does not
 * list members by itself, so a new field or method gets an entry only when a line is added here.
 */
#include "game/driving/DrivingTypes.h"

#include "engine/core/Registry.h"
#include "engine/services/Localization.h"
#include "engine/traffic/Traffic.h"
#include "engine/vehicle/Vehicle.h"
#include "game/driving/CameraCollision.h"
#include "game/driving/CameraController.h"
#include "game/driving/Camerarotation.h"
#include "game/driving/Camerawall.h"
#include "game/driving/Driving.h"
#include "game/driving/Followtrafficrules.h"
#include "game/driving/OnScreenControl.h"
#include "game/driving/SmallBehaviours.h"
#include "game/driving/TargetFollower.h"
#include "game/driving/TutorialScript.h"
#include "game/driving/activedriverhands.h"
#include "game/driving/activeparkingareas.h"
#include "game/driving/animatorevent.h"
#include "game/driving/arrowsGlow.h"
#include "game/driving/buttonactive_ongameplay.h"
#include "game/driving/cameraview.h"
#include "game/driving/coins.h"
#include "game/driving/canvasactive.h"
#include "game/driving/canvasobject.h"
#include "game/driving/checkparking.h"
#include "game/driving/deactivatebuttons.h"
#include "game/driving/disableLaodingScreen.h"
#include "game/driving/disableafter.h"
#include "game/driving/disablepanelafter.h"
#include "game/driving/gamemanger.h"
#include "game/driving/hideafter.h"
#include "game/driving/inactiveafter.h"
#include "game/driving/lastwaypoint.h"
#include "game/driving/levelcheck.h"
#include "game/driving/movelightobjects.h"
#include "game/driving/pinch.h"
#include "game/driving/scenemanager.h"
#include "game/driving/zoom.h"
#include "game/frontend/AdsCallerManager.h"
#include "game/frontend/RectangleBannerAd_aa.h"

namespace game {

namespace {

// The four classes here name an engine base through inherits, so this group has to run after the
// engine's vehicle types are added. The static instance handles are left out of the chains: the
// address of a static is an ordinary pointer, not a member pointer like the other entries.
void registerCarAdditions(engine::Registry& r) {
  // leftblink is working state, written by the first-gas latch and by the left indicator button,
  // so a value set through this entry lasts only until one of them runs.
  r.add<CarController>("CarController").inherits<engine::VehicleController>().field("leftblink", &CarController::leftblink);
  // No field or method is named for this class here; the entry gives its name and the link to its
  // base.
  r.add<OrbitCamera>("OrbitCamera").inherits<engine::VehicleCamera>();
  // speed has no entry because speedStep derives it from the car; a value given beforehand would
  // be overwritten once there is a car and at least one label.
  r.add<DashboardDisplay>("DashboardDisplay")
      .inherits<engine::VehicleDashboard>()
      .field("controllerButtonslefthand", &DashboardDisplay::controllerButtonslefthand)
      .field("KMHLabel_america", &DashboardDisplay::KMHLabel_america);
  // gearDirection matters to onbuttondown only; ChangeGear is registered with its int parameter
  // and goes by that argument. RammmSize is private, so its pointer cannot be taken here and the
  // memory limit keeps the class's own value of 1024.
  r.add<DashboardButton>("DashboardButton")
      .inherits<engine::VehicleDashboardButton>()
      .field("gearDirection", &DashboardButton::gearDirection)
      .field("left_mirror", &DashboardButton::left_mirror)
      .field("right_mirror", &DashboardButton::right_mirror)
      .field("slide", &DashboardButton::slide)
      .method("onbuttondown", &DashboardButton::onbuttondown)
      .method("ChangeGear", &DashboardButton::ChangeGear);
}

// The local alias shortens the pointers and has no effect on the registered name, which is the
// string. registerGuide uses the same alias for another class, which works because each alias is
// local to its function.
void registerLessonManager(engine::Registry& r) {
  using G = gamemanger;
  // The compiler checks the pointers but not the strings. Renaming spawnpositons in the class
  // alone stops the build here, whereas changing only its string compiles and silently alters the
  // name the registry receives. The strings in this chain match their members letter for letter,
  // unusual spelling included, so a rename touches both halves of a line.
  r.add<G>("gamemanger")
      .field("Tutorialcomplete", &G::Tutorialcomplete)
      .field("levelfailpanel", &G::levelfailpanel)
      .field("playervehicels", &G::playervehicels)
      .field("currentplayer", &G::currentplayer)
      .field("spawnpositons", &G::spawnpositons)
      .field("spawnpositonslefthand", &G::spawnpositonslefthand)
      .field("levelnum", &G::levelnum)
      .field("levelobjects", &G::levelobjects)
      .field("Tutorialpanel", &G::Tutorialpanel)
      .field("Tutorialpanelleft", &G::Tutorialpanelleft)
      .field("controlsbtnpakistan", &G::controlsbtnpakistan)
      .field("controlsbtnamerican", &G::controlsbtnamerican)
      .field("dashboadbtn", &G::dashboadbtn)
      .field("once", &G::once)
      .field("totalxp", &G::totalxp)
      .field("american_totalxp", &G::american_totalxp)
      .field("signsimags", &G::signsimags)
      .field("signs", &G::signs)
      .field("loadingscreen", &G::loadingscreen)
      .field("objective", &G::objective)
      .field("disableobjects", &G::disableobjects)
      .field("enableobject", &G::enableobject)
      .field("Pakistani_style", &G::Pakistani_style)
      .field("american_style", &G::american_style)
      .field("givewayobject", &G::givewayobject)
      .field("orbitcamobject", &G::orbitcamobject)
      .field("stopobject", &G::stopobject)
      .field("trafficsignalobject", &G::trafficsignalobject)
      .field("RoundAboutObject", &G::RoundAboutObject)
      .field("dontpassobj", &G::dontpassobj)
      .field("passobject", &G::passobject)
      .field("levecounter", &G::levecounter)
      .field("manullevel", &G::manullevel)
      .field("drive", &G::drive)
      .field("autotoggleboth", &G::autotoggleboth)
      .field("indicatorbtn", &G::indicatorbtn)
      .field("otherskybox", &G::otherskybox)
      .field("lefthandobject", &G::lefthandobject)
      .field("righthandobject", &G::righthandobject)
      .field("lefthandobjectoption", &G::lefthandobjectoption)
      .field("righthandobjectoption", &G::righthandobjectoption)
      .field("hands", &G::hands)
      .field("controlsoptions", &G::controlsoptions)
      .field("controlstext", &G::controlstext)
      .field("pauseobjective", &G::pauseobjective)
      .field("lessontable", &G::lessontable)
      .field("lessonscenes", &G::lessonscenes)
      .field("freespawns", &G::freespawns)
      .field("pausetextobject", &G::pausetextobject)
      .field("levetextnumber", &G::levetextnumber)
      .field("hid", &G::hid)
      .field("levelsobjectdisable", &G::levelsobjectdisable)
      .field("cityobject", &G::cityobject)
      .field("HUD", &G::HUD)
      .field("dashboard", &G::dashboard)
      .field("cameraobject", &G::cameraobject)
      .field("choose_driving_side", &G::choose_driving_side)
      .field("Source", &G::Source)
      .field("gameplaysource", &G::gameplaysource)
      .field("Clips", &G::Clips)
      .field("gamesounds", &G::gamesounds)
      .field("randomint", &G::randomint)
      .field("freepakdrive", &G::freepakdrive)
      .field("freeamericandrive", &G::freeamericandrive)
      .field("freemodelevel", &G::freemodelevel)
      .field("AdCallerScriptComboObj", &G::AdCallerScriptComboObj)
      .field("AdCallerScriptComboObjrect", &G::AdCallerScriptComboObjrect)
      .field("carcam", &G::carcam)
      .method("enablecam", &G::enablecam)
      .method("level_startevent", &G::level_startevent)
      .method("level_complete_event", &G::level_complete_event)
      .method("level_fail_event", &G::level_fail_event)
      .method("level_restart_event", &G::level_restart_event)
      .method("level_next_event", &G::level_next_event)
      .method("level_menu_event", &G::level_menu_event)
      .method("updatecontrols", &G::updatecontrols)
      .method("buttoncontrol", &G::buttoncontrol)
      .method("tilcontrol", &G::tilcontrol)
      .method("steeringcontrol", &G::steeringcontrol)
      .method("left", &G::left)
      .method("right", &G::right)
      .method("leftside", &G::leftside)
      .method("rightside", &G::rightside)
      .method("startgame", &G::startgame)
      .method("selectedoption", &G::selectedoption)
      .method("deoption", &G::deoption)
      .method("selectedcontrol", &G::selectedcontrol)
      .method("tutorialcompletefunc", &G::tutorialcompletefunc)
      .method("levelfailfunc", &G::levelfailfunc)
      .method("setfunc", &G::setfunc)
      .method("MakeSound", &G::MakeSound)
      .method("res1", &G::res1)
      .method("res2", &G::res2)
      .method("hideman", &G::hideman);
}

void registerGoalAndHandOver(engine::Registry& r) {
  // Entries belong to the add call they are chained to, and the semicolon ends that chain. A new
  // entry for this class therefore goes before it, not after the next add.
  r.add<lastwaypoint>("lastwaypoint")
      .field("player", &lastwaypoint::player)
      .field("park", &lastwaypoint::park)
      .field("parkingwait", &lastwaypoint::parkingwait)
      .method("levelcomplete", &lastwaypoint::levelcomplete);
  // A bare add hands over the class name alone; a member added to this class later needs a chain
  // here before it has a name in the registry.
  r.add<checkparking>("checkparking");
  r.add<disableLaodingScreen>("disableLaodingScreen").method("disable", &disableLaodingScreen::disable);
}

// anim appears in two of these chains and target in three. A member string is unique only within
// its class, so the repeats are separate entries with separate pointers.
void registerCameras(engine::Registry& r) {
  // x is working state: update eases it from its present value, so a value given through this
  // entry is only where the easing begins. With speed 5 and x at 1, the turn falls from 1 toward
  // 0.25 degrees a frame. anim has to be set, as start uses it without a check.
  r.add<Camerarotation>("Camerarotation")
      .field("cameraRotateSpeed", &Camerarotation::cameraRotateSpeed)
      .field("x", &Camerarotation::x)
      .field("useOcclusion", &Camerarotation::useOcclusion)
      .field("occlusionLayerMask", &Camerarotation::occlusionLayerMask)
      .field("anim", &Camerarotation::anim)
      .method("playintro", &Camerarotation::playintro)
      .method("endintro", &Camerarotation::endintro);
  // start replaces target with a tagged object and update copies that into currentView, so values
  // given for those two are overwritten while i is 0. The starting value of i changes the script:
  // at 1 the first update takes the first target and locks the view there, before secondtarget
  // runs at 5 s; at 2 currentView is not copied at all and has to be set. cam and anim are first
  // used at 12 s and 10 s.
  r.add<CameraController>("CameraController")
      .field("transitionSpeed", &CameraController::transitionSpeed)
      .field("cam", &CameraController::cam)
      .field("anim", &CameraController::anim)
      .field("target", &CameraController::target)
      .field("currentView", &CameraController::currentView)
      .field("i", &CameraController::i)
      .method("secondtarget", &CameraController::secondtarget)
      .method("playanimation", &CameraController::playanimation)
      .method("handover", &CameraController::handover);
  // Both handles are used in every update without a check, so each has to refer to an object
  // before the first one. A larger detectionRadius makes the cast meet obstacles further to the
  // side of its line.
  r.add<CameraCollision>("CameraCollision")
      .field("camFollow", &CameraCollision::camFollow)
      .field("camSpot", &CameraCollision::camSpot)
      .field("detectionRadius", &CameraCollision::detectionRadius);
  // Three of these values do not last: smooth is set to 4 in each lateUpdate, start replaces
  // rotateAround from the target's yaw, and DistanceAway is clamped after its first use. With the
  // default limits 1 and 2 and no input, a DistanceAway of 5 serves one frame and then becomes 2.
  // minDistance must not exceed maxDistance, since std::clamp is undefined for reversed bounds.
  r.add<Camerawall>("Camerawall")
      .field("target", &Camerawall::target)
      .field("minDistance", &Camerawall::minDistance)
      .field("maxDistance", &Camerawall::maxDistance)
      .field("DistanceUp", &Camerawall::DistanceUp)
      .field("smooth", &Camerawall::smooth)
      .field("rotateAround", &Camerawall::rotateAround)
      .field("CamOcclusion", &Camerawall::CamOcclusion)
      .field("DistanceAway", &Camerawall::DistanceAway);
  r.add<zoom>("zoom")
      .field("orthoZoomSpeed", &zoom::orthoZoomSpeed)
      .field("perspectiveZoomSpeed", &zoom::perspectiveZoomSpeed)
      .field("ZoomInMin", &zoom::ZoomInMin)
      .field("ZoomInMax", &zoom::ZoomInMax);
  r.add<pinch>("pinch").field("tapCount", &pinch::tapCount).method("resettap", &pinch::resettap);
  r.add<canvasactive>("canvasactive");
  r.add<canvasobject>("canvasobject")
      .field("onewaystreet", &canvasobject::onewaystreet)
      .field("carcam", &canvasobject::carcam)
      .field("camera", &canvasobject::camera)
      .method("display", &canvasobject::display)
      .method("displayoff", &canvasobject::displayoff);
  r.add<cameraview>("cameraview")
      .field("targetPoint", &cameraview::targetPoint)
      .field("playerhead", &cameraview::playerhead)
      .field("holdGazeTimeInSeconds", &cameraview::holdGazeTimeInSeconds)
      .field("j", &cameraview::j);
  // Writing target through its field entry changes the handle and runs no code of the class,
  // whereas the setTarget entry calls the method. The two are separate routes and both need their
  // line.
  r.add<TargetFollower>("TargetFollower")
      .field("target", &TargetFollower::target)
      .field("findOwnTarget", &TargetFollower::findOwnTarget)
      .field("moveSpeed", &TargetFollower::moveSpeed)
      .field("turnSpeed", &TargetFollower::turnSpeed)
      .field("carnum", &TargetFollower::carnum)
      .method("next", &TargetFollower::next)
      .method("prev", &TargetFollower::prev)
      .method("setTarget", &TargetFollower::setTarget);
}

void registerHudAndProps(engine::Registry& r) {
  r.add<buttonactive_ongameplay>("buttonactive_ongameplay").method("delay", &buttonactive_ongameplay::delay);
  r.add<activeparkingareas>("activeparkingareas")
      .field("parkingplot", &activeparkingareas::parkingplot)
      .field("disable", &activeparkingareas::disable);
  r.add<activedriverhands>("activedriverhands")
      .field("objects", &activedriverhands::objects)
      .field("mirrors", &activedriverhands::mirrors);
  // engine is a method of this class here, not the namespace. The qualified &animatorevent::engine
  // keeps the two apart; inside the class itself the plain name would find the method first.
  r.add<animatorevent>("animatorevent")
      .field("anim", &animatorevent::anim)
      .field("panels", &animatorevent::panels)
      .method("welcome", &animatorevent::welcome)
      .method("engine", &animatorevent::engine)
      .method("belt", &animatorevent::belt)
      .method("blinker", &animatorevent::blinker)
      .method("welcomanim", &animatorevent::welcomanim)
      .method("next", &animatorevent::next)
      .method("next1", &animatorevent::next1)
      .method("next2", &animatorevent::next2)
      .method("finishtut", &animatorevent::finishtut);
  // No include is named after animators, nor after collectcoins or drawline further down, so look
  // for such a class by its name and not by a header of the same name.
  r.add<animators>("animators").field("two", &animators::two).method("two_anim", &animators::two_anim);
  r.add<arrowsGlow>("arrowsGlow")
      .field("array", &arrowsGlow::array)
      .field("timer", &arrowsGlow::timer)
      .field("ifjustoff", &arrowsGlow::ifjustoff)
      .field("newarrow", &arrowsGlow::newarrow);
  // Pakistani_style and american_style are also strings in the gamemanger chain. Each points at
  // the member of its own class, so a rename in one class leaves the other chain alone.
  r.add<scenemanager>("scenemanager")
      .field("Pakistani_style", &scenemanager::Pakistani_style)
      .field("american_style", &scenemanager::american_style)
      .field("pakbridge", &scenemanager::pakbridge)
      .field("AmericanBridge", &scenemanager::AmericanBridge);
  r.add<levelcheck>("levelcheck").field("leveobject", &levelcheck::leveobject).field("levelnum", &levelcheck::levelnum);
  r.add<movelightobjects>("movelightobjects");
}

// Four of these classes register a method called deactivate, each under its own class name. Only
// hideafter has a time entry; for the other three no delay can be set by name through this table.
void registerTimedHiders(engine::Registry& r) {
  r.add<disableafter>("disableafter").method("deactivate", &disableafter::deactivate);
  r.add<disablepanelafter>("disablepanelafter").method("deactivate", &disablepanelafter::deactivate);
  r.add<hideafter>("hideafter").field("time", &hideafter::time).method("deactivate", &hideafter::deactivate);
  r.add<inactiveafter>("inactiveafter").method("deactivate", &inactiveafter::deactivate);
  r.add<deactivatebuttons>("deactivatebuttons");
}

void registerGuide(engine::Registry& r) {
  using G = TutorialScript;
  // Several entries differ by one character, such as gasinput and gasinput2 or delay and delay1. A
  // string paired with its neighbour's pointer would still compile, so check both halves of a line
  // when adding or copying one.
  r.add<G>("TutorialScript")
      .field("playervehicels", &G::playervehicels)
      .field("controlscanvas", &G::controlscanvas)
      .field("indicatorpanel", &G::indicatorpanel)
      .field("left_mirror", &G::left_mirror)
      .field("right_mirror", &G::right_mirror)
      .field("signs", &G::signs)
      .field("gasinput", &G::gasinput)
      .field("gasinput2", &G::gasinput2)
      .field("hand", &G::hand)
      .field("hand2", &G::hand2)
      .field("handlefthand", &G::handlefthand)
      .field("toggletutorial", &G::toggletutorial)
      .field("toggletutoriallefthand", &G::toggletutoriallefthand)
      .field("togglebtn", &G::togglebtn)
      .field("togglebtnlefthand", &G::togglebtnlefthand)
      .field("datavalue", &G::datavalue)
      .field("datavalue2", &G::datavalue2)
      .field("camera", &G::camera)
      .field("buses", &G::buses)
      .field("carcamera", &G::carcamera)
      .field("controlstext", &G::controlstext)
      .method("displaypanel1", &G::displaypanel1)
      .method("displayonwaystreet", &G::displayonwaystreet)
      .method("displayonwaypedestiran", &G::displayonwaypedestiran)
      .method("displaypanelauto", &G::displaypanelauto)
      .method("displaypanel1off", &G::displaypanel1off)
      .method("enableplayercamera", &G::enableplayercamera)
      .method("gasinputzero", &G::gasinputzero)
      .method("delay", &G::delay)
      .method("delay1", &G::delay1)
      .method("stop", &G::stop)
      .method("autobtn", &G::autobtn);
  r.add<Followtrafficrules>("Followtrafficrules");
  // The base is a vehicle class of the engine, so this entry too relies on the vehicle package
  // having been added first, although it sits in a later group than the car additions.
  r.add<OnScreenControl>("OnScreenControl").inherits<engine::VehicleOnScreenControl>();
}

// Twelve of the twenty-two classes here are registered by name alone; the other ten also name
// fields or methods.
void registerCoinsAndProps(engine::Registry& r) {
  r.add<collectcoins>("collectcoins").field("source", &collectcoins::source).field("clip", &collectcoins::clip);
  r.add<coingenerate>("coingenerate").field("point", &coingenerate::point).field("prefeb", &coingenerate::prefeb);
  r.add<disablecoins>("disablecoins");
  r.add<ObjectEnabler>("ObjectEnabler")
      .field("enableobj", &ObjectEnabler::enableobj)
      .field("disableobj", &ObjectEnabler::disableobj);
  r.add<fadeout>("fadeout").method("fadeou_anim", &fadeout::fadeou_anim);
  r.add<drawline>("drawline")
      .field("startpoint", &drawline::startpoint)
      .field("endpoint", &drawline::endpoint)
      .field("mat", &drawline::mat);
  // UpdateLine is listed so that it has a name to be called by; drawline above lists data only.
  // Both chains have a mat entry, again one per class.
  r.add<Lines>("Lines").field("points", &Lines::points).field("mat", &Lines::mat).method("UpdateLine", &Lines::UpdateLine);
  r.add<roratewheel>("roratewheel");
  r.add<textureoffset>("textureoffset");
  r.add<SIGNSLOOKAT>("SIGNSLOOKAT").field("player", &SIGNSLOOKAT::player);
  r.add<getcolorfromarray>("getcolorfromarray").field("color", &getcolorfromarray::color);
  r.add<talk>("talk");
  r.add<NamesScrptss>("NamesScrptss")
      .field("Country2Str", &NamesScrptss::Country2Str)
      .field("User2CountryCounter", &NamesScrptss::User2CountryCounter)
      .field("User2NameCounter", &NamesScrptss::User2NameCounter);
  r.add<ArrowTest>("ArrowTest").field("goTarget", &ArrowTest::goTarget);
  // From here to the end of the function the classes have no chain. Each still needs its own line,
  // because nothing else in this function would give the registry its name.
  r.add<checkrewardavail>("checkrewardavail");
  r.add<collisionenter>("collisionenter");
  r.add<controlsoption>("controlsoption");
  r.add<enable_block>("enable_block");
  r.add<NewBehaviourScript>("NewBehaviourScript");
  r.add<timecontroller>("timecontroller");
  r.add<PrintAxes>("PrintAxes");
  r.add<VisualizeJoint>("VisualizeJoint");
}

}  // namespace

// The helpers above have internal linkage, so this is the way in from other files, and a new
// helper has no effect until it is called below.
void registerDrivingTypes(engine::Registry& r) {
  // The function itself serves as the key: a repeated call on the same registry returns here,
  // before the engine packages or the game's classes are added a second time.
  if (!r.once(registerDrivingTypes)) return;
  engine::registerVehicleTypes(r);  // the package the car additions extend
  registerCarAdditions(r);
  registerLessonManager(r);
  registerGoalAndHandOver(r);
  registerCameras(r);
  registerHudAndProps(r);
  registerTimedHiders(r);
  // No inherits call in this file names a traffic class, so, unlike the vehicle package, this one
  // has no game class here that depends on its place in the order.
  engine::registerTrafficTypes(r);
  registerGuide(r);
  registerCoinsAndProps(r);
}

}  // namespace game
