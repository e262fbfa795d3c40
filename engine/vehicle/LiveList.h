#pragma once
// The components of one type that are enabled on active objects, in the order
// they were enabled: a component adds itself in onEnable and leaves in
// onDisable. Kept as handles, in the engine's state, so the list answers
// without scanning the scene and a new engine starts with none.

#include <algorithm>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Handle.h"

namespace engine {

template <class T>
class LiveList {
 public:
  static void add(T* t) {
    auto& all = items();
    if (std::find(all.begin(), all.end(), t) == all.end()) all.emplace_back(t);
  }
  static void remove(T* t) {
    std::erase_if(items(), [t](const Handle<T>& h) { return h.missing() || h == t; });
  }
  // Calls f(T&) for each live one until f returns true; returns that one or null.
  template <class F>
  static T* first(F&& f) {
    auto& all = items();
    std::erase_if(all, [](const Handle<T>& h) { return h.missing(); });
    for (const Handle<T>& h : all)
      if (T* t = h.get(); t && t->isActiveAndEnabled() && f(*t)) return t;
    return nullptr;
  }
  static std::vector<T*> all() {
    std::vector<T*> out;
    first([&out](T& t) {
      out.push_back(&t);
      return false;
    });
    return out;
  }

 private:
  struct State {
    std::vector<Handle<T>> items;
  };
  static std::vector<Handle<T>>& items() { return Engine::currentState<State>().items; }
};

}  // namespace engine
