#pragma once
// The game's rules for the traffic package's cars and lights.
//
// TrafficEnabler: the player's car entering switches the traffic groups
//   `tarfficon` on when the device has more than `RammmSize` MB; leaving
//   switches them off and removes the zone 0.2 s later. TrafficEnabler1
//   switches them on with no memory test and nothing on leaving.
// traffic_cars_control, on a crossing light: a traffic car (tagged "Car",
//   with a TrafficCarController) arriving while people may go is held (its
//   body kinematic); each held car is let go 2 s after it first waited there.
// traffic_cars_control1, on a traffic car: its ray (20 m) meeting a crossing
//   light holds the car while only people may go (the light's child 1 shown)
//   and lets it go otherwise; a crossing walker ("Peoplecross") coming into
//   its trigger holds it while that light lets people go, one leaving lets it
//   go while the light lets cars go.
// stoptraffic, on a traffic car: a crossing walker ("cross_people",
//   "cross_people2") coming in holds it; one leaving, or a "crossed" one
//   coming in, lets it go.
// stop_traffic, a child of a crossing light: the player's car entering gives
//   the crossing to the people and shows `notawolled`.
// check_vehicles: a traffic car coming within 5 m of it is held until it
//   leaves the trigger again.
// checkothercarindicator, a child of a traffic car: the player's overtaking
//   sensor ("passcarcheck") beside it slows the car to 10 m/s (a slower car
//   keeps its speed), and leaving gives it back its own speed (at once up to
//   13 m/s of it).
// turn_signal: the player's car entering lights lamps: red on poles 0 and 2,
//   green and arrow on poles 1 and 3, on both sides (never put out).
// blink: a car tagged "blink" entering lights its indicator child 0 (`left`)
//   and/or 1 (`right`).
// movebus: the player's car entering starts both `buses`.
// Markers with no behaviour: activetrafficsignals, inactive_people,
// leftlanedetector, predistancrossingstop, trafficlightenabler; stop_traffic1
// raises `flag` for 10 s after the player enters (nothing reads it).

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"
#include "engine/core/Math.h"

namespace engine {
class BoxCollider;
class Collider;
class PedestrianLight;
class Rigidbody;
}  // namespace engine

namespace game {

class TrafficEnabler1 : public engine::Component {
 public:
  std::vector<engine::Handle<engine::GameObject>> tarfficon;

  void onTriggerEnter(engine::Collider& other) override;
  void disable();

 protected:
  void setGroups(bool on);
};

class TrafficEnabler : public TrafficEnabler1 {
 public:
  int RammmSize = 2048;

  void onTriggerEnter(engine::Collider& other) override;
  void onTriggerExit(engine::Collider& other) override;
};

class traffic_cars_control : public engine::Component {
 public:
  engine::Handle<engine::GameObject> people;
  engine::Handle<engine::GameObject> pedpointsplus;
  bool pointad = false;
  bool once = true;
  engine::Handle<engine::GameObject> car;

  void update() override;
  void fixedUpdate() override;
  void onTriggerEnter(engine::Collider& other) override;
  void onTriggerStay(engine::Collider& other) override;
  void disable();
  // Lets go every held car whose wait is over (and, called by a scene, all).
  void release();

 private:
  struct Held {
    engine::Handle<engine::Rigidbody> body;
    float releaseAt;  // game time; negative until the car first waited
  };
  std::vector<Held> held_;
};

class traffic_cars_control1 : public engine::Component {
 public:
  engine::Handle<engine::GameObject> people;
  bool pointad = false;
  bool once = true;
  engine::Handle<engine::PedestrianLight> sempahore;
  engine::Vec3 fwdVector{0.0f};
  engine::Handle<engine::BoxCollider> bc;
  engine::Handle<engine::GameObject> car;
  int layerMask = -1;

  void update() override;
  void fixedUpdate() override;
  void onTriggerEnter(engine::Collider& other) override;
  void onTriggerExit(engine::Collider& other) override;
  void disable();
  void delay();
};

class stoptraffic : public engine::Component {
 public:
  void onTriggerEnter(engine::Collider& other) override;
  void onTriggerExit(engine::Collider& other) override;
};

class stop_traffic : public engine::Component {
 public:
  engine::Handle<engine::GameObject> notawolled;
  void onTriggerEnter(engine::Collider& other) override;
};

class check_vehicles : public engine::Component {
 public:
  engine::Handle<engine::GameObject> car;
  void onTriggerEnter(engine::Collider& other) override;
  void onTriggerExit(engine::Collider& other) override;
};

class checkothercarindicator : public engine::Component {
 public:
  void onTriggerEnter(engine::Collider& other) override;
  void onTriggerExit(engine::Collider& other) override;

 private:
  bool beside_ = false;
  float cruise_ = 0;  // the car's own speed, taken when the sensor came beside
};

class turn_signal : public engine::Component {
 public:
  std::vector<engine::Handle<engine::GameObject>> trafficpoles, secondsiide;
  void onTriggerEnter(engine::Collider& other) override;
};

class blink : public engine::Component {
 public:
  bool left = false;
  bool right = false;
  void onTriggerEnter(engine::Collider& other) override;
};

class movebus : public engine::Component {
 public:
  std::vector<engine::Handle<engine::GameObject>> buses;
  void onTriggerEnter(engine::Collider& other) override;
};

class activetrafficsignals : public engine::Component {};
class inactive_people : public engine::Component {};
class leftlanedetector : public engine::Component {};
class predistancrossingstop : public engine::Component {};
class trafficlightenabler : public engine::Component {};

class stop_traffic1 : public engine::Component {
 public:
  bool flag = false;
  void onTriggerEnter(engine::Collider& other) override;
  void lower();
};

// Starts (or stops) a traffic car or bus: its controller and its mover.
void setDriving(engine::GameObject* vehicle, bool on);
// Holds (or lets go) a body: a kinematic traffic car stands.
void setHeld(engine::Rigidbody* body, bool held);

}  // namespace game
