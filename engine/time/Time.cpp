/*
 * Advances the real and game clocks by one frame and works out how many fixed steps are due.
 */
#include "engine/time/Time.h"

#include <algorithm>
#include <cmath>

namespace engine {

int Time::advance(Micros realFrame) {
  realFrame = std::clamp<Micros>(realFrame, 0, kMaxFrame);
  frameReal_ = realFrame;
  frameGame_ = timeScale_ == 1.0f ? realFrame
                                  : static_cast<Micros>(std::llround(static_cast<double>(realFrame) * timeScale_));
  realNow_ += frameReal_;
  gameNow_ += frameGame_;
  ++frameCount_;
  fixedAccum_ += frameGame_;
  int steps = static_cast<int>(fixedAccum_ / kFixedStep);
  if (steps > kMaxFixedSteps) {
    steps = kMaxFixedSteps;
    // The backlog goes too: at scale 1 a 250000 us frame makes 12 steps, cut to 5.
    fixedAccum_ = 0;
  } else {
    fixedAccum_ -= steps * kFixedStep;
  }
  return steps;
}

}  // namespace engine
