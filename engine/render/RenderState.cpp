/*
 * Holds the screen, cursor, quality and scene-wide render settings, one State record per class,
 * fetched from the current engine at each call. Sizes and levels are clamped when set, so readers
 * can use them unchecked.
 */
#include "engine/render/RenderState.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/render/Material.h"

namespace engine {

Screen::State& Screen::state() { return Engine::currentState<State>(); }

void Screen::setResolution(int width, int height, bool fullScreen) {
  state().width = std::max(width, 1);
  state().height = std::max(height, 1);
  state().fullScreen = fullScreen;
}

Cursor::State& Cursor::state() { return Engine::currentState<State>(); }

void Cursor::setCursor(const std::string& image, Vec2 hotspot) {
  state().image = image;
  state().hotspot = hotspot;
}

QualitySettings::State& QualitySettings::state() { return Engine::currentState<State>(); }

const std::vector<std::string>& QualitySettings::names() {
  static const std::vector<std::string> n = {"Low", "Medium", "High", "Very High", "Ultra"};  // kLevels of them
  return n;
}

// The clamp keeps level a valid index into maximumLodLevel: -1 becomes 0 and 9 becomes 4.
void QualitySettings::setLevel(int level, bool) {
  state().level = std::clamp(level, 0, kLevels - 1);
}

RenderSettings::State& RenderSettings::state() { return Engine::currentState<State>(); }

Material* RenderSettings::skyboxMaterial() {
  // A skybox name the library lacks creates a default material; only an empty name gives null.
  return state().skybox.empty() ? nullptr : MaterialLibrary::get(state().skybox);
}

}  // namespace engine
