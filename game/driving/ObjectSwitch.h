#pragma once
// Switching scene objects wired in a scene, tolerant of bad scene data: a
// reference that is unset or whose object is gone, and an index outside the
// wired array or the object's children, switch nothing.

#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"

namespace game {

inline void setShown(const engine::Handle<engine::GameObject>& o, bool on) {
  if (engine::GameObject* g = o.get()) g->setActive(on);
}

template <class T>
T* element(const std::vector<engine::Handle<T>>& v, long long i) {
  if (i < 0 || static_cast<unsigned long long>(i) >= v.size()) return nullptr;
  return v[static_cast<size_t>(i)].get();
}

inline void setShownAt(const std::vector<engine::Handle<engine::GameObject>>& v, long long i, bool on) {
  if (engine::GameObject* g = element(v, i)) g->setActive(on);
}

inline engine::GameObject* childAt(const engine::GameObject* parent, long long i) {
  if (!parent || i < 0 || static_cast<unsigned long long>(i) >= parent->childCount()) return nullptr;
  return parent->children()[static_cast<size_t>(i)];
}

inline void setChildShown(const engine::Handle<engine::GameObject>& parent, long long i, bool on) {
  if (engine::GameObject* c = childAt(parent.get(), i)) c->setActive(on);
}

}  // namespace game
