#pragma once
// The renderer: draws what the render state holds with OpenGL ES 3.0, the
// frame loop's last step.
//
// Each frame it draws, into its own framebuffer at the screen's resolution:
// every enabled camera without a target texture in depth order (clear flags,
// viewport, field of view or orthographic size, culling mask, far clip), each
// with the sky, the mesh renderers (lit by one sun and the ambient light),
// then sprites by sorting order, lines, 3D text and particles; then the
// interface canvases on top. Flat quads (sprites, lines, text, particles,
// interface rectangles) wait in one vertex buffer and go in one draw while
// they share the view and clipping and need at most 8 pictures, in their order.
// The interface's pictures, glyphs and plain rectangles are packed into a few
// atlas pages, so its quads go in one draw per run of one page and clip;
// textures the program changes (the library's) stay their own. Cameras with a target texture draw into it and
// their pixels are read back into the texture.
//
// Mesh renderers that no rigid body carries are static: they are merged per
// material, layer and 100 m cell into a few buffers, built once and rebuilt
// only when one of them changes; the buffers belong to the scene and are freed
// when the next one loads. Renderers under a rigid body (cars) draw one by one.
//
// Quality: the quality level picks the anti-aliasing samples (none up to
// High, 4 for Very High and Ultra) and the draw distance (150, 250, 400, 600,
// 1000 m);
// each maximum level of detail above 0 halves the draw distance. Nothing
// beyond it is drawn, and fog fades the world into the sky before it.
//
// Interface rectangles are in the units of a 1920 x 1080 canvas, which is
// scaled evenly to fit the screen and centred (kCanvasWidth, kCanvasHeight);
// the window turns pointer positions into canvas units, so taps and
// rectangles meet.
//
// Drawing needs a GL context: the window's, or headless the process's
// surfaceless one, made the first time something is drawn.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Math.h"

namespace engine {

class Camera;
class GlContext;
class Material;
class Texture;
class RenderTexture;

class RenderSystem : public Subsystem {
 public:
  static constexpr float kCanvasWidth = 1920, kCanvasHeight = 1080;

  RenderSystem();
  ~RenderSystem() override;

  // The renderer of the engine that exists now; null when there is none.
  static RenderSystem* current();
  static RenderSystem& install(Engine& engine);

  // Draws into this context from now on (a window's); null: headless.
  void setContext(GlContext* context);
  // Whether every frame is drawn (a window, or a headless run that renders).
  void setDrawEveryFrame(bool on) { everyFrame_ = on; }
  bool drawEveryFrame() const { return everyFrame_; }

  void render() override;
  void sceneLoaded(int buildIndex) override;

  // Draws the current state now and shows it (a window).
  void drawFrame();
  // The last frame drawn, row 0 at the bottom; draws one first when none was.
  Texture readFrame();
  // Draws the current state and writes it as a PNG. Throws naming the file.
  void screenshot(const std::string& path);
  // Draws one camera into its target texture and reads the pixels back into
  // it. False when it has no target texture.
  bool renderToTexture(Camera& camera);

  // For benchmarks: draws a frame recording its GL calls, then issues only
  // those calls `times` times into the same context (the same programs,
  // uniforms, buffers and textures, nothing walked or laid out) and returns
  // the seconds each time took, drawn to the end: what the frame costs the GL
  // alone, to compare with what drawFrame costs.
  double timeFrameAlone(int times);

  // What the last frame cost.
  struct Stats {
    int drawCalls = 0;
    int triangles = 0;
    int staticBatches = 0;
    bool batchesBuilt = false;  // the static batches were built (again) for this frame
    int placeholders = 0;  // pictures named but missing, drawn as stand-ins
    int interfaceDrawCalls = 0;    // of drawCalls, the interface's
    int interfacePictureRuns = 0;  // interface quads of one picture after another: its draws at a picture a draw
  };
  const Stats& lastFrame() const { return stats_; }

  // The interface canvas on a screen of this size: scale and offset in pixels.
  static Vec3 canvasToScreen(int screenWidth, int screenHeight);  // (scale, offsetX, offsetY)
  static Vec2 screenToCanvas(Vec2 screenPixel, int screenWidth, int screenHeight);

  // Anti-aliasing samples and draw distance for the current quality settings.
  static int antiAliasingSamples();
  static float drawDistance();

 private:
  struct Impl;
  Impl& impl();
  std::unique_ptr<Impl> impl_;
  GlContext* context_ = nullptr;
  bool everyFrame_ = false;
  bool drewFrame_ = false;
  Stats stats_;
};

}  // namespace engine
