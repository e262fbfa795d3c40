#pragma once
// The lazily found single instance of a component type: the cached one while
// it lives; else the first found on an active object (disabled included),
// cached; else a new empty object carrying a new one, cached.

#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Handle.h"

namespace game {

template <class T>
T& lazyInstance(engine::Handle<T>& cache, const std::string& objectName) {
  if (T* t = cache.get()) return *t;
  engine::Engine& e = engine::Engine::get();
  T* found = e.findObjectOfType<T>();
  if (!found) found = e.createObject(objectName)->addComponent<T>();
  cache = found;
  return *found;
}

}  // namespace game
