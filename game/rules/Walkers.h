#pragma once
// Scripted walkers and cyclists on the traffic package's path follower.
//
// People_AI (a walker) and BcyclePeople_AI (a cyclist) place their ray's
// origin `fwdVector` each frame half the body box's depth (+0.1) ahead of
// them and 0.5 up, and each physics step look 20 m (cyclist 30 m) ahead:
//   - a crossing light ("PeopleSemaphore"): remembered; the walker stands
//     (idle, speed 3, blocker hidden) while only cars may go and no walker has
//     the player's car close, walks (speed 3, blocker shown) while only people
//     may go, and stands (speed 5, blocker shown) while neither may; the
//     cyclist rides (speed 5) while only cars may go, and stops while people
//     may or neither may;
//   - the walker meeting the player's car or a traffic car ("Player", "Car")
//     takes its alternative path for good (the old one kept in `temp`);
//   - the cyclist meeting an untagged object rides on.
// A walker whose remembered light lets people go walks (every frame). The
// player's car entering a walker's trigger stops it (idle) and raises the
// class's shared `oncarsight`; leaving restarts it and clears the flag.
// Leaving a light's trigger ("Red", "Green") restarts `hold`. `disable`
// (scene events) lets people go on the light and restarts every crossing
// walker ("Peoplecross").
// The cyclist's animator is switched off and on as a whole; the walker's
// "idle" parameter is set instead.
//
// hit_people stops its pedestrian when the player's car comes into its
// trigger from beyond its capsule's radius, and switches the crossing
// walkers' People_AI on when one of them ("Peoplecross") comes in and off
// when one leaves.

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"
#include "engine/core/Math.h"

namespace engine {
class Animator;
class BoxCollider;
class Collider;
class PedestrianLight;
class Transform;
class WaypointFollower;
}  // namespace engine

namespace game {

class RoadWalker : public engine::Component {
 public:
  engine::Handle<engine::Animator> anim;
  engine::Handle<engine::WaypointFollower> hold;
  engine::Handle<engine::GameObject> ped_cube;
  engine::Handle<engine::BoxCollider> bc;
  engine::Vec3 fwdVector{0.0f};
  engine::Handle<engine::PedestrianLight> sempahore;
  std::vector<engine::Vec3> temp;
  std::vector<engine::Handle<engine::GameObject>> people;
  int layerMask = -1;  // what the ray meets

  void update() override;
  void fixedUpdate() override;
  void onTriggerEnter(engine::Collider& other) override;
  void onTriggerExit(engine::Collider& other) override;
  void disable();

 protected:
  virtual bool& carSight() = 0;
  virtual bool cyclist() const = 0;
  engine::WaypointFollower* follower() const;
  void setFollower(bool on) const;
  void setIdle(bool idle) const;
  void setAnimator(bool on) const;
};

class People_AI : public RoadWalker {
 public:
  static bool oncarsight;
  void start() override { oncarsight = false; }

 protected:
  bool& carSight() override { return oncarsight; }
  bool cyclist() const override { return false; }
};

class BcyclePeople_AI : public RoadWalker {
 public:
  static bool oncarsight;
  void start() override { oncarsight = false; }

 protected:
  bool& carSight() override { return oncarsight; }
  bool cyclist() const override { return true; }
};

class hit_people : public engine::Component {
 public:
  std::vector<engine::Handle<engine::GameObject>> people;
  float distance = 0;
  engine::Handle<engine::GameObject> player;

  void update() override;
  void onTriggerEnter(engine::Collider& other) override;
  void onTriggerExit(engine::Collider& other) override;

 private:
  void setWalkers(bool on);
  void setOwn(bool walking);
};

}  // namespace game
