#include "engine/render/RenderState.h"

#include <algorithm>

#include "engine/render/Material.h"
#include "engine/render/Texture.h"

namespace engine {

Screen::State& Screen::state() {
  static State s;
  return s;
}

void Screen::setResolution(int width, int height, bool fullScreen) {
  state().width = std::max(width, 1);
  state().height = std::max(height, 1);
  state().fullScreen = fullScreen;
}

Cursor::State& Cursor::state() {
  static State s;
  return s;
}

void Cursor::setCursor(const std::string& image, Vec2 hotspot) {
  state().image = image;
  state().hotspot = hotspot;
}

QualitySettings::State& QualitySettings::state() {
  static State s;
  return s;
}

const std::vector<std::string>& QualitySettings::names() {
  static const std::vector<std::string> n = {"Low", "Medium", "High", "Very High", "Ultra"};  // kLevels of them
  return n;
}

void QualitySettings::setLevel(int level, bool) {
  state().level = std::clamp(level, 0, kLevels - 1);
}

RenderSettings::State& RenderSettings::state() {
  static State s;
  return s;
}

Material* RenderSettings::skyboxMaterial() {
  return state().skybox.empty() ? nullptr : MaterialLibrary::get(state().skybox);
}

void resetRenderState() {
  Screen::reset();
  Cursor::reset();
  QualitySettings::reset();
  RenderSettings::reset();
  MaterialLibrary::reset();
  TextureLibrary::reset();
}

}  // namespace engine
