#pragma once
// What an Animator plays, as data: clips with timed events, the clip to start
// with, and transitions chosen by the animator's parameters.
//
// In a scene the controller is written inline:
//
//   "controller": {
//     "default": "intro",
//     "clips": [
//       {"name": "intro", "length": 2, "next": "idle",
//        "events": [{"time": 1.5, "method": "startgame"},
//                   {"time": 1.8, "call": {"target": 7, "component": "Menu", "method": "show"}}]},
//       {"name": "idle", "length": 1, "loop": true},
//       {"name": "open", "length": 0.5}
//     ],
//     "transitions": [{"from": "idle", "when": "isOpen", "equals": true, "to": "open"}]
//   }
//
// An event either names a method (with an optional "arg") that is called on
// every component of the animator's object that has it, or gives a method
// binding in "call". A transition's test is one of "equals", "notEquals",
// "greater" or "less" with a number or boolean; without one it passes when the
// parameter is non-zero (a set trigger, a true bool). "from" may be left out:
// the transition then applies from any other clip.

#include <string>
#include <vector>

#include "engine/core/Registry.h"

namespace engine {

struct AnimationEvent {
  float time = 0;      // seconds into the clip
  std::string method;  // a method of a component on the animator's object...
  MethodArg arg;       // ...called with this argument
  MethodBinding call;  // or, when it has a method, this binding instead
};

struct AnimationClip {
  std::string name;
  float length = 0;  // seconds
  bool loop = false;
  // The clip that follows when this one ends without looping; "" holds the end.
  std::string next;
  std::vector<AnimationEvent> events;  // in time order
};

struct AnimatorTransition {
  enum class Test { Equals, NotEquals, Greater, Less };
  std::string from;  // "" from any other clip
  std::string parameter;
  Test test = Test::NotEquals;
  double value = 0;  // booleans as 1 and 0
  std::string to;

  bool passes(double parameterValue) const;
};

struct AnimatorController {
  std::vector<AnimationClip> clips;
  std::string defaultClip;  // "" for the first clip
  std::vector<AnimatorTransition> transitions;

  int clipIndex(const std::string& name) const;  // -1 when there is none
  // Puts every clip's events in time order (events of equal time keep their order).
  void sortEvents();
};

// Checks that every clip named by "default", "next", "from" and "to" exists.
template <>
struct FieldTraits<AnimatorController> {
  static void assign(AnimatorController& d, const Value& v, const RefResolver& r);
};

}  // namespace engine
