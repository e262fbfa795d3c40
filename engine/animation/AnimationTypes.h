#pragma once
// Registers Animator with its fields and methods. Only the first call
// registers; later calls do nothing.

namespace engine {

class Registry;

void registerAnimationTypes(Registry& registry);

}  // namespace engine
