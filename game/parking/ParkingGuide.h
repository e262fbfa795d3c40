#pragma once
// The parking guide's scene pieces:
//   waypoint          a link to drive through: entering it (the "Player" car)
//                     shows the next guide object and removes the link 0.2 s later
//   waypointparking   an intermediate spot: once all four of the car's
//                     "parkingp1".."parkingp4" markers stand in it, the next
//                     guide object shows and the spot goes
//   checkparking1     the spot's zone that keeps those four flags
//   OnOffArrows       steps through the active guide objects (`onoff`)
//   obstaclecheck     the parking-sensor view, on a child of the car: shown
//                     while an obstacle is in its zone, gone 2 s after the car
//                     stands in the final bay
//   missionComp       a reverse-parking hint shown when the car enters facing
//                     the wrong way
//   gatecontroller    a barrier that opens for a "gatecube" collider and
//   gatecontroller1   closes behind it; the second also opens and closes by
//                     itself every 4 s
// Guide links and spots write the count of guide waypoints still ahead
// (`ArrowDirection::totalwaypoint`) every frame. A missing scene reference
// skips the step that needs it.

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"

namespace engine {
class Collider;
}

namespace game {

class waypoint : public engine::Component {
 public:
  engine::Handle<engine::GameObject> waypointobject;
  int totalpoints = 0;

  void update() override;
  void onTriggerEnter(engine::Collider& other) override;
};

class waypointparking : public engine::Component {
 public:
  static inline bool parkingp1 = false, parkingp2 = false, parkingp3 = false, parkingp4 = false;
  static void resetStatics() { parkingp1 = parkingp2 = parkingp3 = parkingp4 = false; }

  engine::Handle<engine::GameObject> waypointobject;
  int totalpoints = 0;
  bool numberofobject = false;
  engine::Handle<engine::GameObject> disable;
  engine::Handle<engine::GameObject> park;  // read by no step

  void start() override;
  void update() override;
};

class checkparking1 : public engine::Component {
 public:
  void onTriggerStay(engine::Collider& other) override;
  void onTriggerExit(engine::Collider& other) override;
};

class OnOffArrows : public engine::Component {
 public:
  std::vector<engine::GameObject*> arrows;  // refilled every frame
  int size = 0;
  engine::Handle<engine::GameObject> GreenParking;

  void update() override;
  void onoff();
  int index() const { return i; }

 private:
  int i = 0;
};

class obstaclecheck : public engine::Component {
 public:
  engine::Handle<engine::GameObject> cam, rawimage;  // rawimage with a canvas group

  void start() override;
  void update() override;
  void onTriggerStay(engine::Collider& other) override;
  void onTriggerExit(engine::Collider& other) override;
  void delay_script();

 private:
  bool carMoves() const;
  void view(bool on);
};

class missionComp : public engine::Component {
 public:
  bool reverseParking = false;
  engine::Handle<engine::GameObject> reverseIns;
  std::vector<engine::Handle<engine::GameObject>> Rings;  // read by no step

  void update() override;
  void onTriggerEnter(engine::Collider& other) override;

 private:
  bool start_ = false;
  float timer = 0;
};

class gatecontroller : public engine::Component {
 public:
  engine::Handle<engine::GameObject> gatebar;  // with an animator

  void onTriggerEnter(engine::Collider& other) override;
  void onTriggerExit(engine::Collider& other) override;

 protected:
  void setGate(int closed, bool enable);
};

class gatecontroller1 : public gatecontroller {
 public:
  void start() override;
  void gateopen();
  void gateclose();
};

}  // namespace game
