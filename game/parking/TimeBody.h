#pragma once
// The five-second rewind of the player's car in one-tap parking.
//
// Every physics step it records the body's world position and rotation at the
// front of its history (newest first), keeping at most
// round-half-even(recordTime / fixed step) + 1 samples: 251 for 5 s at 0.02 s.
// While rewinding each physics step moves the car to the newest sample and
// drops it, so the path plays backwards at the speed it was driven; an empty
// history ends the rewind. No samples are recorded during playback; when it
// ends, recording goes on in front of what is left.
//
// StartRewind makes the body kinematic, writes "HTD" = 5 and hides both
// control layouts (alpha 0). StopRewind makes the body dynamic again at rest
// and brings back the layout of the chosen control side only. Both do nothing
// while no parking manager of the running scene is there. Keys (desktop, for
// testing): S down starts a rewind, T up stops it.

#include <deque>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Math.h"

namespace engine {
class Rigidbody;
}

namespace game {

struct PointInTime {
  engine::Vec3 position;
  engine::Quat rotation;
};

class TimeBody : public engine::Component {
 public:
  static inline engine::Handle<TimeBody> instance_;

  bool isRewinding = false;
  float recordTime = 5;
  std::deque<PointInTime> pointsInTime;  // newest first
  engine::Handle<engine::Rigidbody> rb;

  // The most samples the history keeps beyond the newest.
  static int sampleLimit(float recordTime, float fixedStep);

  void start() override;
  void update() override;
  void fixedUpdate() override;

  void StartRewind();
  void StopRewind();

  // Whether the registered recorder plays back; empty when there is none.
  static bool rewinding() {
    TimeBody* t = instance_.get();
    return t && t->isRewinding;
  }

 private:
  void Record();
  void Rewind();
};

}  // namespace game
