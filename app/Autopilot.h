#pragma once
// The app's autopilot: drives the player's car along a lesson's route with the
// keys a player would use (arrows to steer, gas and brake, Space to hold it,
// E to start the engine), and taps the controls a route point names.
//
// Routes come from content/routes/lessons.json, one per lesson and traffic
// side, and content/routes/parking.json, one per parking level, mode and
// traffic side (docs/script-format.md describes the files). A point may be
// driven to in reverse gear. A car that creeps while its on-screen wheel is
// held (one-tap parking) is driven as a player does: a finger on the wheel,
// slid sideways to steer, lifted to brake.

#include <functional>
#include <map>
#include <tuple>
#include <string>
#include <vector>

#include "engine/core/Handle.h"

namespace engine {
class Engine;
class GameObject;
class Input;
class UiSystem;
class VehicleController;
}  // namespace engine

namespace app {

struct RoutePoint {
  float x = 0, z = 0;       // on the ground
  float speedKmh = 25;      // the speed to drive towards this point
  float stopSeconds = -1;   // >= 0: come to a halt here and stand that long (game time)
  std::string tap;          // an object path to tap on reaching the point
  std::string until;        // with a stop: stand, too, until this object is active (a green light)
  std::string untilInactive;  // with a stop: stand, too, while this object is active (a walk sign)
  bool reverse = false;     // driven to backwards, in reverse gear
};

struct Route {
  std::vector<RoutePoint> points;
};

class RouteBook {
 public:
  // Throws engine::SceneFileError naming the file, the lesson and the point.
  // A file holds "lessons" (mode "lesson") or "parking" routes (each entry
  // with its "mode", "classic" or "onetap"); loading more files adds to the book.
  static RouteBook load(const std::string& path);
  void add(const std::string& path);
  // The route of a lesson for one traffic side; null when there is none.
  const Route* find(int lesson, bool rightHand) const { return find("lesson", lesson, rightHand); }
  const Route* find(const std::string& mode, int level, bool rightHand) const;

 private:
  std::map<std::tuple<std::string, int, bool>, Route> routes_;
};

class Autopilot {
 public:
  using Say = std::function<void(const std::string&)>;

  Autopilot(engine::Engine& engine, Route route, Say say);
  ~Autopilot();

  // Sets the keys for the coming frame. Call once before each frame. The drive
  // ends when the route is done (the car is held) or the car is gone (a scene
  // load): then it lets go of the keys.
  void beforeFrame();
  // Lets go of every key it holds.
  void stop();
  bool done() const { return done_; }

 private:
  void hold(const std::string& key, bool down);
  void drive(engine::VehicleController& car);
  // One-tap: the finger on the wheel, `steer` -1..1 of its half width; lifted when !down.
  void wheel(bool down, float steer);

  engine::Engine& engine_;
  engine::Input* input_;
  engine::UiSystem* ui_;
  Route route_;
  Say say_;
  size_t next_ = 0;
  bool done_ = false;
  bool gone_ = false;
  bool engineAsked_ = false;
  float standUntil_ = -1;  // game time the current stop ends; -1 when not standing
  std::map<std::string, bool> held_;
  int finger_ = -1;  // the finger on the one-tap wheel, or -1
  engine::Handle<engine::GameObject> wheel_;
  engine::Handle<engine::VehicleController> car_;  // the car it drives; it ends when the car goes
};

}  // namespace app
