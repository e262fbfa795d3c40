/*
 * Stops the player's car while a sign is explained, then lets it go, and runs a timed camera sweep
 * beside that. The panel and demo camera methods take a trigger's tag and end up in hold, which
 * saves the car's drag; displaypanel1off gives it back. While stopbool is set between the two,
 * update applies brake and drag again each frame. The sweep is a chain of delayed calls, delay to
 * delay1 to stop, which changes the pair of values that update feeds to the camera.
 */
#include "game/driving/TutorialScript.h"

#include "engine/core/Engine.h"
#include "engine/physics/Physics.h"
#include "engine/prefs/Prefs.h"
#include "engine/render/Camera.h"
#include "engine/services/Localization.h"
#include "engine/traffic/Traffic.h"
#include "engine/ui/Widgets.h"
#include "engine/vehicle/Vehicle.h"
#include "game/driving/ObjectSwitch.h"
#include "game/driving/OrbitCamera.h"
#include "game/shared/LevelState.h"
#include "game/shared/PrefKeys.h"

namespace game {

namespace {

constexpr float kSelfClose = 4;
constexpr float kForcedGas = 1;
constexpr float kHeldDrag = 1;
constexpr int kBusLesson = 25;

enum class Side { Both, Left, Right };

// One tag may have several rows. A Left or Right row needs that side's flag, while a Both row
// applies even when neither flag is set.
struct PanelRow {
  const char* tag;
  Side side;
  bool closes;
  int sign;
  const char* key;
  const char* text;  // null: the key
};

const char* const kIndicator = "While Moving Toward left turn on the left Indicator";
// Serves as the translation key. The sentence shown ends in an extra space, so its row carries a
// separate text instead of null.
const char* const kTrafficLight = "Traffic Lights Must Stop at red light and good to go on Green light";

// The panel table, in the order rows apply (a later applying row wins).
const PanelRow kPanels[] = {
    {"indicator", Side::Both, true, 0, kIndicator, nullptr},
    {"indicator1", Side::Both, true, 0, kIndicator, nullptr},
    {"Stoptrigger", Side::Both, true, 2, "This is Stop Sign when you See this sign on road Must Stop", nullptr},
    {"orbitcam", Side::Both, true, -1,
     "drag on upper portion of screen to view comming traffic or Check Auto to view automatically near intersection",
     nullptr},
    {"trafficlight", Side::Both, true, 3, kTrafficLight,
     "Traffic Lights Must Stop at red light and good to go on Green light "},
    {"roundabout", Side::Both, true, 4, "Round About a Head please reduce Speed", nullptr},
    {"bcycle", Side::Both, true, 26, "Bcycle on road side drive carefully", nullptr},
    {"crossing", Side::Both, false, 24,
     "Pedestrian Crossing ahead you must stop if pedestrian are there other wise cross", nullptr},
    {"do not over take turning", Side::Both, false, 25, "this sign indicate do not ovetake long turning vehicle",
     nullptr},
    {"nouturninstr", Side::Left, false, 7, "no u turn at intersection", nullptr},
    {"nouturninstr", Side::Right, false, 10, "no u turn at intersection", nullptr},
    {"u_turnTrigger", Side::Left, false, 8, "U Turn a head Take U turn in right Direction", nullptr},
    {"u_turnTrigger", Side::Right, false, 9, "U Turn a head Take U turn in left Direction", nullptr},
    {"no_left_turn", Side::Both, true, 27, "no left turn allowed one ways street", nullptr},
    {"no right turn", Side::Both, true, 22, "no right turn allowed busy intersection", nullptr},
    {"no entry", Side::Both, false, 21, "do not enter this road of area it is restricted use alternate path", nullptr},
    {"no parking", Side::Both, false, 23, "Parking is not allowed at anytime,find parking area to park", nullptr},
    {"noparking", Side::Both, false, 23, "parking  is not allowed here move foraward to park the car", nullptr},
    {"left_turn_anytime", Side::Left, true, 11, "take left turn any time with care", nullptr},
    {"left_turn_anytime", Side::Right, true, 12, "take right turn any time to park car", nullptr},
    {"onlyrightturn", Side::Both, true, 13, "take right turn from here one way street from left to right direction",
     nullptr},
    {"onlyleftturn", Side::Both, true, 7, "take left turn from here one way street from right to left direction",
     nullptr},
    {"dontpass", Side::Both, false, 14, "this solid line mean dont pass the vehicle", nullptr},
    {"pass", Side::Left, false, 15, "Broken line on your side mean you can pass overtake the vehicle", nullptr},
    {"pass", Side::Right, false, 16, "Broken line on your side mean you can pass overtake the vehicle", nullptr},
    {"speedlimit", Side::Both, true, 17, "this sign indicates car speed should not greater then 80", nullptr},
    {"School_zone", Side::Both, true, 18, "School Zone Ahead Reduce Your Speed", nullptr},
    {"construction_zone", Side::Both, true, 19, "Construction Zone Ahead Reduce Your Speed", nullptr},
};

// Looked up again at each use, so a car that is gone or has no body gives null and the callers
// skip that step.
engine::Rigidbody* bodyOf(const engine::Handle<engine::GameObject>& car) {
  engine::GameObject* o = car.get();
  return o ? o->getComponent<engine::Rigidbody>() : nullptr;
}

engine::VehicleController* controllerOf(const engine::Handle<engine::GameObject>& car) {
  engine::GameObject* o = car.get();
  return o ? o->getComponent<engine::VehicleController>() : nullptr;
}

void setCameraOn(const engine::Handle<engine::GameObject>& holder, bool on) {
  if (engine::GameObject* o = holder.get())
    if (auto* cam = o->getComponent<engine::Camera>()) cam->setEnabled(on);
}

}  // namespace

// Works only from its arguments and the table, so it needs no instance. When it returns false,
// panel is left as the caller passed it.
bool TutorialScript::panelFor(const std::string& tag, bool leftHand, bool rightHand, int lesson, Panel& panel) {
  bool found = false;
  if (tag == "Givewaytrigger") {
    panel = {true, 1, "", ""};
    // Only lesson 1, or lesson 4 with a traffic side set, has a sentence. In other cases the key
    // stays empty, so displaypanel1 keeps the old sentence but still puts in sign 1.
    if (lesson == 1)
      panel.key = "A yield or give way sign indicates that driver must stop if necessary or slow down the speed to give "
                  "path to other Vehicle";
    else if (lesson == 4 && (leftHand || rightHand))
      panel.key = "Giveway to vehical which are coming from right or already in the intersection";
    panel.text = panel.key;
    return true;
  }
  // The loop does not stop at the first match. With both side flags set, "pass" matches its Left
  // row and then its Right row, so sign 16 replaces sign 15.
  for (const PanelRow& row : kPanels) {
    if (tag != row.tag) continue;
    if ((row.side == Side::Left && !leftHand) || (row.side == Side::Right && !rightHand)) continue;
    panel = {row.closes, row.sign, row.key, row.text ? row.text : row.key};
    found = true;
  }
  return found;
}

void TutorialScript::start() {
  cameraview = false;
  // Without a stored choice car 0 is used. If the list yields no object, currentplayer keeps the
  // value it had.
  const int car = engine().prefs().getInt(keys::whichcar, 0);
  if (engine::GameObject* o = element(playervehicels, car)) currentplayer = o;
}

void TutorialScript::setPedals(bool pressed) {
  if (auto* g = gasinput.get()) g->pressed = pressed;
  if (auto* g = gasinput2.get()) g->pressed = pressed;
}

void TutorialScript::setCarCamera(bool on) { setCameraOn(carcamera, on); }

void TutorialScript::hold(bool pedals) {
  // The drag is saved only on the first hold. A second panel opening while the car is held would
  // otherwise save the holding drag of 1, and closing would then leave the car with that instead
  // of its own.
  if (!holding_) {
    if (const engine::Rigidbody* body = bodyOf(currentplayer)) heldDrag_ = body->drag();
    holding_ = true;
  }
  if (engine::Rigidbody* body = bodyOf(currentplayer)) body->setDrag(kHeldDrag);
  if (engine::VehicleController* car = controllerOf(currentplayer)) car->brakeInput = 1;
  if (pedals) setPedals(false);
  setShown(controlscanvas, false);
  // Makes update repeat the brake and drag each frame, so values written elsewhere in between do
  // not release the car.
  stopbool = true;
  // This panel keeps its own time: an earlier panel's close and pedal release are dropped.
  cancelInvoke(&TutorialScript::displaypanel1off);
  cancelInvoke(&TutorialScript::gasinputzero);
}

// An unknown tag still holds the car and shows the panel, with the sentence and picture it last
// had and no timed close.
void TutorialScript::displaypanel1(const std::string& tag) {
  engine::Prefs& prefs = engine().prefs();
  const bool lht = prefs.getInt(keys::pakistani_style) == 1;
  const bool rht = prefs.getInt(keys::american_style) == 1;
  Panel panel;
  const bool known = panelFor(tag, lht, rht, shared::Levelselection::levelnum, panel);
  // Must come before the timed close is scheduled below, because hold cancels a pending
  // displaypanel1off and would remove the new one too.
  hold(true);
  if (known) {
    if (!panel.key.empty()) {
      if (engine::LocalizedText* binding = controlstext.get()) binding->setKey(panel.key);
      if (engine::GameObject* textObject = childAt(indicatorpanel.get(), 0))
        if (auto* text = textObject->getComponent<engine::Text>()) text->setText(panel.text);
    }
    // A sign of -1 or one beyond the list leaves the current picture, so a short signs list is
    // tolerated.
    if (panel.sign >= 0 && panel.sign < static_cast<int>(signs.size()))
      if (engine::GameObject* imageObject = childAt(indicatorpanel.get(), 1))
        if (auto* image = imageObject->getComponent<engine::Image>())
          image->setSprite(signs[static_cast<size_t>(panel.sign)]);
    if (tag == "indicator") setShown(left_mirror, true);
    if (tag == "indicator1") setShown(right_mirror, true);
    // The hints depend on the traffic side: with neither preference set to 1 only the hand
    // appears, and with both set both groups do.
    if (tag == "orbitcam") {
      setShown(hand, true);
      if (lht) {
        setShown(toggletutorial, true);
        setShown(hand2, true);
      }
      if (rht) {
        setShown(toggletutoriallefthand, true);
        setShown(handlefthand, true);
      }
    }
    if (panel.closes) invoke(&TutorialScript::displaypanel1off, kSelfClose);
  }
  setShown(indicatorpanel, true);
}

// The car is held for whatever tag arrives, even when no demo camera matches. No close is
// scheduled here, and hold drops a pending one, so the car stays held until displaypanel1off is
// called. That call does not switch the car's camera back on; enableplayercamera does.
void TutorialScript::displayonwaystreet(const std::string& tag) {
  engine::Prefs& prefs = engine().prefs();
  auto show = [this](long long i) {
    setShownAt(camera, i, true);
    setCarCamera(false);
  };
  if (tag == "onewaystreet") show(0);
  if (tag == "no_u_turn") {
    if (prefs.getInt(keys::pakistani_style) == 1) show(1);
    if (prefs.getInt(keys::american_style) == 1) show(2);
  }
  if (tag == "road_closed") show(3);
  if (tag == "no entry") show(5);
  hold(true);
}

void TutorialScript::displayonwaypedestiran(const std::string& tag) {
  if (tag == "pedestiran") {
    setShownAt(camera, 4, true);
    setCarCamera(false);
  }
  // Leaves the gas pedals as they are, unlike the other holds; the brake and drag still apply.
  hold(false);
}

// Only arms the sweep. It starts in update once a toggle is on as well, so arming with both
// toggles off waits for one.
void TutorialScript::displaypanelauto(const std::string& tag) {
  if (tag == "autoarbit") cameraview = true;
}

void TutorialScript::displaypanel1off() {
  setShown(indicatorpanel, false);
  if (engine::VehicleController* car = controllerOf(currentplayer)) car->brakeInput = 0;
  engine().time().setTimeScale(1);
  setPedals(true);
  // Cleared so that update stops braking; otherwise the next frame would undo the release.
  stopbool = false;
  // A close without a hold before it leaves the drag alone, so a stale saved value is never
  // written to the car.
  if (holding_) {
    if (engine::Rigidbody* body = bodyOf(currentplayer)) body->setDrag(heldDrag_);
    holding_ = false;
  }
  setShown(controlscanvas, true);
  for (const auto* o : {&left_mirror, &right_mirror, &hand, &toggletutorial, &hand2, &toggletutoriallefthand,
                        &handlefthand})
    setShown(*o, false);
  // Drops the release left from an earlier close, so two closes in quick succession still give a
  // full second of gas counted from the later one.
  cancelInvoke(&TutorialScript::gasinputzero);
  invoke(&TutorialScript::gasinputzero, kForcedGas);
  if (shared::Levelselection::levelnum == kBusLesson) {
    engine::Prefs& prefs = engine().prefs();
    // The pakistani_style preference is tested first, so it decides when both are 1.
    const long long side = prefs.getInt(keys::pakistani_style) == 1 ? 0 : prefs.getInt(keys::american_style) == 1 ? 1 : -1;
    if (engine::GameObject* bus = element(buses, side)) {
      if (auto* ai = bus->getComponent<engine::TrafficCarController>()) ai->setEnabled(true);
      if (auto* mover = bus->getComponent<engine::TrafficCarMover>()) mover->setEnabled(true);
    }
  }
}

void TutorialScript::enableplayercamera() { setCarCamera(true); }

void TutorialScript::gasinputzero() { setPedals(false); }

void TutorialScript::update() {
  if (stopbool) {
    if (engine::Rigidbody* body = bodyOf(currentplayer)) body->setDrag(kHeldDrag);
    if (engine::VehicleController* car = controllerOf(currentplayer)) car->brakeInput = 1;
  }
  const engine::Toggle* a = togglebtn.get();
  const engine::Toggle* b = togglebtnlefthand.get();
  // Either toggle is enough, and a missing one counts as off. The result is rebuilt every frame
  // and so replaces a value set through autobtn.
  autocamview = (a && a->isOn()) || (b && b->isOn());
  if (!autocamview || !cameraview) return;
  // Another kind of player camera, or none, fails the cast and is not turned, but the timed chain
  // below still runs and ends the sweep.
  if (auto* cam = dynamic_cast<OrbitCamera*>(engine::VehicleSceneManager::playerCamera()))
    cam->viewcam(datavalue, datavalue2);
  // Without this flag each frame of the sweep would queue another chain, and the overlapping calls
  // would keep changing the values. Once started, the chain runs to its end even if the toggle is
  // switched off.
  if (!lookScheduled_) {
    lookScheduled_ = true;
    invoke(&TutorialScript::delay, 2);
  }
}

// Ends the first swing. The camera still gets viewcam calls with zeros, which keep restarting its
// reset timer, so the view holds during the pause.
void TutorialScript::delay() {
  datavalue = 0;
  datavalue2 = 0;
  invoke(&TutorialScript::delay1, 2);
}

// Swings back for twice as long. At 50 frames per second X gains 40 in the first 2 s and loses 80
// in these 4 s, ending 40 to the other side, while Y rises by 10 and falls by 10, apart from the
// small drift.
void TutorialScript::delay1() {
  datavalue = -0.4f;
  datavalue2 = 0.05f;
  invoke(&TutorialScript::stop, 4);
}

// Puts back the starting pair and clears both flags, so the next "autoarbit" begins the same sweep
// from its first swing.
void TutorialScript::stop() {
  datavalue = 0.4f;
  datavalue2 = -0.1f;
  cameraview = false;
  lookScheduled_ = false;
}

void TutorialScript::autobtn(bool value) { autocamview = value; }

}  // namespace game
