#pragma once
// Plays the clips of an AnimatorController on an object, in game time.
//
// Each frame (update) the animator first takes at most one transition whose
// test passes, then advances the current clip by the frame's game time times
// `speed`, calling the events it passes: an event fires once per pass, when
// the clip's time reaches it, and a looping clip fires its events on every
// loop. Nothing advances while the animator is disabled or its object is
// inactive; switching it off rewinds it, so it starts again from the default
// clip when switched back on (a clip chosen with play() while it was off is
// kept). Parameters keep their values throughout.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/animation/AnimatorController.h"
#include "engine/core/Component.h"
#include "engine/time/Time.h"

namespace engine {

class Animator : public Component {
 public:
  float speed = 1;

  // Replaces the controller and starts its default clip.
  void setController(AnimatorController c);
  const AnimatorController& controller() const { return controller_; }

  // Parameters are created on first use; an unknown one reads as 0 / false.
  void setBool(const std::string& name, bool v) { set(name, v ? 1 : 0, false); }
  bool getBool(const std::string& name) const { return get(name) != 0; }
  void setInteger(const std::string& name, int v) { set(name, v, false); }
  int getInteger(const std::string& name) const { return static_cast<int>(get(name)); }
  void setFloat(const std::string& name, float v) { set(name, v, false); }
  float getFloat(const std::string& name) const { return static_cast<float>(get(name)); }
  // Set until a transition that tests it is taken.
  void setTrigger(const std::string& name) { set(name, 1, true); }
  void resetTrigger(const std::string& name) { set(name, 0, true); }

  // Starts the clip from its beginning; an unknown name is logged and ignored.
  void play(const std::string& clip);
  // The clip playing, "" for none.
  const std::string& currentClip() const;
  float clipTime() const { return static_cast<float>(toSeconds(time_)); }

  void onEnable() override;
  void onDisable() override;
  void update() override;

 private:
  friend void registerAnimationTypes(Registry&);
  struct Parameter {
    std::string name;
    double value = 0;
    bool trigger = false;
  };
  void set(const std::string& name, double value, bool trigger);
  double get(const std::string& name) const;
  Parameter* find(const std::string& name);
  int defaultClip() const;  // -1 for none
  void enter(int clip);     // -1 for none
  bool takeTransition();
  void advance(Micros step);
  // Calls the events of the current clip in its time span (from, to], and at
  // `from` too when `withFrom`. False when an event switched clips or turned
  // the animator off: the rest of the frame's time is then dropped.
  bool fireEvents(Micros from, Micros to, bool withFrom);
  void callEvent(const AnimationClip& clip, const AnimationEvent& e);

  AnimatorController controller_;
  std::vector<Parameter> parameters_;  // few: a list beats a map
  int clip_ = -1;
  Micros time_ = 0;           // into the current clip
  bool atStart_ = true;       // the pass has not played yet: events at time 0 are still due
  std::uint64_t entered_ = 0;  // counts clip changes, to notice one made by an event
};

}  // namespace engine
