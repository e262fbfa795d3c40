/*
 * Implements the render components' material lookup, checked line positions and particle playback
 * clock. Playback keeps just a flag and a start time, and isPlaying and time work the rest out
 * from game time when asked.
 */
#include "engine/render/Renderers.h"

#include "engine/core/Engine.h"
#include "engine/render/Material.h"

namespace engine {

void Renderer::setMaterial(const std::string& name) {
  sharedMaterial = name.empty() ? nullptr : MaterialLibrary::get(name);
}

std::string Renderer::materialName() const { return sharedMaterial ? sharedMaterial->name() : std::string(); }

void LineRenderer::setPosition(int index, const Vec3& p) { at(positions, index) = p; }

Vec3 LineRenderer::position(int index) const { return at(positions, index); }

void ParticleSystem::play() {
  playing_ = true;
  startedAt_ = engine().time().gameNow();
}

void ParticleSystem::stop() { playing_ = false; }

bool ParticleSystem::isPlaying() const {
  // A system that does not loop ends here by the clock; playing_ stays true.
  return playing_ && (loop || engine().time().gameNow() - startedAt_ < toMicros(duration));
}

float ParticleSystem::time() const {
  if (!isPlaying()) return 0;
  const Micros elapsed = engine().time().gameNow() - startedAt_;
  const Micros length = toMicros(duration);
  // With a duration of 5, 12 s after play gives 2. The length check avoids a remainder by zero.
  return static_cast<float>(toSeconds(loop && length > 0 ? elapsed % length : elapsed));
}

void ParticleSystem::onEnable() {
  if (playOnAwake) play();
}

void ParticleSystem::onDisable() { stop(); }

}  // namespace engine
