/*
 * Keeps a table of the game's static variables, so that they can be reset and read by name. Each
 * entry pairs a name with small functions that put the static back to its start value, give it as
 * text and tell whether it still holds that start value. The value() overloads build the entries,
 * one overload per sort of static, and the reset and read functions walk the table. Start values
 * of numbers and flags are copied when the table is built, so it has to be built before the game
 * changes any of them.
 */
#include "game/Statics.h"

#include <atomic>
#include <stdexcept>
#include <type_traits>

#include "engine/core/GameObject.h"
#include "game/driving/CarController.h"
#include "game/driving/DashboardDisplay.h"
#include "game/driving/OrbitCamera.h"
#include "game/driving/SmallBehaviours.h"
#include "game/driving/activeparkingareas.h"
#include "game/driving/buttonactive_ongameplay.h"
#include "game/driving/gamemanger.h"
#include "game/driving/lastwaypoint.h"
#include "game/frontend/AdsCallerManager.h"
#include "game/frontend/Levelselection.h"
#include "game/frontend/RectangleBannerAd_aa.h"
#include "game/garage/PainterHelpers.h"
#include "game/garage/TexturePainter.h"
#include "game/garage/paintcontroller.h"
#include "game/garage/platecontroller.h"
#include "game/garage/textureController.h"
#include "game/garage/upgradestore.h"
#include "game/parking/Gamemanager_rooftop.h"
#include "game/parking/ParkingGuide.h"
#include "game/parking/TimeBody.h"
#include "game/parking/gamemangerparking.h"
#include "game/parking/gamemangerparkingsteering.h"
#include "game/rules/Crossings.h"
#include "game/rules/Giveway.h"
#include "game/rules/Stopsgin.h"
#include "game/rules/Walkers.h"
#include "game/rules/addpoints.h"
#include "game/rules/leftlanetrigger.h"
#include "game/rules/signalpoints.h"
#include "game/shared/LevelState.h"

