/*
 * Describes the lesson components to the engine's global registry, pairing a text name with each
 * class, field and method that scenes may use. Three helpers each fill in one group of classes,
 * and the public function at the end runs them in turn, a single time per process. The helpers
 * create no components and keep no state; their whole effect is on the registry passed in. Each
 * text name repeats its C++ name exactly, odd spellings included, and the compiler does not check
 * that the two agree.
 */
#include "game/driving/LessonTypes.h"

#include "engine/scene_io/Registry.h"
#include "game/driving/CameraCollision.h"
#include "game/driving/CameraController.h"
#include "game/driving/Camerarotation.h"
#include "game/driving/Camerawall.h"
#include "game/driving/TargetFollower.h"
#include "game/driving/cameraview.h"
#include "game/driving/canvasactive.h"
#include "game/driving/canvasobject.h"
#include "game/driving/checkparking.h"
#include "game/driving/disableLaodingScreen.h"
#include "game/driving/gamemanger.h"
#include "game/driving/lastwaypoint.h"
#include "game/driving/pinch.h"
#include "game/driving/zoom.h"
#include "game/frontend/AdsCallerManager.h"
#include "game/frontend/RectangleBannerAd_aa.h"

namespace game {

namespace {

// The member pointers are formed outside the class, so every member listed here must stay
// accessible from this function. Making one private, or renaming it without changing its pointer
// here, stops the build.
void registerLessonManager(engine::Registry& r) {
  using G = gamemanger;
  // The whole list is one chained expression on what add returns, ended by a single semicolon, so
  // a new entry goes before the last line's end. Watch near twins such as left and leftside or
  // Tutorialpanel and Tutorialpanelleft: a string paired with the wrong member of the same type
  // still compiles. If a C++ member is renamed, keeping its string keeps the name that scenes use.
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

// Each add needs the complete class, as do the member pointers, so a component added to this group
// also needs its header included above.
void registerGoalAndHandOver(engine::Registry& r) {
  r.add<lastwaypoint>("lastwaypoint")
      .field("player", &lastwaypoint::player)
      .field("park", &lastwaypoint::park)
      .field("parkingwait", &lastwaypoint::parkingwait)
      .method("levelcomplete", &lastwaypoint::levelcomplete);
  // Registered by name alone: no field can be set from a scene and no method bound until one is
  // chained on here.
  r.add<checkparking>("checkparking");
  // Has no scene fields; disable is the one method offered for binding, so code that refers to it
  // by name depends on this entry.
  r.add<disableLaodingScreen>("disableLaodingScreen").method("disable", &disableLaodingScreen::disable);
}

// Names such as target and anim recur among these classes. Each is given on its own class's chain
// with that class's own pointer, so a block copied for a new camera needs its class changed in
// every pointer as well as in add.
void registerCameras(engine::Registry& r) {
  r.add<Camerarotation>("Camerarotation")
      .field("cameraRotateSpeed", &Camerarotation::cameraRotateSpeed)
      .field("x", &Camerarotation::x)
      .field("useOcclusion", &Camerarotation::useOcclusion)
      .field("occlusionLayerMask", &Camerarotation::occlusionLayerMask)
      .field("anim", &Camerarotation::anim)
      .method("playintro", &Camerarotation::playintro)
      .method("endintro", &Camerarotation::endintro);
  // Mixes values and calls: the fields are what a scene may set, while secondtarget, playanimation
  // and handover are offered for binding by name.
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
  // Fields only, so nothing on this component can be bound as a method; the same holds for
  // Camerawall, zoom and cameraview below.
  r.add<CameraCollision>("CameraCollision")
      .field("camFollow", &CameraCollision::camFollow)
      .field("camSpot", &CameraCollision::camSpot)
      .field("detectionRadius", &CameraCollision::detectionRadius);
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
  // tapCount is registered as a field, so a scene may supply its starting value.
  r.add<pinch>("pinch").field("tapCount", &pinch::tapCount).method("resettap", &pinch::resettap);
  // Like checkparking, this exposes neither fields nor methods; the entry makes just the type
  // known under its name.
  r.add<canvasactive>("canvasactive");
  // display and displayoff are registered separately, so a scene binds each one by its own name.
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
  // Both target and setTarget are exposed: the first as a plain field, the second as a call, so a
  // scene can wire the target either way.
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

}  // namespace

// Takes no registry argument and fills only the global one; a separate registry gains nothing from
// this call.
void registerDrivingLessonTypes() {
  // The static's initialiser does the work, so the first call runs all three groups and a second
  // call finds done set and returns. The language makes concurrent first calls wait for the one
  // running it. If a group throws, done stays unset and the next call starts again from the first
  // group. None of the groups may call this function, since re-entering the initialiser is
  // undefined behaviour.
  static const bool done = [] {
    engine::Registry& r = engine::Registry::global();
    // No group uses a result of another, so a new group can be added as one more call before the
    // return.
    registerLessonManager(r);
    registerGoalAndHandOver(r);
    registerCameras(r);
    // The value carries no outcome; it only gives the static something to hold.
    return true;
  }();
  (void)done;
}

}  // namespace game
