/*
 * Opens an SDL window with an OpenGL ES context and turns its events into Input calls and Screen
 * sizes. The constructor sets up SDL, window and context in that order, and the destructor takes
 * them down in reverse. pollEvents is the per-frame entry: it brings the cursor up to date, drains
 * the event queue and reports whether the window should stay open. The left mouse button doubles
 * as touch finger 0, with fingerDown_ carrying its state from one event to the next.
 */
#include "engine/render/Window.h"

#include <SDL.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <utility>

#include "engine/input/Input.h"
#include "engine/render/RenderState.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Texture.h"

namespace engine {

namespace {

// The key name Input knows for an SDL key, or null.
const char* keyName(SDL_Keycode k) {
  static const char* letters[] = {"A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M",
                                  "N", "O", "P", "Q", "R", "S", "T", "U", "V", "W", "X", "Y", "Z"};
  static const char* digits[] = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"};
  // SDL's codes for letters and for digits run in sequence, so the difference is the index: SDLK_c
  // gives 2, "C".
  if (k >= SDLK_a && k <= SDLK_z) return letters[k - SDLK_a];
  if (k >= SDLK_0 && k <= SDLK_9) return digits[k - SDLK_0];
  switch (k) {
    case SDLK_SPACE: return "Space";
    case SDLK_RETURN: return "Return";
    case SDLK_UP: return "UpArrow";
    case SDLK_DOWN: return "DownArrow";
    case SDLK_LEFT: return "LeftArrow";
    case SDLK_RIGHT: return "RightArrow";
    case SDLK_LSHIFT: return "LeftShift";
    // Keys not listed give null, and pollEvents ignores them. Escape is among them because it is
    // handled there as the back button.
    default: return nullptr;
  }
}

}  // namespace

bool Window::displayPresent() {
  const char* x = std::getenv("DISPLAY");
  const char* w = std::getenv("WAYLAND_DISPLAY");
  // A variable that is set but empty counts as no display.
  return (x && *x) || (w && *w);
}

// The destructor does not run when a constructor throws, so each failure below undoes the steps
// before it by itself.
Window::Window(const std::string& title, int width, int height) {
  if (!displayPresent()) throw GlError("no display to open a window on ($DISPLAY and $WAYLAND_DISPLAY are not set)");
  if (SDL_Init(SDL_INIT_VIDEO) != 0) throw GlError(std::string("cannot open a window: ") + SDL_GetError());
  // SDL reads these attributes when it creates the window and the context, so they must be set
  // first.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);  // the renderer draws into its own framebuffer
  window_ = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                             SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_SHOWN);
  if (!window_) {
    // Copied before the cleanup, because later SDL calls can change or clear the error text.
    const std::string why = SDL_GetError();
    SDL_Quit();
    throw GlError("cannot open a window: " + why);
  }
  context_ = SDL_GL_CreateContext(window_);
  if (!context_) {
    const std::string why = SDL_GetError();
    SDL_DestroyWindow(window_);
    SDL_Quit();
    throw GlError("no OpenGL ES 3.0 context for the window: " + why);
  }
  SDL_GL_SetSwapInterval(0);  // the frame loop paces itself
  // Uses the drawable size the window really got, which can differ from the parameters; this->
  // reaches the methods those parameters hide.
  Screen::setResolution(this->width(), this->height(), false);
}

Window::~Window() {
  // The cursor goes while SDL is still running, and the context before the window it was made for.
  if (cursor_) SDL_FreeCursor(static_cast<SDL_Cursor*>(cursor_));
  SDL_GL_DeleteContext(context_);
  SDL_DestroyWindow(window_);
  SDL_Quit();
}

void Window::makeCurrent() {
  // Skips the switch when this context is already the current one.
  if (SDL_GL_GetCurrentContext() != context_) SDL_GL_MakeCurrent(window_, context_);
}

void Window::present() { SDL_GL_SwapWindow(window_); }

bool Window::drawableSize(int& w, int& h) const {
  SDL_GL_GetDrawableSize(window_, &w, &h);
  return true;
}

void Window::setTitle(const std::string& title) { SDL_SetWindowTitle(window_, title.c_str()); }

int Window::width() const {
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(window_, &w, &h);
  return w;
}

int Window::height() const {
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(window_, &w, &h);
  return h;
}

