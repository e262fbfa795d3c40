/*
 * Describes the render components to a Registry: each add names a type, and the chained calls
 * attach its fields and methods as member pointers under string names. Renderer and its mesh,
 * sprite and line subclasses go through withRendererFields, so they share one set of entries.
 * Camera, TextMesh and ParticleSystem derive from other bases and list their members directly.
 */
#include "engine/render/RenderTypes.h"

#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/Renderers.h"
#include "engine/render/Texture.h"
#include "engine/core/Registry.h"

namespace engine {

namespace {
// T is the component being registered. The builder comes in and goes out by reference, so a caller
// can chain the type's own fields onto the shared ones.
template <class T>
Registry::Builder<T>& withRendererFields(Registry::Builder<T>& b) {
  // The name "material" stands for the member sharedMaterial. The field types are spelled out
  // because &T::sharedMaterial is a pointer to a member of Renderer even when T is a subclass.
  return b.template field<Material*>("material", &T::sharedMaterial)
      .template field<int>("sortingOrder", &T::sortingOrder)
      .method("setMaterial", &T::setMaterial);
}
}  // namespace

void registerRenderTypes(Registry& r) {
  // The function itself is the key for once, so calling this again on the same registry leaves its
  // entries alone.
  if (!r.once(registerRenderTypes)) return;
  r.add<Camera>("Camera")
      .field("fieldOfView", &Camera::fieldOfView)
      .field("orthographic", &Camera::orthographic)
      .field("orthographicSize", &Camera::orthographicSize)
      .field("depth", &Camera::depth)
      .field("cullingMask", &Camera::cullingMask)
      .field("clearFlags", &Camera::clearFlags)
      .field("backgroundColor", &Camera::backgroundColor)
      .field("nearClip", &Camera::nearClip)
      .field("farClip", &Camera::farClip)
      .field("rect", &Camera::rect)
      .field("targetTexture", &Camera::targetTexture)
      .method("render", &Camera::render);

  // The builder is kept in a variable because a temporary would not bind to the non-const
  // reference withRendererFields takes.
  auto renderer = r.add<Renderer>("Renderer");
  withRendererFields(renderer);

  auto mesh = r.add<MeshRenderer>("MeshRenderer");
  withRendererFields(mesh).field("mesh", &MeshRenderer::mesh).field("castShadows", &MeshRenderer::castShadows);

  auto sprite = r.add<SpriteRenderer>("SpriteRenderer");
  withRendererFields(sprite)
      .field("sprite", &SpriteRenderer::sprite)
      .field("color", &SpriteRenderer::color)
      .field("flipX", &SpriteRenderer::flipX)
      .field("flipY", &SpriteRenderer::flipY)
      .method("setSprite", &SpriteRenderer::setSprite);

  auto line = r.add<LineRenderer>("LineRenderer");
  withRendererFields(line)
      .field("positions", &LineRenderer::positions)
      .field("startWidth", &LineRenderer::startWidth)
      .field("endWidth", &LineRenderer::endWidth)
      .field("startColor", &LineRenderer::startColor)
      .field("endColor", &LineRenderer::endColor)
      .field("useWorldSpace", &LineRenderer::useWorldSpace)
      .field("loop", &LineRenderer::loop);

  r.add<TextMesh>("TextMesh")
      .field("text", &TextMesh::text)
      .field("color", &TextMesh::color)
      .field("fontSize", &TextMesh::fontSize)
      .field("characterSize", &TextMesh::characterSize)
      .field("font", &TextMesh::font)
      .method("setText", &TextMesh::setText);

  // Only the settings are fields. Whether it is playing and since when stay private, and change
  // through play and stop.
  r.add<ParticleSystem>("ParticleSystem")
      .field("startColor", &ParticleSystem::startColor)
      .field("playOnAwake", &ParticleSystem::playOnAwake)
      .field("loop", &ParticleSystem::loop)
      .field("duration", &ParticleSystem::duration)
      .method("play", &ParticleSystem::play)
      .method("stop", &ParticleSystem::stop);
}

}  // namespace engine
