#pragma once
// A desktop window to play in: SDL2 with an OpenGL ES 3.0 context. The
// window's events become the player's input: the left mouse button pressed
// and dragged is a finger on the screen (finger 0), the mouse also moves the
// mouse position; the keyboard gives the desktop keys, Escape is the back key.
// Pointer positions are turned into interface canvas units (RenderSystem).
// The mouse cursor shows the picture the game chose (Cursor: a texture or
// picture by name, its hotspot), or the system's when none is chosen.

#include <memory>
#include <string>

#include "engine/render/gl/GlContext.h"

struct SDL_Window;

namespace engine {

class Input;

class Window : public GlContext {
 public:
  // Opens a resizable window. Throws GlError with the reason when there is no
  // display or no OpenGL ES 3.0 context.
  Window(const std::string& title, int width, int height);
  ~Window() override;

  // Whether a display is named in the environment ($DISPLAY or $WAYLAND_DISPLAY).
  static bool displayPresent();

  void makeCurrent() override;
  void present() override;
  bool headless() const override { return false; }
  bool drawableSize(int& w, int& h) const override;

  // Feeds the events since the last call to `input` and follows the window's
  // size with the screen's resolution. False once the window was closed.
  bool pollEvents(Input& input);
  int width() const;
  int height() const;
  void setTitle(const std::string& title);

 private:
  // Shows the cursor picture the game chose (Cursor), when it changed.
  void applyCursor();

  SDL_Window* window_ = nullptr;
  void* context_ = nullptr;
  void* cursor_ = nullptr;      // the SDL cursor made from the picture, or null for the system's
  std::string cursorImage_;     // the picture it shows
  bool cursorVisible_ = true;
  bool fingerDown_ = false;
};

}  // namespace engine
