/*
 * Holds the lookups and tests that Animator runs on a controller, and reads a controller from a
 * scene value. Reading goes from the outside in: assign() walks the lists with eachItem(), the
 * read functions turn one item each into a struct, and clip names are checked once all items are
 * there. Problems are thrown as FieldError, and each level puts its own position in front of the
 * message. The finished controller has unique clip names and events in time order, which
 * clipIndex() and the animator's playback rely on.
 */
#include "engine/animation/AnimatorController.h"

#include <algorithm>
#include <initializer_list>

namespace engine {

// The comparisons are exact, also for fractions. Booleans are stored as 1 and 0, so they are
// tested as numbers.
bool AnimatorTransition::passes(double p) const {
  switch (test) {
    case Test::Equals: return p == value;
    case Test::NotEquals: return p != value;
    case Test::Greater: return p > value;
    case Test::Less: return p < value;
  }
  return false;
}

// Returns the first match, or -1 when there is none; callers test for a negative index.
int AnimatorController::clipIndex(const std::string& name) const {
  for (size_t i = 0; i < clips.size(); ++i)
    if (clips[i].name == name) return static_cast<int>(i);
  return -1;
}

// The sort is stable, so events at the same time fire in the order in which they were listed.
void AnimatorController::sortEvents() {
  for (AnimationClip& c : clips)
    std::stable_sort(c.events.begin(), c.events.end(),
                     [](const AnimationEvent& a, const AnimationEvent& b) { return a.time < b.time; });
}

// ---- reading a controller from a scene value

namespace {

// Refusing unknown keys turns a misspelled optional key into an error; otherwise it would silently
// leave the default in place.
void checkKeys(const Value& v, std::initializer_list<const char*> allowed) {
  expectKind(v, Value::Kind::Object);
  for (const auto& member : v.members()) {
    const std::string& key = member.first;
    if (std::none_of(allowed.begin(), allowed.end(), [&key](const char* a) { return key == a; }))
      throw FieldError("unknown key \"" + key + "\"");
  }
}

// A missing optional key gives an empty string, the same as an explicit \"\", so callers cannot
// tell the two apart.
std::string readString(const Value& v, const char* key, bool required) {
  const Value* m = v.find(key);
  if (!m) {
    if (required) throw FieldError(std::string("needs \"") + key + "\"");
    return {};
  }
  if (!m->isString()) throw FieldError(std::string("\"") + key + "\" must be a string");
  return m->asString();
}

double readNumber(const Value& v, const char* key, double fallback) {
  const Value* m = v.find(key);
  if (!m) return fallback;
  if (!m->isNumber()) throw FieldError(std::string("\"") + key + "\" must be a number");
  return m->asNumber();
}

// A test value: a number, or a boolean as 1 or 0.
double readTestValue(const Value& v, const char* key) {
  if (v.isBool()) return v.asBool() ? 1 : 0;
  if (v.isNumber()) return v.asNumber();
  throw FieldError(std::string("\"") + key + "\" must be a number or a boolean");
}

// The kind of the value decides the kind of the argument. An object is always taken as a reference
// to a scene object and resolved here; null means a call without an argument.
MethodArg readArg(const Value& v, const RefResolver& r) {
  switch (v.kind()) {
    case Value::Kind::Null: return MethodArg::none();
    case Value::Kind::Number: return MethodArg::of(v.asNumber());
    case Value::Kind::String: return MethodArg::of(v.asString());
    case Value::Kind::Bool: return MethodArg::of(v.asBool());
    case Value::Kind::Object: return MethodArg::of(resolveObjectRef(v, r));
    case Value::Kind::Array: break;
  }
  throw FieldError("\"arg\" must be a number, string, boolean or object reference");
}

AnimationEvent readEvent(const Value& v, const RefResolver& r) {
  checkKeys(v, {"time", "method", "arg", "call"});
  AnimationEvent e;
  e.time = static_cast<float>(readNumber(v, "time", 0));
  if (const Value* call = v.find("call")) {
    // With "call" the target and method are bound while reading; with "method" only the name is
    // kept, and the animator looks it up on its object's components when the event fires.
    if (v.find("method") || v.find("arg")) throw FieldError("an event has either \"call\" or \"method\"");
    FieldTraits<MethodBinding>::assign(e.call, *call, r);
    return e;
  }
  e.method = readString(v, "method", true);
  if (const Value* arg = v.find("arg")) e.arg = readArg(*arg, r);
  return e;
}

AnimationClip readClip(const Value& v, const RefResolver& r) {
  checkKeys(v, {"name", "length", "loop", "next", "events"});
  AnimationClip c;
  c.name = readString(v, "name", true);
  c.length = static_cast<float>(readNumber(v, "length", 0));
  // A length of 0, also the default, is allowed: such a clip ends in the same step in which it
  // starts.
  if (c.length < 0) throw FieldError("\"length\" must not be negative");
  if (const Value* loop = v.find("loop")) {
    expectKind(*loop, Value::Kind::Bool);
    c.loop = loop->asBool();
  }
  c.next = readString(v, "next", false);
  if (const Value* events = v.find("events")) {
    expectKind(*events, Value::Kind::Array);
    for (size_t i = 0; i < events->items().size(); ++i) {
      try {
        c.events.push_back(readEvent(events->items()[i], r));
      } catch (const FieldError& e) {
        // The prefixes add up on the way out: an event without a method in the third clip ends as
        // clip 2: event 0: needs "method", with positions counted from 0.
        throw FieldError("event " + std::to_string(i) + ": " + e.what());
      }
    }
  }
  return c;
}

AnimatorTransition readTransition(const Value& v) {
  checkKeys(v, {"from", "when", "equals", "notEquals", "greater", "less", "to"});
  AnimatorTransition t;
  t.from = readString(v, "from", false);
  t.parameter = readString(v, "when", true);
  t.to = readString(v, "to", true);
  if (t.parameter.empty() || t.to.empty()) throw FieldError("\"when\" and \"to\" must not be empty");
  using Test = AnimatorTransition::Test;
  // Counts the tests present, so that "greater" together with "less" is refused instead of the
  // later one winning. With no test key, the defaults of AnimatorTransition stay in force.
  int tests = 0;
  for (auto [key, test] : {std::pair{"equals", Test::Equals}, std::pair{"notEquals", Test::NotEquals},
                           std::pair{"greater", Test::Greater}, std::pair{"less", Test::Less}})
    if (const Value* m = v.find(key)) {
      t.test = test;
      t.value = readTestValue(*m, key);
      ++tests;
    }
  if (tests > 1) throw FieldError("a transition has one test");
  return t;
}

// Calls `read` for each item of an optional list. A missing key counts as an empty list, while a
// value of another kind is an error.
template <class F>
void eachItem(const Value& v, const char* key, const char* what, F&& read) {
  const Value* list = v.find(key);
  if (!list) return;
  expectKind(*list, Value::Kind::Array);
  for (size_t i = 0; i < list->items().size(); ++i) {
    try {
      read(list->items()[i]);
    } catch (const FieldError& e) {
      throw FieldError(std::string(what) + " " + std::to_string(i) + ": " + e.what());
    }
  }
}

// An empty name passes, since it stands for "not given" in the optional fields; readTransition()
// has already refused an empty "to".
void requireClip(const AnimatorController& c, const std::string& name, const std::string& where) {
  if (!name.empty() && c.clipIndex(name) < 0) throw FieldError(where + " names no clip \"" + name + "\"");
}

}  // namespace

// Everything is built in a local controller and moved into `d` at the very end, so an error on the
// way leaves `d` as it was.
void FieldTraits<AnimatorController>::assign(AnimatorController& d, const Value& v, const RefResolver& r) {
  checkKeys(v, {"default", "clips", "transitions"});
  AnimatorController c;
  c.defaultClip = readString(v, "default", false);
  eachItem(v, "clips", "clip", [&](const Value& item) { c.clips.push_back(readClip(item, r)); });
  eachItem(v, "transitions", "transition", [&](const Value& item) { c.transitions.push_back(readTransition(item)); });

  // The names are checked only after all clips are read, so "next" may name a clip further down
  // the list.
  for (size_t i = 0; i < c.clips.size(); ++i) {
    // clipIndex() finds the first clip of a name, so a later duplicate gets a foreign index: with
    // clips a, b, a the third yields 0 instead of 2.
    if (c.clipIndex(c.clips[i].name) != static_cast<int>(i))
      throw FieldError("two clips are named \"" + c.clips[i].name + "\"");
    requireClip(c, c.clips[i].next, "clip \"" + c.clips[i].name + "\": \"next\"");
  }
  requireClip(c, c.defaultClip, "\"default\"");
  for (size_t i = 0; i < c.transitions.size(); ++i) {
    const std::string where = "transition " + std::to_string(i);
    requireClip(c, c.transitions[i].from, where + ": \"from\"");
    requireClip(c, c.transitions[i].to, where + ": \"to\"");
  }
  // Needed here because a controller assigned as a field does not pass through
  // Animator::setController(), which sorts as well.
  c.sortEvents();
  d = std::move(c);
}

}  // namespace engine
