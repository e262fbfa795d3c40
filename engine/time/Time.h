#pragma once
// The clock. Time is kept as integer microseconds: summing 1/60 s in floating
// point makes a 0.5 s wait fire a frame late. Game time advances by the real
// frame time times the time scale; the fixed step is 20 000 us of game time.

#include <cstdint>

namespace engine {

using Micros = std::int64_t;

// Saturates: a time too long for the clock (or not a number) is the longest
// one it keeps, so no wait turns into one in the past.
constexpr Micros toMicros(double seconds) {
  constexpr double kLongest = 9.2e18;  // just under the largest Micros
  const double us = seconds * 1e6 + (seconds >= 0 ? 0.5 : -0.5);
  if (!(us == us) || us >= kLongest) return static_cast<Micros>(kLongest);
  if (us <= -kLongest) return -static_cast<Micros>(kLongest);
  return static_cast<Micros>(us);
}
constexpr double toSeconds(Micros us) { return static_cast<double>(us) / 1e6; }

class Time {
 public:
  static constexpr Micros kFixedStep = 20000;
  static constexpr Micros kMaxFrame = 250000;  // a longer real frame (a stall) is clamped
  static constexpr int kMaxFixedSteps = 5;     // catch-up steps per frame; the rest is dropped

  // Seconds of the current frame (scaled); inside a fixed step, the fixed step.
  float deltaTime() const { return inFixedStep_ ? fixedDeltaTime() : static_cast<float>(toSeconds(frameGame_)); }
  float unscaledDeltaTime() const { return static_cast<float>(toSeconds(frameReal_)); }
  float fixedDeltaTime() const { return static_cast<float>(toSeconds(kFixedStep)); }
  // Elapsed game time (scaled) and real time since start, in seconds.
  float time() const { return static_cast<float>(toSeconds(gameNow_)); }
  float realtimeSinceStartup() const { return static_cast<float>(toSeconds(realNow_)); }
  float timeScale() const { return timeScale_; }
  void setTimeScale(float s) { timeScale_ = s < 0 ? 0.0f : s; }
  std::int64_t frameCount() const { return frameCount_; }
  bool inFixedStep() const { return inFixedStep_; }

  Micros gameNow() const { return gameNow_; }
  Micros realNow() const { return realNow_; }
  Micros frameGameMicros() const { return frameGame_; }

  // Frame loop use: advances both clocks and returns the number of fixed steps due.
  int advance(Micros realFrame);
  void setInFixedStep(bool on) { inFixedStep_ = on; }

 private:
  Micros gameNow_ = 0, realNow_ = 0;
  Micros frameGame_ = 0, frameReal_ = 0;
  Micros fixedAccum_ = 0;
  float timeScale_ = 1.0f;
  std::int64_t frameCount_ = 0;
  bool inFixedStep_ = false;
};

}  // namespace engine