namespace game {

namespace {

// The branches are chosen at compile time, because std::to_string does not accept a string. Flags
// get their own branch since to_string would turn true into "1". Floating-point values come out
// with six decimals, so 0.5 reads as "0.500000".
template <class T>
std::string text(const T& v) {
  if constexpr (std::is_same_v<T, bool>)
    return v ? "true" : "false";
  else if constexpr (std::is_same_v<T, std::string>)
    return v;
  else
    return std::to_string(v);
}

// A number or a flag: its start value is the one it holds when the table is
// made, before the game runs (its declaration's constant initialiser).
template <class T>
GameStatic value(std::string name, T& field) {
  // start is a copy kept inside the functions, while field refers to the static itself, which
  // outlives them. If a static is declared as 3 and the game has set it to 7, read gives "7", the
  // start test gives false, and reset brings back 3.
  const T start = field;
  return {std::move(name), [&field, start] { field = start; }, [&field] { return text(field); },
          [&field, start] { return field == start; }};
}
template <class T>
GameStatic value(std::string name, std::atomic<T>& field) {
  // An atomic cannot be copied, so its plain value is loaded and kept instead. This overload is
  // more specialised than the general one above, so the compiler picks it for atomics.
  const T start = field.load();
  return {std::move(name), [&field, start] { field = start; }, [&field] { return text(field.load()); },
          [&field, start] { return field.load() == start; }};
}

// A handle to a component (an `instance`): starts as none; reads as the path of
// its object.
template <class T>
GameStatic value(std::string name, engine::Handle<T>& field) {
  // The start test asks for the handle's life block, not whether the handle leads to an object
  // now, which is what the text is based on. Reading "none" is therefore not the same question as
  // being at the start value.
  return {std::move(name), [&field] { field = nullptr; },
          [&field] { return field ? field->gameObject().path() : std::string("none"); },
          [&field] { return field.lifeBlock() == nullptr; }};
}
template <class T, class H>
GameStatic value(std::string name, shared::ManagerHandle<T, H>& field) {
  // Two conditions must hold for the start state: the handle is missing and its result is null.
  // Either one alone does not count as untouched.
  return {std::move(name), [&field] { field = nullptr; },
          [&field] { return field ? field.get()->gameObject().path() : std::string("none"); },
          [&field] { return field.missing() && field.result() == nullptr; }};
}

// A hook another part sets (a std::function): starts as none.
template <class F>
GameStatic value(std::string name, std::function<F>& field) {
  // A callable has no value to print, so the text only says whether one is set. Assigning nullptr
  // empties a std::function.
  return {std::move(name), [&field] { field = nullptr; }, [&field] { return std::string(field ? "set" : "none"); },
          [&field] { return !field; }};
}

}  // namespace

// The table is built on the first call and the same one is returned after that. A name is the
// owner, a dot and the member; resetStatics(owner) relies on that form, and readStatic returns the
// first match, so names must be unique. The owner is only text: the Levelselection entries come
// from two different classes, yet are reset together. A new static has to be added here to be
// reset or read.
const std::vector<GameStatic>& gameStatics() {
  static const std::vector<GameStatic> all = {
      // Each static by its name, as `get static` reads it. Numbers and flags
      // start at the value they are declared with; handles and hooks as none.
      // The level and mode state (game/shared/LevelState.h).
      value("Levelselection.levelnum", shared::Levelselection::levelnum),
      value("Levelselection.loadfromlevelselection", shared::Levelselection::loadfromlevelselection),
      value("Levelselection.frommenu", shared::Levelselection::frommenu),
      value("Levelselection.instance", Levelselection::instance),
      value("gamemanger.instance", shared::gamemanger::instance),
      value("gamemanger.lernova", shared::gamemanger::lernova),
      value("gamemanger.parkingmode", shared::gamemanger::parkingmode),
      value("gamemangerparking.instance", shared::gamemangerparking::instance),
      value("gamemangerparking.lernova", shared::gamemangerparking::lernova),
      value("gamemangerparking.parkingmode", shared::gamemangerparking::parkingmode),
      value("gamemangerparking.parkingmodenew", shared::gamemangerparking::parkingmodenew),
      value("ArrowDirection.totalwaypoint", shared::ArrowDirection::totalwaypoint),
      // Driving.
      value("lastwaypoint.p1", lastwaypoint::p1),
      value("lastwaypoint.p2", lastwaypoint::p2),
      value("lastwaypoint.p3", lastwaypoint::p3),
      value("lastwaypoint.p4", lastwaypoint::p4),
      value("CarController.instance", CarController::instance),
      value("DashboardDisplay.instance", DashboardDisplay::instance),
      value("OrbitCamera.camerachangebool", OrbitCamera::camerachangebool),
      value("activeparkingareas.instance", activeparkingareas::instance),
      value("buttonactive_ongameplay.rewindPlaying", buttonactive_ongameplay::rewindPlaying),
      // Rules: the zones' shared flags.
      value("addpoints.instance", addpoints::instance),
      value("Stopsgin.checkbool", Stopsgin::checkbool),
      value("signalpoints.checkbool", signalpoints::checkbool),
      value("signalpoints.once", signalpoints::once),
      value("Giveway.checkbool", Giveway::checkbool),
      value("leftlanetrigger.leftlane", leftlanetrigger::leftlane),
      value("check_crossing.inped", check_crossing::inped),
      value("pedestiran_point.once_point", pedestiran_point::once_point),
      value("People_AI.oncarsight", People_AI::oncarsight),
      value("BcyclePeople_AI.oncarsight", BcyclePeople_AI::oncarsight),
      value("NamesScrptss.Name2Str", NamesScrptss::Name2Str),
      // Parking.
      value("gamemangerparkingsteering.instance", gamemangerparkingsteering::instance),
      value("gamemangerparkingsteering.lernova", gamemangerparkingsteering::lernova),
      value("gamemangerparkingsteering.parkingmodeontap", gamemangerparkingsteering::parkingmodeontap),
      value("Gamemanager_rooftop.instance", Gamemanager_rooftop::instance),
      value("TimeBody.instance_", TimeBody::instance_),
      value("waypointparking.parkingp1", waypointparking::parkingp1),
      value("waypointparking.parkingp2", waypointparking::parkingp2),
      value("waypointparking.parkingp3", waypointparking::parkingp3),
      value("waypointparking.parkingp4", waypointparking::parkingp4),
      // The garage.
      value("TexturePainter.decalvalue", TexturePainter::decalvalue),
      value("clearsticker.clearbool", clearsticker::clearbool),
      value("paintcontroller.instance", paintcontroller::instance),
      value("paintcontroller.selecteditem", paintcontroller::selecteditem),
      value("textureController.instance", textureController::instance),
      value("textureController.selecteditem", textureController::selecteditem),
      value("platecontroller.instance", platecontroller::instance),
      value("upgradestore.instance", upgradestore::instance),
      // Advertising.
      value("AdsCallerManager._instance", AdsCallerManager::_instance),
      value("AdsCallerManager.BannerAdCounter", AdsCallerManager::BannerAdCounter),
      value("RectangleBannerAd_aa.BannerAdCounter", RectangleBannerAd_aa::BannerAdCounter),
  };
  return all;
}

// Made before the game runs, while every static still holds its declared value.
[[maybe_unused]] const std::vector<GameStatic>& kTableMadeAtStart = gameStatics();

// Goes through the table in order and writes every start value back, whether or not the static has
// changed.
void resetStatics() {
  for (const GameStatic& s : gameStatics()) s.reset();
}

// Resets the statics of one owner, given without the dot. An owner that matches no entry resets
// nothing and raises no error.
void resetStatics(std::string_view owner) {
  // The length test comes first so that the character after the owner exists. That character must
  // be a dot, which keeps longer names apart: "gamemangerparking" has 17 characters and matches
  // "gamemangerparking.lernova", but in "gamemangerparkingsteering.lernova" the character at index
  // 17 is an s, so that entry is left alone.
  for (const GameStatic& s : gameStatics())
    if (s.name.size() > owner.size() && s.name.compare(0, owner.size(), owner) == 0 && s.name[owner.size()] == '.')
      s.reset();
}

// The name must match in full, including case, and the text is made from the value the static
// holds at the time of the call.
std::string readStatic(const std::string& name) {
  for (const GameStatic& s : gameStatics())
    if (s.name == name) return s.read();
  // Reached only when no entry has the name; the message then lists every known name to help with
  // a misspelt one.
  std::string known;
  for (const GameStatic& s : gameStatics()) known += (known.empty() ? "" : ", ") + s.name;
  throw std::invalid_argument("no static \"" + name + "\"; known: " + known);
}

}  // namespace game
