/*
 * Builds one process-wide OpenGL ES 3.0 context without a window or surface, through EGL, and
 * names the driver behind the current context. The first headlessContext() call runs the
 * constructor's steps in order, since later ones use the display, config and context that earlier
 * ones gave; a step that fails throws GlError. Later calls bind the same object again and return
 * it.
 */
#include "engine/render/gl/GlContext.h"

#include <epoxy/egl.h>
#include <epoxy/gl.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace engine {

// Asks whichever context is current on this thread, not necessarily this one, so call
// makeCurrent() first; a null answer becomes "?".
std::string GlContext::describe() const {
  auto str = [](GLenum name) {
    const GLubyte* s = glGetString(name);
    return s ? std::string(reinterpret_cast<const char*>(s)) : std::string("?");
  };
  return str(GL_RENDERER) + ", " + str(GL_VERSION);
}

namespace {

// eglGetError() also resets the stored error, so this must run straight after the failed call,
// before other EGL calls.
std::string eglErrorText(const char* what) {
  char code[32];
  std::snprintf(code, sizeof code, "0x%04x", static_cast<unsigned>(eglGetError()));
  return std::string(what) + " failed (EGL error " + code + ")";
}

class HeadlessContext : public GlContext {
 public:
  HeadlessContext() {
    // No GPU is assumed: the software rasteriser gives the same pixels everywhere.
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
    // The last argument 0 keeps a value the environment already has. Both variables are set before
    // the first EGL call so that Mesa finds them.
    setenv("EGL_PLATFORM", "surfaceless", 0);
    const char* ext = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    if (!ext || !std::strstr(ext, "EGL_MESA_platform_surfaceless"))
      throw GlError("headless drawing needs EGL with Mesa's surfaceless platform (libegl-mesa0)");
    display_ = eglGetPlatformDisplayEXT(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (display_ == EGL_NO_DISPLAY) throw GlError(eglErrorText("eglGetPlatformDisplay"));
    EGLint major = 0, minor = 0;
    if (!eglInitialize(display_, &major, &minor)) throw GlError(eglErrorText("eglInitialize"));
    if (!eglBindAPI(EGL_OPENGL_ES_API)) throw GlError(eglErrorText("eglBindAPI"));
    const EGLint configAttribs[] = {EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_RENDERABLE_TYPE, EGL_OPENGL_ES3_BIT,
                                    EGL_RED_SIZE, 8, EGL_GREEN_SIZE, 8, EGL_BLUE_SIZE, 8, EGL_ALPHA_SIZE, 8,
                                    EGL_NONE};
    EGLConfig config = nullptr;
    EGLint count = 0;
    // eglChooseConfig can succeed and still match nothing, hence the test of count as well.
    if (!eglChooseConfig(display_, configAttribs, &config, 1, &count) || count < 1) {
      // Surfaceless displays may offer configs without a surface type.
      const EGLint any[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_ES3_BIT, EGL_NONE};
      if (!eglChooseConfig(display_, any, &config, 1, &count) || count < 1)
        throw GlError(eglErrorText("eglChooseConfig (OpenGL ES 3)"));
    }
    const EGLint contextAttribs[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 0, EGL_NONE};
    context_ = eglCreateContext(display_, config, EGL_NO_CONTEXT, contextAttribs);
    if (context_ == EGL_NO_CONTEXT) throw GlError(eglErrorText("eglCreateContext (OpenGL ES 3.0)"));
    makeCurrent();
  }
  void makeCurrent() override {
    if (!eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, context_))
      throw GlError(eglErrorText("eglMakeCurrent"));
  }
  bool headless() const override { return true; }

 private:
  EGLDisplay display_ = EGL_NO_DISPLAY;
  EGLContext context_ = EGL_NO_CONTEXT;
};

}  // namespace

GlContext& headlessContext() {
  static HeadlessContext* context = nullptr;  // kept to the end of the process
  // If the constructor throws, the pointer stays null and the next call tries again.
  if (!context) context = new HeadlessContext();
  context->makeCurrent();
  return *context;
}

}  // namespace engine
