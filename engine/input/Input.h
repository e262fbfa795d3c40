#pragma once
// Player input: keys, touches, the mouse, named axes and the device tilt.
//
// The app and tests feed events as they arrive; beginFrame takes a snapshot and
// everything fed since the previous frame becomes this frame's state. Components
// read the snapshot, so "down this frame" and "up this frame" hold for exactly
// one frame, whatever order the components run in.
//
// A key pressed and released between two frames reads as down and up in the
// same frame (and not held). A finger reports one phase per frame: one that
// begins and ends between two frames shows Began in the first frame and Ended
// in the next, so a quick tap still reaches whoever waits for both. Moves of a
// finger within a frame merge into one.
//
// Positions are screen pixels from the bottom-left corner.

#include <bitset>
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Math.h"

namespace engine {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
  int fingerId = 0;
  Vec2 position{0.0f};
  Vec2 deltaPosition{0.0f};  // movement since the previous frame; zero when it began
  TouchPhase phase = TouchPhase::Began;
};

class Input : public Subsystem {
 public:
  // Key names: "A".."Z", "0".."9", "Space", "Escape", "Return", "UpArrow",
  // "DownArrow", "LeftArrow", "RightArrow", "LeftShift". Case matters.
  static constexpr std::size_t kKeyCount = 26 + 10 + 8;
  static constexpr int kMouseButtons = 3;  // 0 left, 1 right, 2 middle

  // The Input of the engine that exists now; throws MissingReference when
  // there is no engine or it has no Input.
  static Input& current();

  // ---- feeding; takes effect at the next frame. Unknown key names and mouse
  // buttons throw std::invalid_argument, and so does a finger that begins while
  // down or moves or ends while up.
  void pressKey(std::string_view name);
  void releaseKey(std::string_view name);  // a key that is not down: nothing
  void pressBack();                        // the phone's back key: Escape pressed and released
  void touchBegin(int fingerId, Vec2 position);
  void touchMove(int fingerId, Vec2 position);
  void touchEnd(int fingerId, Vec2 position);
  void touchCancel(int fingerId);  // the system took the finger away: it ends where it was
  void mouseDown(int button);
  void mouseUp(int button);
  void setMousePosition(Vec2 position);
  void scroll(float delta);  // wheel steps; they add up until the next frame
  // A raw axis value, as a joystick or a tilt script gives it. It overrides the
  // keys of that axis until cleared. Any name may be set.
  void setAxis(std::string_view name, float value);
  void clearAxis(std::string_view name);
  // The acceleration the device measures, in g: x to the right of the screen,
  // y to its top, z out of it. Lying flat face up it reads (0, 0, -1).
  void setAcceleration(Vec3 a);

  // ---- reading this frame's snapshot
  bool getKey(std::string_view name) const { return keys_.held[keyIndex(name)]; }
  bool getKeyDown(std::string_view name) const { return keys_.down[keyIndex(name)]; }
  bool getKeyUp(std::string_view name) const { return keys_.up[keyIndex(name)]; }

  // With multi-touch off only the first finger down is seen.
  int touchCount() const {
    const int n = static_cast<int>(touches_.size());
    return multiTouch_ || n < 1 ? n : 1;
  }
  const Touch& touch(int index) const;  // in the order the fingers began; throws IndexOutOfRange

  // Whether more than one finger is read at a time (on by default).
  bool multiTouchEnabled() const { return multiTouch_; }
  void setMultiTouchEnabled(bool on) { multiTouch_ = on; }

  bool getMouseButton(int button) const { return mouse_.held[buttonIndex(button)]; }
  bool getMouseButtonDown(int button) const { return mouse_.down[buttonIndex(button)]; }
  bool getMouseButtonUp(int button) const { return mouse_.up[buttonIndex(button)]; }
  Vec2 mousePosition() const { return mousePosition_; }
  Vec2 mouseDelta() const { return mouseDelta_; }  // movement this frame, in pixels

  // "Horizontal" and "Vertical": -1, 0 or 1 from the arrow keys and A/D and
  // S/W, unless a raw value is set. "Mouse X" and "Mouse Y": the mouse movement
  // this frame in pixels. "Mouse ScrollWheel": this frame's wheel steps.
  // Throws std::invalid_argument for another name that has no raw value.
  float getAxis(std::string_view name) const;

  Vec3 acceleration() const { return acceleration_; }

  void beginFrame() override;

 private:
  // The fed state of a set of buttons and the snapshot of it.
  template <std::size_t N>
  struct Buttons {
    std::bitset<N> fed, fedDown, fedUp;
    std::bitset<N> held, down, up;
    void press(std::size_t i) {
      if (!fed[i]) fedDown[i] = true;
      fed[i] = true;
    }
    void release(std::size_t i) {
      if (fed[i]) fedUp[i] = true;
      fed[i] = false;
    }
    void snapshot() {
      held = fed;
      down = fedDown;
      up = fedUp;
      fedDown.reset();
      fedUp.reset();
    }
  };

  struct TouchEvent {
    int fingerId;
    TouchPhase phase;  // Began, Moved, Ended or Canceled
    Vec2 position;
  };

  static std::size_t keyIndex(std::string_view name);  // throws for an unknown name
  static std::size_t buttonIndex(int button);          // throws for an unknown button
  void feedTouch(int fingerId, TouchPhase phase, Vec2 position);
  void snapshotTouches();
  float keyAxis(std::size_t plus1, std::size_t plus2, std::size_t minus1, std::size_t minus2) const;

  Buttons<kKeyCount> keys_;
  Buttons<kMouseButtons> mouse_;

  std::vector<int> fingersDown_;  // as fed
  std::vector<TouchEvent> touchEvents_, deferred_;
  std::vector<int> settled_;  // fingers that began or ended in the frame being built
  std::vector<Touch> touches_;

  Vec2 fedMouse_{0.0f}, mousePosition_{0.0f}, mouseDelta_{0.0f};
  float fedWheel_ = 0, wheel_ = 0;

  std::vector<std::pair<std::string, float>> fedAxes_, axes_;
  bool axesChanged_ = false;

  Vec3 fedAcceleration_{0, 0, -1}, acceleration_{0, 0, -1};
  bool multiTouch_ = true;
};

}  // namespace engine
