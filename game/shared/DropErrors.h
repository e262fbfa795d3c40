#pragma once
// The handler that drops any error: a step of a level manager that a missing
// scene reference, an index outside a wired array or a bad stored value ends
// at the failing operation, with what was done before it kept. The player is
// told nothing; the engine log gets one information line naming the step.

#include <exception>
#include <string>

#include "engine/core/Engine.h"

namespace game {

template <class F>
void dropErrors(const char* step, F&& f) {
  try {
    f();
  } catch (const std::exception& e) {
    if (engine::Engine::exists()) engine::Engine::get().log().info(std::string(step) + " ended: " + e.what());
  }
}

}  // namespace game
