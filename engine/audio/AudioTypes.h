#pragma once
// Registers AudioSource with its fields and methods. Only the first call
// registers; later calls do nothing.

namespace engine {

class Registry;

void registerAudioTypes(Registry& registry);

}  // namespace engine
