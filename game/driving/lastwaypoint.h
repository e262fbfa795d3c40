#pragma once
// The goal zone of every level-based mode: the 30 lessons, the 40 classic
// parking levels and the 20 one-tap parking levels. It decides when a level is
// won, raises `levelcomplete` on the mode's level manager and, on the first win
// of a level, writes the progression keys:
//   "level"+n, "levelp"+n, "levelpm"+n   next level n of the mode is open
//   "level", "parkinglevel", "parkinglevelonetap"   levels won in order
//   "level_tutorial"   one more with every step of those three counters
// A counter moves only when it equals the number of levels of the mode before
// the one won, so it advances along the order of the levels and never skips.
//
// Lessons end when the player's car enters the zone, except lessons 4 and 24,
// which end once the four bay corners are in (p1..p4 all true), and lesson 5,
// which ends on whichever comes first. One-tap parking levels end on entry.
// Classic parking levels end after a hold: once the corners are in (and on the
// heading levels the car entered facing the right way) the car is frozen and
// the hold bar fills by 0.01 a frame; the frame it reaches 1 ends the level.
// The next classic level opens on the first frame of the hold.
//
// A zone whose level manager is missing, or has ended the level already (won
// or failed), does nothing: a failed level never opens the next one.

#include <string>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"
#include "game/shared/LevelState.h"

namespace engine {
class Collider;
}

namespace game {

// The bay corners p1..p4 (static, they outlive the scene) are in
// game/shared/LevelState.h.
class lastwaypoint : public engine::Component, public shared::lastwaypoint {
 public:

  engine::Handle<engine::GameObject> player;      // the player's car ("Player")
  bool park = false;                              // classic parking: entered facing the right way
  engine::Handle<engine::GameObject> parkingwait;  // the hold bar, with an image

  void start() override;
  void update() override;
  void onTriggerEnter(engine::Collider& other) override;
  void onTriggerExit(engine::Collider& other) override;

  // Ends a classic parking level: the parking manager's levelcomplete, the bar
  // hidden and the zone switched off.
  void levelcomplete();


  // Classic parking: the yaw window (both bounds exclusive, yaw in 0..360) a
  // car entering the zone is tested against; false for a level without one.
  struct HeadingWindow {
    float low, high;
    bool hint;  // the zone's first child is a hint, hidden inside the window and shown outside
  };
  static bool headingWindow(int level, HeadingWindow& out);
  // Whether a classic level's hold waits for an entry inside its window.
  static bool headingRequired(int level);

 private:
  void lessonEntry(int n);
  void oneTapEntry(int n);
  void classicEntry(int n);
  void lessonCorners(int n);
  void classicHold(int n);
  // The first-win write: the unlock key opened once, the counter moved when
  // it stands at `expected`.
  void firstWin(const std::string& unlockKey, const char* counter, int expected, bool logIt = false);
  engine::GameObject& car();
  bool won_ = false;
};

}  // namespace game