void Window::applyCursor() {
  if (Cursor::visible() != cursorVisible_) {
    cursorVisible_ = Cursor::visible();
    SDL_ShowCursor(cursorVisible_ ? SDL_ENABLE : SDL_DISABLE);
  }
  // Compared by name, so the cursor is built once per change of name and not on every poll.
  if (Cursor::image() == cursorImage_) return;
  cursorImage_ = Cursor::image();
  SDL_Cursor* made = nullptr;
  std::shared_ptr<Texture> t = cursorImage_.empty() ? nullptr : TextureLibrary::find(cursorImage_);
  if (!t && !cursorImage_.empty()) t = TextureLibrary::picture(cursorImage_);
  if (t && t->width() > 0 && t->height() > 0) {
    // SDL's rows run from the top; the texture's from the bottom.
    if (SDL_Surface* sf = SDL_CreateRGBSurfaceWithFormat(0, t->width(), t->height(), 32, SDL_PIXELFORMAT_RGBA32)) {
      // as_const picks the read-only pixels(); the other overload would raise the revision and
      // make the texture look changed.
      const auto& px = std::as_const(*t).pixels();
      const size_t row = static_cast<size_t>(t->width()) * 4;
      // Copied row by row because the surface's pitch can be wider than the pixels. With a height
      // of 32, surface row 0 takes texture row 31.
      for (int y = 0; y < t->height(); ++y)
        std::memcpy(static_cast<unsigned char*>(sf->pixels) + static_cast<size_t>(y) * static_cast<size_t>(sf->pitch),
                    px.data() + static_cast<size_t>(t->height() - 1 - y) * row, row);
      const Vec2 hot = Cursor::hotspot();
      made = SDL_CreateColorCursor(sf, static_cast<int>(hot.x), static_cast<int>(hot.y));
      SDL_FreeSurface(sf);
    }
  }
  // Falls back to the default cursor when no image is named, found or convertible. The new cursor
  // is set before the old one is freed, so the old one is out of use by then.
  SDL_SetCursor(made ? made : SDL_GetDefaultCursor());
  if (cursor_) SDL_FreeCursor(static_cast<SDL_Cursor*>(cursor_));
  // Null when the default is showing: that cursor belongs to SDL, and cursor_ holds only what this
  // class must free.
  cursor_ = made;
}

// A quit request makes the result false, but the events still queued behind it are handled first.
bool Window::pollEvents(Input& input) {
  applyCursor();
  bool open = true;
  auto pointer = [&](int x, int y) {
    // Window points (top-left origin) to drawable pixels (bottom-left) to canvas units.
    int ww = 0, wh = 0;
    SDL_GetWindowSize(window_, &ww, &wh);
    // The factors are 1 when the window reports no size, which avoids dividing by zero.
    const float sx = ww > 0 ? static_cast<float>(width()) / ww : 1, sy = wh > 0 ? static_cast<float>(height()) / wh : 1;
    // With an 800 x 600 window and a 1600 x 1200 drawable, a click at (100, 50) becomes pixel
    // (200, 1100).
    const Vec2 px{x * sx, height() - y * sy};
    return RenderSystem::screenToCanvas(px, width(), height());
  };
  SDL_Event ev;
  while (SDL_PollEvent(&ev)) {
    switch (ev.type) {
      case SDL_QUIT: open = false; break;
      case SDL_WINDOWEVENT:
        if (ev.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) Screen::setResolution(width(), height(), false);
        break;
      case SDL_MOUSEBUTTONDOWN:
        if (ev.button.button == SDL_BUTTON_LEFT) {
          const Vec2 p = pointer(ev.button.x, ev.button.y);
          input.setMousePosition(p);
          // fingerDown_ keeps touches paired: no second begin while the finger is down, and no end
          // without a begin.
          if (!fingerDown_) input.touchBegin(0, p);
          fingerDown_ = true;
        } else if (ev.button.button == SDL_BUTTON_RIGHT) {
          input.mouseDown(1);
        } else if (ev.button.button == SDL_BUTTON_MIDDLE) {
          input.mouseDown(2);
        }
        break;
      case SDL_MOUSEBUTTONUP:
        if (ev.button.button == SDL_BUTTON_LEFT) {
          const Vec2 p = pointer(ev.button.x, ev.button.y);
          input.setMousePosition(p);
          if (fingerDown_) input.touchEnd(0, p);
          fingerDown_ = false;
        } else if (ev.button.button == SDL_BUTTON_RIGHT) {
          input.mouseUp(1);
        } else if (ev.button.button == SDL_BUTTON_MIDDLE) {
          input.mouseUp(2);
        }
        break;
      case SDL_MOUSEMOTION: {
        const Vec2 p = pointer(ev.motion.x, ev.motion.y);
        input.setMousePosition(p);
        // Motion moves the mouse position at all times, but counts as a touch only while the left
        // button is held.
        if (fingerDown_) input.touchMove(0, p);
        break;
      }
      case SDL_MOUSEWHEEL: input.scroll(static_cast<float>(ev.wheel.y)); break;
      case SDL_KEYDOWN:
        // Auto-repeat is dropped, so a held key is pressed once until its release.
        if (ev.key.repeat) break;
        if (ev.key.keysym.sym == SDLK_ESCAPE) input.pressBack();
        else if (const char* k = keyName(ev.key.keysym.sym)) input.pressKey(k);
        break;
      case SDL_KEYUP:
        // Escape was reported as a single back press, so it has no release to pass on.
        if (ev.key.keysym.sym != SDLK_ESCAPE)
          if (const char* k = keyName(ev.key.keysym.sym)) input.releaseKey(k);
        break;
      case SDL_WINDOWEVENT_FOCUS_LOST: break;
      default: break;
    }
  }
  // Catches a difference no size event reported, such as a resolution set elsewhere, so that
  // Screen follows the drawable.
  if (width() != Screen::width() || height() != Screen::height()) Screen::setResolution(width(), height(), false);
  return open;
}

}  // namespace engine
