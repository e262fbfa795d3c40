/*
 * Gathers input as it arrives and turns it into a snapshot that holds still for one frame. The
 * feeding methods write to pending state: the fed values, the list of fingers down and the queue
 * of touch events. beginFrame() carries that state over, and touch() and getAxis() read the
 * result, so what is fed during a frame shows up at the next beginFrame(). Wrong names, buttons
 * and finger orders throw when they are fed.
 */
#include "engine/input/Input.h"

#include <algorithm>
#include <array>
#include <stdexcept>

namespace engine {

namespace {

constexpr std::size_t kLetters = 26, kDigits = 10;
constexpr std::array<std::string_view, 8> kNamedKeys = {"Space",     "Escape",    "Return",     "UpArrow",
                                                        "DownArrow", "LeftArrow", "RightArrow", "LeftShift"};
constexpr std::size_t kUnknown = static_cast<std::size_t>(-1);

// Keys are numbered letters first, then digits, then the named keys.
constexpr std::size_t findKey(std::string_view name) {
  // Letters must be upper case. "D" gives 3, "7" gives 26 + 7 = 33 and "Space" gives 36.
  if (name.size() == 1) {
    const char c = name[0];
    if (c >= 'A' && c <= 'Z') return static_cast<std::size_t>(c - 'A');
    if (c >= '0' && c <= '9') return kLetters + static_cast<std::size_t>(c - '0');
    return kUnknown;
  }
  for (std::size_t i = 0; i < kNamedKeys.size(); ++i)
    if (kNamedKeys[i] == name) return kLetters + kDigits + i;
  return kUnknown;
}

// 26 + 10 + 8 = 44 keys: adding a name above without raising kKeyCount stops the build.
static_assert(kLetters + kDigits + kNamedKeys.size() == Input::kKeyCount);

constexpr std::size_t kEscape = findKey("Escape");
constexpr std::size_t kLeft = findKey("LeftArrow"), kRight = findKey("RightArrow");
constexpr std::size_t kUp = findKey("UpArrow"), kDown = findKey("DownArrow");
constexpr std::size_t kA = findKey("A"), kD = findKey("D"), kW = findKey("W"), kS = findKey("S");

bool contains(const std::vector<int>& v, int x) { return std::find(v.begin(), v.end(), x) != v.end(); }

}  // namespace

Input& Input::current() {
  Input* in = Engine::get().subsystem<Input>();
  if (!in) throw MissingReference("the engine has no Input subsystem");
  return *in;
}

std::size_t Input::keyIndex(std::string_view name) {
  const std::size_t k = findKey(name);
  if (k == kUnknown) throw std::invalid_argument("unknown key name '" + std::string(name) + "'");
  return k;
}

std::size_t Input::buttonIndex(int button) {
  if (button < 0 || button >= kMouseButtons)
    throw std::invalid_argument("unknown mouse button " + std::to_string(button));
  return static_cast<std::size_t>(button);
}

// ---- feeding

void Input::pressKey(std::string_view name) { keys_.press(keyIndex(name)); }
void Input::releaseKey(std::string_view name) { keys_.release(keyIndex(name)); }

void Input::pressBack() {
  keys_.press(kEscape);
  keys_.release(kEscape);
}

void Input::touchBegin(int fingerId, Vec2 position) {
  // Checked against the fingers as fed, not against touches_, which lags until the next snapshot.
  if (contains(fingersDown_, fingerId))
    throw std::invalid_argument("finger " + std::to_string(fingerId) + " is down already");
  fingersDown_.push_back(fingerId);
  touchEvents_.push_back({fingerId, TouchPhase::Began, position});
}

void Input::touchMove(int fingerId, Vec2 position) { feedTouch(fingerId, TouchPhase::Moved, position); }

void Input::touchEnd(int fingerId, Vec2 position) { feedTouch(fingerId, TouchPhase::Ended, position); }

void Input::touchCancel(int fingerId) { feedTouch(fingerId, TouchPhase::Canceled, Vec2(0.0f)); }

void Input::feedTouch(int fingerId, TouchPhase phase, Vec2 position) {
  auto it = std::find(fingersDown_.begin(), fingersDown_.end(), fingerId);
  if (it == fingersDown_.end()) throw std::invalid_argument("finger " + std::to_string(fingerId) + " is not down");
  // Ending and cancelling both free the id at once, so the same finger may begin again before the
  // next frame.
  if (phase != TouchPhase::Moved) fingersDown_.erase(it);
  touchEvents_.push_back({fingerId, phase, position});
}

void Input::mouseDown(int button) { mouse_.press(buttonIndex(button)); }
void Input::mouseUp(int button) { mouse_.release(buttonIndex(button)); }
void Input::setMousePosition(Vec2 position) { fedMouse_ = position; }
// Adds up within a frame: 1, 1 and -0.5 are read as 1.5.
void Input::scroll(float delta) { fedWheel_ += delta; }

// A fed axis keeps its value over the frames until clearAxis(), and takes precedence over the keys
// or mouse in getAxis().
void Input::setAxis(std::string_view name, float value) {
  axesChanged_ = true;
  for (auto& [n, v] : fedAxes_)
    if (n == name) {
      v = value;
      return;
    }
  fedAxes_.emplace_back(std::string(name), value);
}

void Input::clearAxis(std::string_view name) {
  auto it = std::find_if(fedAxes_.begin(), fedAxes_.end(), [&](const auto& a) { return a.first == name; });
  if (it == fedAxes_.end()) return;
  fedAxes_.erase(it);
  axesChanged_ = true;
}

void Input::setAcceleration(Vec3 a) { fedAcceleration_ = a; }

// ---- the snapshot

void Input::beginFrame() {
  keys_.snapshot();
  mouse_.snapshot();
  // Must come before mousePosition_ is overwritten: from (10, 10) to (14, 7) the delta is (4, -3).
  mouseDelta_ = fedMouse_ - mousePosition_;
  mousePosition_ = fedMouse_;
  wheel_ = fedWheel_;
  // The wheel is a movement and starts again from zero; position and acceleration are states and
  // carry over.
  fedWheel_ = 0;
  if (axesChanged_) {
    axes_ = fedAxes_;
    axesChanged_ = false;
  }
  acceleration_ = fedAcceleration_;
  snapshotTouches();
}

void Input::snapshotTouches() {
  // Fingers that ended last frame are gone; the others stay put unless moved.
  std::erase_if(touches_, [](const Touch& t) { return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled; });
  for (Touch& t : touches_) {
    t.phase = TouchPhase::Stationary;
    t.deltaPosition = Vec2(0.0f);
  }
  // The clean-up above has to run even in a frame without events, or an ended touch would be seen
  // again.
  if (touchEvents_.empty()) return;

  // Once a finger began or ended in this frame, its later events wait for the
  // next frame (a move right after it began merges into the beginning).
  settled_.clear();
  deferred_.clear();
  for (const TouchEvent& e : touchEvents_) {
    // Keeps a finger's events in order. Began, Ended, Began fed in one frame come out over three:
    // the first begins, the second ends, the third begins anew.
    if (contains(settled_, e.fingerId)) {
      deferred_.push_back(e);
      continue;
    }
    auto t = std::find_if(touches_.begin(), touches_.end(), [&](const Touch& x) { return x.fingerId == e.fingerId; });
    if (e.phase == TouchPhase::Began) {
      touches_.push_back({e.fingerId, e.position, Vec2(0.0f), TouchPhase::Began});
      continue;
    }
    if (t == touches_.end()) continue;  // cannot happen: feeding checks the order
    if (t->phase == TouchPhase::Began) {
      if (e.phase == TouchPhase::Moved) {
        // The delta stays zero, so the touch simply begins at the latest place.
        t->position = e.position;
      } else {
        settled_.push_back(e.fingerId);
        deferred_.push_back(e);
      }
      continue;
    }
    // A cancel is fed with a placeholder position of (0, 0), so the last real one is kept.
    if (e.phase != TouchPhase::Canceled) {
      // Sums the steps of one frame: x going 0, 3, 5 gives 3 + 2 = 5.
      t->deltaPosition += e.position - t->position;
      t->position = e.position;
    }
    t->phase = e.phase;
    // A move leaves the finger open, so a move and an end in one frame give a single Ended touch
    // with the whole delta.
    if (e.phase != TouchPhase::Moved) settled_.push_back(e.fingerId);
  }
  // Deferred events head the next frame's queue, ahead of anything fed later. The handled ones
  // land in deferred_, which is cleared before its next use.
  touchEvents_.swap(deferred_);
}

// ---- reading

const Touch& Input::touch(int index) const {
  // Switching multi-touch off limits reading here; all fingers are still tracked in touches_.
  if (!multiTouch_ && index > 0)
    throw IndexOutOfRange("touch " + std::to_string(index) + " out of range (multi-touch is off)");
  return at(touches_, index);
}

float Input::keyAxis(std::size_t plus1, std::size_t plus2, std::size_t minus1, std::size_t minus2) const {
  const auto& h = keys_.held;
  // Two keys for the same direction count once, and opposite directions cancel: Right and D give
  // 1, Right and A give 0.
  return static_cast<float>((h[plus1] || h[plus2]) - (h[minus1] || h[minus2]));
}

float Input::getAxis(std::string_view name) const {
  // Fed axes come first, so they can replace a built-in axis or add a name that would otherwise
  // throw.
  for (const auto& [n, v] : axes_)
    if (n == name) return v;
  if (name == "Horizontal") return keyAxis(kRight, kD, kLeft, kA);
  if (name == "Vertical") return keyAxis(kUp, kW, kDown, kS);
  if (name == "Mouse X") return mouseDelta_.x;
  if (name == "Mouse Y") return mouseDelta_.y;
  if (name == "Mouse ScrollWheel") return wheel_;
  throw std::invalid_argument("unknown axis '" + std::string(name) + "'");
}

}  // namespace engine
