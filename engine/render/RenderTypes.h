#pragma once
// Registers the render components (Camera, Renderer, MeshRenderer,
// SpriteRenderer, LineRenderer, TextMesh, ParticleSystem) with their fields
// and methods. Only the first call registers; later calls do nothing.

namespace engine {

class Registry;

void registerRenderTypes(Registry& registry);

}  // namespace engine
