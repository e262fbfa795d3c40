#pragma once
// Registers the livery painter and its companions (the painter's panels, the
// paint-screen camera, the cursor picture, the camera pivot, the walkthrough
// and the clear's restart) with their scene fields and bindable methods.
// Once per registry; the garage's registration calls it.

namespace engine {
class Registry;
}

namespace game {

void registerLiveryTypes(engine::Registry& registry);

}  // namespace game
