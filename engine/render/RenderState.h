#pragma once
// Render state: the screen, the cursor, the quality level and the scene-wide
// render settings. It outlives scenes and belongs to the engine: a new engine
// starts with the defaults below. Without an engine every call throws
// MissingReference.

#include <string>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

class Material;

class Screen {
 public:
  static int width() { return state().width; }
  static int height() { return state().height; }
  static bool fullScreen() { return state().fullScreen; }
  static void setFullScreen(bool on) { state().fullScreen = on; }
  // Sizes below one pixel are raised to one.
  static void setResolution(int width, int height, bool fullScreen);

 private:
  struct State {
    int width = 1920, height = 1080;
    bool fullScreen = true;
  };
  static State& state();
};

class Cursor {
 public:
  static const std::string& image() { return state().image; }  // empty: the system cursor
  static Vec2 hotspot() { return state().hotspot; }
  static void setCursor(const std::string& image, Vec2 hotspot = {0, 0});
  static bool visible() { return state().visible; }
  static void setVisible(bool on) { state().visible = on; }

 private:
  struct State {
    std::string image;
    Vec2 hotspot{0, 0};
    bool visible = true;
  };
  static State& state();
};

class QualitySettings {
 public:
  // Level names, lowest first.
  static const std::vector<std::string>& names();
  static int level() { return state().level; }
  // Clamped to the named levels. Headless there is nothing to rebuild, so
  // applying the expensive changes (anti-aliasing and the like) or not reads
  // the same.
  static void setLevel(int level, bool applyExpensiveChanges = true);
  // Detail levels below this one are never used (0 uses them all). Each
  // quality level keeps its own: these read and set the current level's.
  static int maximumLodLevel() { return state().maximumLodLevel[state().level]; }
  static void setMaximumLodLevel(int lod) { state().maximumLodLevel[state().level] = lod < 0 ? 0 : lod; }

 private:
  static constexpr int kLevels = 5;  // names().size()
  struct State {
    int level = 2;
    int maximumLodLevel[kLevels] = {};
  };
  static State& state();
};

class RenderSettings {
 public:
  static const std::string& skybox() { return state().skybox; }  // material name, empty for none
  static void setSkybox(const std::string& materialName) { state().skybox = materialName; }
  static Material* skyboxMaterial();  // from MaterialLibrary; null when unset
  static Color ambientLight() { return state().ambientLight; }
  static void setAmbientLight(const Color& c) { state().ambientLight = c; }

 private:
  struct State {
    std::string skybox;
    Color ambientLight{0.2f, 0.2f, 0.2f, 1};
  };
  static State& state();
};

}  // namespace engine
