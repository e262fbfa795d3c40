/*
 * Steps an animator through its clips and calls the events on the way. update() takes a transition
 * first and then hands the scaled frame time to advance(), which cuts it into passes of one clip
 * each and lets fireEvents() call what lies in each span. Events run arbitrary code that may
 * switch clips, replace the controller or disable the animator in the middle of this. Every clip
 * change goes through enter(), whose counter entered_ tells the loops above it that their clip and
 * position are out of date.
 */
#include "engine/animation/Animator.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/core/Engine.h"

namespace engine {

namespace {
// Loops (and clips chained by "next") played within one frame at most; the
// rest of a huge step is dropped, so a tiny clip cannot stall the frame.
constexpr int kMaxPassesPerFrame = 64;
}  // namespace

// The events must be sorted before the clip plays, because fireEvents() stops at the first one
// that lies beyond its span. With no clips, enter(-1) leaves the animator idle.
void Animator::setController(AnimatorController c) {
  controller_ = std::move(c);
  controller_.sortEvents();
  enter(defaultClip());
}

int Animator::defaultClip() const {
  if (controller_.clips.empty()) return -1;
  return controller_.defaultClip.empty() ? 0 : controller_.clipIndex(controller_.defaultClip);
}

Animator::Parameter* Animator::find(const std::string& name) {
  for (Parameter& p : parameters_)
    if (p.name == name) return &p;
  return nullptr;
}

void Animator::set(const std::string& name, double value, bool trigger) {
  Parameter* p = find(name);
  if (!p) p = &parameters_.emplace_back(Parameter{name, 0, false});
  p->value = value;
  p->trigger = trigger;
}

double Animator::get(const std::string& name) const {
  for (const Parameter& p : parameters_)
    if (p.name == name) return p.value;
  return 0;
}

void Animator::play(const std::string& clip) {
  const int i = controller_.clipIndex(clip);
  if (i < 0) {
    engine().log().error("animator on '" + gameObject().path() + "' has no clip '" + clip + "'");
    return;
  }
  enter(i);
}

const std::string& Animator::currentClip() const {
  static const std::string none;
  if (clip_ < 0 || clip_ >= static_cast<int>(controller_.clips.size())) return none;
  return controller_.clips[static_cast<size_t>(clip_)].name;
}

// The counter goes up even when the same clip is entered again, so an event that restarts its own
// clip is noticed too.
void Animator::enter(int clip) {
  clip_ = clip;
  time_ = 0;
  atStart_ = true;
  ++entered_;
}

void Animator::onEnable() {
  if (clip_ < 0) enter(defaultClip());
}

void Animator::onDisable() { clip_ = -1; }

void Animator::update() {
  if (clip_ < 0 || clip_ >= static_cast<int>(controller_.clips.size())) return;
  takeTransition();
  // A negative speed counts as 0, so clips never run backwards. At speed 1.5 a frame of 16,000
  // microseconds advances the clip by 24,000.
  const double scaled = static_cast<double>(engine().time().frameGameMicros()) * std::max(speed, 0.0f);
  advance(static_cast<Micros>(std::llround(scaled)));
}

bool Animator::takeTransition() {
  const std::string& current = currentClip();
  for (const AnimatorTransition& t : controller_.transitions) {
    // An empty `from` matches whatever clip is playing. Skipping transitions to the current clip
    // keeps one whose test stays true from restarting that clip on every frame.
    if ((!t.from.empty() && t.from != current) || t.to == current) continue;
    Parameter* p = find(t.parameter);
    // A parameter that was never set is tested as 0, and testing does not create it.
    if (!t.passes(p ? p->value : 0)) continue;
    const int target = controller_.clipIndex(t.to);
    if (target < 0) continue;
    if (p && p->trigger) p->value = 0;  // a trigger is used up by the transition it fires
    enter(target);
    return true;
  }
  return false;
}

// Example: a looping clip of 1 s stands at 0.9 s and the step is 0.25 s. The first pass uses 0.1 s
// and fires the events in (0.9, 1.0]; the second starts at 0 with 0.15 s left and fires those in
// [0, 0.15].
void Animator::advance(Micros step) {
  for (int pass = 0; pass < kMaxPassesPerFrame && clip_ >= 0; ++pass) {
    const AnimationClip& clip = controller_.clips[static_cast<size_t>(clip_)];
    const Micros length = toMicros(clip.length);
    const Micros from = time_;
    if (from + step < length) {
      // The time is stored before the events run; stored afterwards, it would overwrite the
      // position set by an event that calls play().
      time_ = from + step;
      const bool withFrom = std::exchange(atStart_, false);
      fireEvents(from, time_, withFrom);
      return;
    }
    // The pass ends within this step.
    step -= length - from;
    time_ = length;
    const bool withFrom = std::exchange(atStart_, false);
    if (!fireEvents(from, length, withFrom)) return;
    // A looping clip of length 0 would use up no time, so it is not repeated: it goes on to `next`
    // or holds.
    if (clip.loop && length > 0) {
      time_ = 0;
      atStart_ = true;
    } else if (!clip.next.empty() && controller_.clipIndex(clip.next) >= 0) {
      enter(controller_.clipIndex(clip.next));
    } else {
      return;  // holds at the end
    }
  }
}

bool Animator::fireEvents(Micros from, Micros to, bool withFrom) {
  const std::uint64_t entered = entered_;
  const int clipIndex = clip_;
  // Index-based: an event may replace the controller.
  for (size_t i = 0; clipIndex < static_cast<int>(controller_.clips.size()) &&
                     i < controller_.clips[static_cast<size_t>(clipIndex)].events.size();
       ++i) {
    const AnimationClip& clip = controller_.clips[static_cast<size_t>(clipIndex)];
    // An event placed after the clip's end is pulled back to the end, so it still fires: 1.2 s in
    // a clip of 1 s fires at 1 s.
    const Micros at = std::min(toMicros(clip.events[i].time), toMicros(clip.length));
    if (at > to) break;  // events are in time order
    // An event exactly at `from` belonged to the previous span, which includes its end, unless
    // this span opens the pass.
    if (at < from || (at == from && !withFrom)) continue;
    const AnimationEvent e = clip.events[i];  // a copy: the call may replace the controller
    callEvent(clip, e);
    // Disabling the animator does not raise the counter, hence the second test.
    if (entered_ != entered || !isActiveAndEnabled()) return false;
  }
  return true;
}

void Animator::callEvent(const AnimationClip& clip, const AnimationEvent& e) {
  const bool switchesObject = e.call.activeTarget.lifeBlock() != nullptr;  // a "GameObject" "SetActive" call
  // Built before the call, because `clip` refers into the controller and the call may replace it.
  const std::string what = "animation event '" +
                           (e.call.method ? e.call.method->name : switchesObject ? std::string("SetActive") : e.method) +
                           "' of clip '" + clip.name + "' on '" + gameObject().path() + "'";
  // An exception from a handler ends this event only: it is logged, and the event counts as fired.
  try {
    if (e.call.method || switchesObject) {
      e.call.call();
      return;
    }
    bool found = false;
    const auto& components = gameObject().components();
    // The count is taken once, so components added by a handler are not called for this event; the
    // second test covers a list that got shorter.
    for (size_t i = 0, n = components.size(); i < n && i < components.size(); ++i) {
      Component* c = components[i].get();
      if (!c || c->destroyed() || !c->typeInfo()) continue;
      const MethodInfo* m = c->typeInfo()->method(e.method);
      if (!m) continue;
      found = true;
      if (m->arg != MethodArg::Kind::None && m->arg != e.arg.kind) {
        engine().log().error(what + ": " + c->typeName() + "." + e.method + " needs another argument");
        continue;
      }
      m->call(*c, e.arg);
    }
    if (!found) engine().log().error(what + ": no component there has that method");
  } catch (const std::exception& ex) {
    engine().log().error(what + " failed: " + ex.what());
  }
}

}  // namespace engine
