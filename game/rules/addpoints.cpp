/*
 * Drives the lesson's hints and pop-ups from the car's state and from progress flags kept in
 * preferences. update() runs a fixed series of steps each frame; most test a flag and some set
 * one, so a later step can act on a change made earlier in the same frame. Hints exist in two
 * sets, and the layout preferences decide which is shown. The turn methods funnel into verdict(),
 * which spends an armed flag, shows a message, adds points and schedules the indicators to go off.
 */
#include "game/rules/addpoints.h"

#include "engine/core/Engine.h"
#include "engine/prefs/Prefs.h"
#include "engine/vehicle/VehicleController.h"
#include "engine/vehicle/VehicleSceneManager.h"
#include "game/driving/CarController.h"
#include "game/rules/RuleHelpers.h"
#include "game/shared/LevelState.h"

namespace game {

engine::Handle<addpoints> addpoints::instance;

namespace {

using engine::IndicatorState;

constexpr int kLastLessonScene = 6;  // the indicator hint shows in scenes 0..6 only
constexpr float kIndicatorOffDelay = 0.8f;
constexpr int kBeltPoints = 50;
constexpr int kIndicatorPoints = 30;

// An empty handle is ignored, so a scene may leave out one of the layouts' images.
void setSprite(const engine::Handle<engine::Image>& image, const std::string& sprite) {
  if (engine::Image* i = image.get()) i->setSprite(sprite);
}

}  // namespace

// The found object is cached and searched for again once the handle is empty. The result is null
// when there is no engine or no such object, so callers must test it.
addpoints* addpoints::Instance() {
  if (addpoints* a = instance.get()) return a;
  if (!engine::Engine::exists()) return nullptr;
  instance = engine::Engine::get().findObjectOfType<addpoints>();
  return instance.get();
}

// The two layouts are independent preferences, both 0 by default: with neither set, layoutPair()
// shows nothing, and with both set it switches both objects.
bool addpoints::leftLayout() const { return engine().prefs().getInt(keys::control_pakistani_style, 0) == 1; }
bool addpoints::rightLayout() const { return engine().prefs().getInt(keys::control_american_style, 0) == 1; }

void addpoints::layoutPair(const ObjectRef& leftHandTraffic, const ObjectRef& rightHandTraffic, bool on) const {
  if (leftLayout()) setShown(leftHandTraffic, on);
  if (rightLayout()) setShown(rightHandTraffic, on);
}

void addpoints::popUp(const ObjectRef& panel, const engine::Handle<engine::Text>& text, const std::string& message) {
  if (engine::Text* t = text.get()) t->setText(message);
  setShown(panel, true);
}

// The belt has to be dealt with again after every start, while the other progress flags are not
// reset here.
void addpoints::start() { engine().prefs().setInt(keys::seatbelt, 0); }

void addpoints::update() {
  engine::Prefs& prefs = engine().prefs();
  CarController& car = CarController::Instance();
  engine::VehicleController* player = engine::VehicleSceneManager::playerVehicle();
  const bool playerEngine = player && player->engineRunning();
  const bool playerEngineOff = player && !player->engineRunning();

  // 1. Engine-button look.
  const std::string& look = car.engineRunning() ? texture : offengine;
  // This look follows the CarController's engine state, whereas the steps using `playerEngine` ask
  // the vehicle manager's player car, which may be null.
  setSprite(starttbutton, look);
  setSprite(starttbuttonhands, look);

  // 2. Indicator hint, while the walkthrough's indicator step is open.
  if (prefs.getInt(keys::blinbker, 0) == 0 && car.engineRunning() && !car.leftblink) {
    // Only showing the indicator hint depends on the scene; the engine hint is hidden in later
    // scenes too.
    const bool lessonScene = engine().activeSceneBuildIndex() <= kLastLessonScene;
    if (leftLayout()) {
      setShown(engineanimobej, false);
      if (lessonScene) setShown(rightindicatorobjec, true);
    }
    if (rightLayout()) {
      if (lessonScene) setShown(rightindicatorobjecleft, true);
      setShown(engineanimobejleft, false);
    }
  }

  // 3. Gas hint, once the indicator step is done.
  if (car.engineRunning() && prefs.getInt(keys::blinbker, 0) == 1 && prefs.getInt(keys::gas, 0) == 0) {
    layoutPair(gasobject, gasamerican, true);
    // Setting the gas flag keeps this step from running again. Setting the tutorial flag silences
    // the warning of step 5 and lets step 12 hide the gas hint.
    prefs.setInt(keys::gas, 1);
    prefs.setInt(keys::tutorial, 1);
  }

  // 4. Mirror highlights.
  if (car.indicatorState == IndicatorState::Left) {
    // Both layouts' mirrors are switched together. With the indicator off neither branch runs, so
    // a highlight stays until offindicatoreday() clears it.
    setShown(left_mirror, true);
    setShown(us_left_mirror, true);
    setShown(right_mirror, false);
    setShown(us_right_mirror, false);
  } else if (car.indicatorState == IndicatorState::Right) {
    setShown(right_mirror, true);
    setShown(us_right_mirror, true);
    setShown(left_mirror, false);
    setShown(us_left_mirror, false);
  }

  // 5. Driving off without the left indicator.
  if (!car.leftblink && car.gasInput > 0 && !once && prefs.getInt(keys::seatbelt, 0) == 1 &&
      prefs.getInt(keys::tutorial, 0) == 0) {
    popUp(negative, pointtextred, "TURN ON BLINKER");
    // Holds the warning back while the gas stays pressed; step 6 and seatbeltbool() clear it
    // again.
    once = true;
  }

  // 6. The walkthrough's indicator step.
  if (car.leftblink && playerEngine && prefs.getInt(keys::blinbker, 0) == 0) {
    once = false;
    popUp(blinker, blinkertext, "Left Indicator");
    car.leftblink = false;
    // Closes this step, and on the next frame step 3 can see it and show the gas hint.
    prefs.setInt(keys::blinbker, 1);
  }

  // 7. Driving off without the seat belt.
  if (prefs.getInt(keys::seatbelt, 0) == 0 && car.gasInput > 0 && playerEngine) {
    popUp(negative, pointtextred, "NO SEATBELT");
    // Set although no belt was fastened, so that the warning does not come back every frame. The
    // flag therefore means the belt was dealt with, and step 8 hides the belt hint in this same
    // frame.
    prefs.setInt(keys::seatbelt, 1);
  }

  // 8. Belt hints.
  if (prefs.getInt(keys::seatbelt, 0) == 1) layoutPair(beltanimobject, beltanimobjectleft, false);

  // 9. Gas with the engine off; the engine hint goes once the engine runs.
  if (car.gasInput > 0 && playerEngineOff) {
    // Nothing latches this warning: it is shown again on each frame while the gas is pressed with
    // the engine off. Without a player car neither branch runs.
    popUp(negative, pointtextred, "Start Engine");
    layoutPair(engineanimobej, engineanimobejleft, true);
  } else if (playerEngine) {
    layoutPair(engineanimobej, engineanimobejleft, false);
  }

  // 10. The engine button was used: its animations stop.
  if (prefs.getInt(keys::engineon, 0) == 1) {
    if (engine::Animator* a = enginebtnpak.get()) a->setEnabled(false);
    if (engine::Animator* a = enginebtnUS.get()) a->setEnabled(false);
  }

  // 11. A turn zone entered with no indicator.
  if (noblinker) {
    popUp(negative, pointtextred, "TURN ON BLINKER on Turning");
    noblinker = false;
  }

  // 12. The gas hint goes once the gas is pressed.
  if (car.gasInput > 0 && prefs.getInt(keys::tutorial, 0) == 1) layoutPair(gasobject, gasamerican, false);
}

void addpoints::seatbeltbool() {
  engine::Prefs& prefs = engine().prefs();
  setShown(seatbeltbtn, false);
  setShown(seatbeltbtnright, false);
  popUp(seatbeltpoint, seatbeltpointtext, "SEAT BELT +50XP");
  rules::addScore(kBeltPoints);
  // Lets step 5 warn about the indicator again, now that the belt flag it requires is set.
  once = false;
  prefs.setInt(keys::seatbelt, 1);
  setSprite(sealtbeltimage, belton);
  setSprite(sealtbelt_america, belton);
  // With the tutorial flag still clear, the hints move on from the belt to the engine.
  if (prefs.getInt(keys::tutorial, 0) == 0) {
    layoutPair(beltanimobject, beltanimobjectleft, false);
    layoutPair(engineanimobej, engineanimobejleft, true);
  }
}

void addpoints::startengine() {
  engine::VehicleController* player = engine::VehicleSceneManager::playerVehicle();
  if (!player) return;  // no car to start
  player->toggleEngine();
  setSprite(starttbutton, texture);
  setSprite(starttbuttonhands, texture);
  popUp(positive, pointtext, "Engine Start");
  // Read by step 10 of update(), which then stops the button animations.
  engine().prefs().setInt(keys::engineon, 1);
}

void addpoints::restart() { engine().loadScene(engine().activeSceneBuildIndex()); }

void addpoints::offindicatoreday() {
  // Without a player car the highlights are still cleared.
  if (engine::VehicleController* player = engine::VehicleSceneManager::playerVehicle())
    player->indicatorState = IndicatorState::Off;
  setShown(left_mirror, false);
  setShown(right_mirror, false);
  setShown(us_left_mirror, false);
  setShown(us_right_mirror, false);
}

// Takes the flag by reference and clears it at the end, so each arming gives one message and one
// score however often the zone calls. The delayed call then puts out the indicator and the mirror
// highlights.
void addpoints::verdict(bool& armed, bool green, const char* longText, const char* shortText, int longPoints,
                        int shortPoints) {
  if (!armed) return;
  // The long texts (and the deduction) only once a lesson has been won and
  // past lesson 0.
  const bool longForm = engine().prefs().getInt(keys::level, 0) != 0 && shared::Levelselection::levelnum >= 1;
  if (green)
    popUp(positive, pointtext, longForm ? longText : shortText);
  else
    popUp(negative, pointtextred, longForm ? longText : shortText);
  // For rightturn_2() the long form takes 30 points, while the short form passes 0 and shows only
  // the message. The leftturn() pair gives 30 in either form.
  const int points = longForm ? longPoints : shortPoints;
  if (points != 0) rules::addScore(points);
  armed = false;
  invoke(&addpoints::offindicatoreday, kIndicatorOffDelay);
}

// This and rightturn_2() both spend `left`, while leftturn() and leftturn_2() both spend `right`.
// Calling one of a pair leaves nothing for the other until the flag is raised again.
void addpoints::rightturn() { verdict(left, false, "Wrong blinker", "Wrong blinker", 0, 0); }
void addpoints::leftturn() {
  verdict(right, true, "Left Indicator +30XP!", "30XP!", kIndicatorPoints, kIndicatorPoints);
}
void addpoints::rightturn_2() { verdict(left, false, "Wrong blinker -30xp!", "Wrong blinker", -kIndicatorPoints, 0); }
void addpoints::leftturn_2() {
  verdict(right, true, "Right Indicator +30XP!", "30XP", kIndicatorPoints, kIndicatorPoints);
}

}  // namespace game
