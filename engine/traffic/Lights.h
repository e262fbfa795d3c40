#pragma once
// Lights at junctions and crossings.
//
//   TrafficSignal     shows one phase object at a time, in order, for its time
//   TrafficLamp       red, green and arrow states, lit bulbs and a stop mark
//   PedestrianLight   the crossing's two permissions: cars may go, people may go
//
// A junction's phase objects are what the rule zones that judge the driver sit
// on (a red phase zone is active exactly while the light is red). A lamp that
// follows those same objects lights its bulbs by them and shows its stop mark
// (a TrafficStop on the stop line) while it is red, so the traffic and the
// judged driver see one red.

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"

namespace engine {

class GameObject;

class TrafficSignal : public Component {
 public:
  std::vector<Handle<GameObject>> phases;  // shown one at a time, the others hidden
  std::vector<float> durations;            // seconds of game time per phase (missing: 10)
  int phase = 0;                           // the phase shown
  float elapsed = 0;                       // seconds into it
  bool running = true;

  // Each frame: the first frame shows the starting phase (every object of the
  // scene has started by then); later frames go on by game time.
  void update() override;
  void setPhase(int p);
  void nextPhase() { setPhase(phase + 1); }
  float duration(int p) const;

 private:
  void apply();
  bool applied_ = false;
};

class TrafficLamp : public Component {
 public:
  bool red = false;
  bool green = false;
  bool arrow = false;
  // When set, a state follows whether the object is active in the hierarchy.
  Handle<GameObject> redPhase, greenPhase, arrowPhase;
  // Shown while the state is on.
  Handle<GameObject> redBulb, greenBulb, arrowBulb;
  // Shown while red and not green: the mark traffic stops at.
  Handle<GameObject> stopMark;

  void lateUpdate() override;
  void refresh();
};

class PedestrianLight : public Component {
 public:
  bool carsMayGo = true;
  bool peopleMayGo = false;
  // An own cycle when both are above 0: cars go for `carsSeconds`, then people
  // for `peopleSeconds`, and again. Without it the game sets the permissions.
  float carsSeconds = 0;
  float peopleSeconds = 0;
  float elapsed = 0;
  // Another light of the same crossing (its other pavement, the cars' side):
  // this one shows the leader's permissions, and the game's changes go to it.
  Handle<PedestrianLight> leader;
  // Shown by the permissions: the walk and don't-walk signs.
  Handle<GameObject> walkSign, dontWalkSign;

  void update() override;
  // With an own cycle these move it to the start of that phase.
  void letPeopleGo();
  void letCarsGo();

 private:
  bool cycles() const;
  PedestrianLight* leading() const;
  void set(bool people);
};

}  // namespace engine
