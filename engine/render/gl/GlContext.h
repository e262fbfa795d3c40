#pragma once
// Where GL draws: an OpenGL ES 3.0 context, either headless (EGL on Mesa's
// surfaceless platform, software rasteriser, drawing into framebuffer
// objects) or a desktop window's (see engine/render/Window.h).
//
// Only OpenGL ES 3.0 features are used, so the same drawing runs on a phone.

#include <memory>
#include <stdexcept>
#include <string>

namespace engine {

struct GlError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

class GlContext {
 public:
  virtual ~GlContext() = default;
  virtual void makeCurrent() = 0;
  // The framebuffer that shows on screen: 0 for a window; headless, the
  // renderer's own offscreen framebuffer.
  virtual unsigned screenFramebuffer() const { return 0; }
  // Shows what was drawn (a window swaps its buffers); headless nothing.
  virtual void present() {}
  virtual bool headless() const = 0;
  // The size of what shows on screen, in pixels; false when headless.
  virtual bool drawableSize(int& width, int& height) const { return false; }
  // A short description: the GL renderer and version.
  std::string describe() const;
};

// The process's headless context, with no surface at all, made on first use
// and kept to the end (starting the rasteriser is slow, and EGL displays are
// shared). Forces Mesa's software rasteriser, so runs match on every machine.
// Throws GlError with the reason when EGL or the context cannot be had.
GlContext& headlessContext();

}  // namespace engine
