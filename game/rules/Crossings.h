#pragma once
// The scripted pedestrian crossings. The crossing light is the traffic
// package's PedestrianLight on an object tagged "PeopleSemaphore".
//
// check_crossing, the crossing zone:
//   - it starts: `inped` cleared;
//   - a walker group (tagged "check_cross" or "check_cross2") enters: its
//     child 0 and that child's child 0 tagged "cross_people", children 0 and 2
//     shown, child 2 remembered as `notawolled`, `inped` set, the light picture
//     `obj` shows `green`;
//   - a walker tagged "cross_people" (or "cross_people2") leaves: it is hidden,
//     remembered (`objectenable`, `objectenable1`), shown again 0.5 s later
//     (`re_enable`, `re_enable_2`), `notawolled` hidden 0.3 s later
//     (`disable_poin_cube`), it and its child 0 tagged "crossed", the picture
//     shows `red`, `inped` cleared and the payment armed;
//   - each frame an armed payment pays +50 (`pedpointsplus`), once in its life.
// ped_points, a score line: `cross` = !inped, `stopcross` = inped each frame;
//   the player's car entering pays +50 or costs 50 by them, every entry.
// pedestiran_point, a one-shot point: `cross` pays +50 once, `stopcross`
//   costs 50 once and cancels the far-side payment (`once_point`).
// people_crossed_point, the far side (a child of the light): a walker tagged
//   "Peoplecross" arriving takes every "Peoplecross" object into `people`,
//   arms the payment if `once_point` holds, gives the crossing back to the
//   cars, hides `notawolled`, and 6 s later (`disable`) hides those walkers
//   and allows the far-side payment again. A walker leaving it hides the
//   point itself (the pending `disable` still runs).
// pedestrian_check, on the light: shows `notawolled` while people may go and
//   `awolled` otherwise; with `pointminus` set it charges 50 once
//   (`pedpoints_minus`).
// ped_check: the light's object ("PeopleSemaphore") leaving its trigger hands
//   the view back: the camera on `cameraplayer` enabled, `camera_ped` hidden,
//   `canvas` shown, +50 once; its own object goes 7 s later.
// peoplekilled, on a pedestrian: the player's car touching it fails the
//   lesson (once; a lesson already won or failed is left alone).

#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"

namespace engine {
class Collider;
class Material;
class PedestrianLight;
struct Collision;
}  // namespace engine

namespace game {

class check_crossing : public engine::Component {
 public:
  static bool inped;  // walkers are on a crossing now

  engine::Material* obj = nullptr;
  std::string green, red;  // texture names
  engine::Handle<engine::GameObject> objectenable, objectenable1;
  std::vector<engine::Handle<engine::GameObject>> othercube;
  engine::Handle<engine::GameObject> notawolled;
  bool pointad = false;
  engine::Handle<engine::GameObject> pedpointsplus;
  bool once = true;

  void start() override;
  void update() override;
  void onTriggerEnter(engine::Collider& other) override;
  void onTriggerExit(engine::Collider& other) override;
  void re_enable();
  void re_enable_2();
  void disable_poin_cube();
  void re_enable2();
  void re_enable3();

 private:
  void walkerLeft(engine::GameObject& walker, bool firstSide);
};

class ped_points : public engine::Component {
 public:
  bool cross = false;
  bool stopcross = false;
  engine::Handle<engine::GameObject> pedpointsplus, pedpointMins;

  void update() override;
  void onTriggerEnter(engine::Collider& other) override;
  void enable_minus();
  void enable_plus();
};

class pedestiran_point : public engine::Component {
 public:
  static bool once_point;  // the far-side payment is still allowed

  bool cross = false;
  bool stopcross = false;
  engine::Handle<engine::GameObject> pedpointsplus, pedpointMins;

  void start() override;
  void onTriggerEnter(engine::Collider& other) override;
  void delay();
};

class people_crossed_point : public engine::Component {
 public:
  bool pointad = false;
  std::vector<engine::Handle<engine::GameObject>> people;
  engine::Handle<engine::GameObject> pedpointsplus;
  bool once = true;
  engine::Handle<engine::GameObject> notawolled;

  void update() override;
  void onTriggerEnter(engine::Collider& other) override;
  void onTriggerExit(engine::Collider& other) override;
  void disable();
};

class pedestrian_check : public engine::Component {
 public:
  engine::Handle<engine::GameObject> notawolled, awolled;
  bool pointminus = false;
  engine::Handle<engine::GameObject> pedpoints_minus;
  bool once = true;

  void update() override;
};

class ped_check : public engine::Component {
 public:
  engine::Handle<engine::GameObject> camera_ped, cameraplayer, canvas;
  bool pointad = false;
  engine::Handle<engine::GameObject> pedpointsplus;
  bool once = true;

  void update() override;
  void onTriggerExit(engine::Collider& other) override;
  void deactivate();
};

class peoplekilled : public engine::Component {
 public:
  void onCollisionEnter(const engine::Collision& c) override;

 private:
  bool raised_ = false;
};

// The crossing light on an object, if it carries one.
engine::PedestrianLight* lightOf(const engine::GameObject* o);

}  // namespace game
