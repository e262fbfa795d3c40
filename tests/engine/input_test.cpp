// Input: the frame snapshot of keys, touches, the mouse, axes and tilt.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/input/Input.h"

using namespace engine;

namespace {

// One frame's view of a key or mouse button.
struct Seen {
  // The three flags are independent: a quick tap is down and up without being held at the end of
  // the frame.
  bool down, held, up;
  bool operator==(const Seen&) const = default;
};
// Lets a failed comparison print the flags by name.
std::ostream& operator<<(std::ostream& os, const Seen& s) {
  return os << "{down " << s.down << ", held " << s.held << ", up " << s.up << "}";
}

// '.' nothing, 'D' down, 'H' held, 'U' up, 'T' down and up in one frame (a
// quick tap), 'R' up and down again in one frame (still held).
Seen seen(char c) {
  switch (c) {
    case 'D': return {true, true, false};
    case 'H': return {false, true, false};
    case 'U': return {false, false, true};
    case 'T': return {true, false, true};
    case 'R': return {true, true, true};
    // Covers '.' and also any mistyped letter, which would silently mean nothing.
    default: return {false, false, false};
  }
}

// Each case: what is fed before each frame ('+' press, '-' release) and what
// each frame shows.
struct ButtonCase {
  const char* name;
  // One string per frame, its operations fed in order. It must have as many entries as expect has
  // letters, because the tests loop over feed and index expect with the same counter.
  std::vector<std::string> feed;
  std::string expect;
};

// In "DRHU" the second frame is fed "-+": the key goes up and down again, so down, held and up all
// show, and the next quiet frame shows held alone. Feeding "+-+" from rest also gives 'R', since
// the release in the middle counts. A second '+' without a release changes nothing.
const std::vector<ButtonCase> kButtonCases = {
    {"press, hold, release", {"+", "", "", "-", ""}, "DHHU."},
    {"press and release between two frames", {"+-", "", ""}, "T.."},
    {"pressing again while held is no new press", {"+", "+", "-", ""}, "DHU."},
    {"release without a press", {"-", ""}, ".."},
    {"release and press again between two frames", {"+", "-+", "", "-"}, "DRHU"},
    {"press, release, press between two frames", {"+-+", "", "-"}, "RHU"},
    {"two separate taps", {"+-", "", "+-"}, "T.T"},
};

}  // namespace

TEST(InputKeys, DownHeldAndUpEachForTheirFrame) {
  for (const ButtonCase& c : kButtonCases) {
    // A new Input for each case, so no key stays held from the case before.
    Input in;
    for (size_t f = 0; f < c.feed.size(); ++f) {
      // The operations go in before beginFrame(), which turns them into what the getters show for
      // that frame.
      for (char op : c.feed[f]) op == '+' ? in.pressKey("Space") : in.releaseKey("Space");
      in.beginFrame();
      EXPECT_EQ((Seen{in.getKeyDown("Space"), in.getKey("Space"), in.getKeyUp("Space")}), seen(c.expect[f]))
          << c.name << ", frame " << f;
    }
  }
}

// Runs the same table on button 1, so keys and buttons are held to one set of rules.
TEST(InputKeys, MouseButtonsFollowTheSameFrames) {
  for (const ButtonCase& c : kButtonCases) {
    Input in;
    for (size_t f = 0; f < c.feed.size(); ++f) {
      for (char op : c.feed[f]) op == '+' ? in.mouseDown(1) : in.mouseUp(1);
      in.beginFrame();
      EXPECT_EQ((Seen{in.getMouseButtonDown(1), in.getMouseButton(1), in.getMouseButtonUp(1)}), seen(c.expect[f]))
          << c.name << ", frame " << f;
      // The neighbouring buttons must stay untouched, which would catch a wrong index.
      EXPECT_FALSE(in.getMouseButton(0) || in.getMouseButton(2)) << c.name;
    }
  }
}

// Feeding alone changes nothing that can be read, so all code in a frame sees the same input.
TEST(InputKeys, NothingShowsBeforeTheFrame) {
  Input in;
  in.pressKey("W");
  EXPECT_FALSE(in.getKey("W"));
  EXPECT_FALSE(in.getKeyDown("W"));
  in.beginFrame();
  EXPECT_TRUE(in.getKeyDown("W"));
}

TEST(InputKeys, EveryNameIsItsOwnKey) {
  std::vector<std::string> names = {"Space",     "Escape",    "Return",     "UpArrow",
                                    "DownArrow", "LeftArrow", "RightArrow", "LeftShift"};
  for (char c = 'A'; c <= 'Z'; ++c) names.emplace_back(1, c);
  for (char c = '0'; c <= '9'; ++c) names.emplace_back(1, c);
  // 8 named keys, 26 letters and 10 digits make 44. A key added to Input must be added to this
  // list too, or the test stops here.
  ASSERT_EQ(names.size(), Input::kKeyCount);
  for (const std::string& pressed : names) {
    Input in;
    in.pressKey(pressed);
    in.beginFrame();
    // Reads every name after pressing just one, so two names sharing a slot would show up.
    for (const std::string& n : names) EXPECT_EQ(in.getKey(n), n == pressed) << "pressed " << pressed << ", read " << n;
  }
}

TEST(InputKeys, UnknownNamesAreErrors) {
  Input in;
  // Names must match exactly, including upper case and spacing: "A" is a key, "a" is not. The read
  // functions throw too, so a misspelt name does not pass as a key that is never pressed.
  for (const char* bad : {"", "a", "z", "Shift", "Enter", "F1", "AA", "space", "Left Arrow"}) {
    EXPECT_THROW(in.pressKey(bad), std::invalid_argument) << '"' << bad << '"';
    EXPECT_THROW(in.releaseKey(bad), std::invalid_argument) << '"' << bad << '"';
    EXPECT_THROW(in.getKey(bad), std::invalid_argument) << '"' << bad << '"';
    EXPECT_THROW(in.getKeyDown(bad), std::invalid_argument) << '"' << bad << '"';
    EXPECT_THROW(in.getKeyUp(bad), std::invalid_argument) << '"' << bad << '"';
  }
  // Buttons run from 0 to 2, so these are the nearest values outside on each side.
  for (int bad : {-1, 3}) {
    EXPECT_THROW(in.mouseDown(bad), std::invalid_argument) << bad;
    EXPECT_THROW(in.getMouseButton(bad), std::invalid_argument) << bad;
  }
  EXPECT_THROW(in.getAxis("Sideways"), std::invalid_argument);
}

TEST(InputKeys, BackKeyIsEscapeForOneFrame) {
  Input in;
  // One call feeds both the press and the release, so down and up show in the same frame and
  // Escape cannot stay stuck.
  in.pressBack();
  in.beginFrame();
  EXPECT_TRUE(in.getKeyDown("Escape"));
  EXPECT_TRUE(in.getKeyUp("Escape"));
  in.beginFrame();
  EXPECT_FALSE(in.getKeyDown("Escape"));
  EXPECT_FALSE(in.getKeyUp("Escape"));
}

TEST(InputAxes, HorizontalAndVerticalFromKeys) {
  struct Case {
    std::vector<const char*> held;
    float horizontal, vertical;
  };
  // Each axis is its positive side minus its negative side, and a side counts once however many of
  // its keys are held. "RightArrow" with "D" gives 1, "A" with "D" gives 1 - 1 = 0.
  const Case cases[] = {
      {{}, 0, 0},
      {{"D"}, 1, 0},
      {{"RightArrow"}, 1, 0},
      {{"A"}, -1, 0},
      {{"LeftArrow"}, -1, 0},
      {{"RightArrow", "D"}, 1, 0},  // two keys of one side are still 1
      {{"A", "D"}, 0, 0},
      {{"LeftArrow", "D"}, 0, 0},
      {{"W"}, 0, 1},
      {{"UpArrow", "W"}, 0, 1},
      {{"S"}, 0, -1},
      {{"DownArrow"}, 0, -1},
      {{"S", "UpArrow"}, 0, 0},
      {{"W", "D"}, 1, 1},
      {{"DownArrow", "LeftArrow"}, -1, -1},
      {{"Space", "Q", "E"}, 0, 0},
  };
  for (const Case& c : cases) {
    Input in;
    for (const char* k : c.held) in.pressKey(k);
    // The axes are read from the snapshot, so the keys need a frame before they count.
    in.beginFrame();
    std::string keys;
    for (const char* k : c.held) keys += std::string(k) + " ";
    EXPECT_EQ(in.getAxis("Horizontal"), c.horizontal) << keys;
    EXPECT_EQ(in.getAxis("Vertical"), c.vertical) << keys;
  }
}

TEST(InputAxes, RawValueOverridesKeysUntilCleared) {
  Input in;
  in.pressKey("D");
  in.setAxis("Horizontal", -0.25f);
  // Setting a name that has no keys behind it creates the axis, whereas reading an unknown name
  // throws.
  in.setAxis("Throttle", 0.5f);
  in.beginFrame();
  // The held D alone would give 1; the raw value replaces it and is not added to it.
  EXPECT_EQ(in.getAxis("Horizontal"), -0.25f);
  EXPECT_EQ(in.getAxis("Throttle"), 0.5f);
  EXPECT_EQ(in.getAxis("Vertical"), 0);

  in.setAxis("Horizontal", 0.75f);
  EXPECT_EQ(in.getAxis("Horizontal"), -0.25f) << "a new value waits for the frame";
  in.beginFrame();
  EXPECT_EQ(in.getAxis("Horizontal"), 0.75f);

  in.clearAxis("Horizontal");
  in.clearAxis("Throttle");
  in.beginFrame();
  EXPECT_EQ(in.getAxis("Horizontal"), 1) << "back to the keys";
  // Throttle has no keys to fall back on, so once cleared its name is unknown again.
  EXPECT_THROW(in.getAxis("Throttle"), std::invalid_argument);
}

TEST(InputAxes, MouseMovementAndWheelLastOneFrame) {
  Input in;
  // The first movement is measured from (0, 0), so it equals the position itself. The two scroll
  // steps add up to 3.
  in.setMousePosition({100, 50});
  in.scroll(1);
  in.scroll(2);
  in.beginFrame();
  EXPECT_EQ(in.mousePosition(), Vec2(100, 50));
  EXPECT_EQ(in.getAxis("Mouse X"), 100);
  EXPECT_EQ(in.getAxis("Mouse Y"), 50);
  EXPECT_EQ(in.getAxis("Mouse ScrollWheel"), 3);

  in.setMousePosition({90, 60});
  in.beginFrame();
  // The movement is the new position minus that of the last frame: 90 - 100 = -10 and 60 - 50 =
  // 10.
  EXPECT_EQ(in.getAxis("Mouse X"), -10);
  EXPECT_EQ(in.getAxis("Mouse Y"), 10);
  EXPECT_EQ(in.getAxis("Mouse ScrollWheel"), 0);

  // With nothing fed, the movement falls back to zero while the position stays.
  in.beginFrame();
  EXPECT_EQ(in.mouseDelta(), Vec2(0, 0));
  EXPECT_EQ(in.mousePosition(), Vec2(90, 60));
}

TEST(InputAxes, TiltTakesEffectAtTheFrame) {
  Input in;
  in.beginFrame();
  EXPECT_EQ(in.acceleration(), Vec3(0, 0, -1)) << "lying flat";
  in.setAcceleration({0.5f, -0.8f, -0.2f});
  // The new tilt is held back until the next frame, like the keys.
  EXPECT_EQ(in.acceleration(), Vec3(0, 0, -1));
  in.beginFrame();
  EXPECT_EQ(in.acceleration(), Vec3(0.5f, -0.8f, -0.2f));
}

// ---- touches

namespace {

struct Feed {
  char what;  // 'b' begin, 'm' move, 'e' end, 'c' cancel
  int finger;
  // Has a default because a cancel carries no position.
  Vec2 at{0.0f};
};

struct Expected {
  int finger;
  TouchPhase phase;
  // The delta is measured from the position shown in the frame before, not from where the touch
  // began.
  Vec2 position, delta;
};

const char* phaseName(TouchPhase p) {
  switch (p) {
    case TouchPhase::Began: return "Began";
    case TouchPhase::Moved: return "Moved";
    case TouchPhase::Stationary: return "Stationary";
    case TouchPhase::Ended: return "Ended";
    case TouchPhase::Canceled: return "Canceled";
  }
  // Reached only for a value outside the enumeration. The switch has no default, so a compiler can
  // warn when a new phase is not handled.
  return "?";
}

void feed(Input& in, const Feed& f) {
  // An unknown letter feeds nothing and raises no error.
  switch (f.what) {
    case 'b': in.touchBegin(f.finger, f.at); break;
    case 'm': in.touchMove(f.finger, f.at); break;
    case 'e': in.touchEnd(f.finger, f.at); break;
    case 'c': in.touchCancel(f.finger); break;
  }
}

}  // namespace

// A touch shows one phase per frame, so events that do not fit wait for a later one. Fed begin and
// end together, it shows Began now and Ended a frame later. If the same finger ends and begins
// again, Ended shows first and the new Began follows in the next frame. Moves do not wait: they
// merge into the phase being shown.
TEST(InputTouch, PhasesAcrossFrames) {
  using P = TouchPhase;
  struct Case {
    const char* name;
    std::vector<std::vector<Feed>> feed;  // before each frame
    std::vector<std::vector<Expected>> expect;
  };
  // In the first case the move from (10, 20) to (15, 18) gives a delta of (5, -2), and the end at
  // (16, 18) adds a last step of (1, 0). A move merged into Began changes the position but leaves
  // the delta at zero.
  const Case cases[] = {
      {"begin, rest, move, end",
       {{{'b', 3, {10, 20}}}, {}, {{'m', 3, {15, 18}}}, {{'e', 3, {16, 18}}}, {}},
       {{{3, P::Began, {10, 20}, {0, 0}}},
        {{3, P::Stationary, {10, 20}, {0, 0}}},
        {{3, P::Moved, {15, 18}, {5, -2}}},
        {{3, P::Ended, {16, 18}, {1, 0}}},
        {}}},
      {"begin and end between two frames: the end shows a frame later",
       {{{'b', 0, {5, 5}}, {'e', 0, {6, 5}}}, {}, {}},
       {{{0, P::Began, {5, 5}, {0, 0}}}, {{0, P::Ended, {6, 5}, {1, 0}}}, {}}},
      {"a move right after the beginning merges into it",
       {{{'b', 0, {5, 5}}, {'m', 0, {8, 9}}}, {}},
       {{{0, P::Began, {8, 9}, {0, 0}}}, {{0, P::Stationary, {8, 9}, {0, 0}}}}},
      {"moves within a frame add up",
       {{{'b', 0, {0, 0}}}, {{'m', 0, {3, 0}}, {'m', 0, {3, 4}}}, {}},
       {{{0, P::Began, {0, 0}, {0, 0}}}, {{0, P::Moved, {3, 4}, {3, 4}}}, {{0, P::Stationary, {3, 4}, {0, 0}}}}},
      {"cancel ends where the finger was",
       {{{'b', 1, {7, 7}}}, {{'c', 1}}, {}},
       {{{1, P::Began, {7, 7}, {0, 0}}}, {{1, P::Canceled, {7, 7}, {0, 0}}}, {}}},
      {"end, then the same finger id again: one phase per frame",
       {{{'b', 0, {1, 1}}}, {{'e', 0, {1, 1}}, {'b', 0, {9, 9}}}, {}, {}},
       {{{0, P::Began, {1, 1}, {0, 0}}}, {{0, P::Ended, {1, 1}, {0, 0}}}, {{0, P::Began, {9, 9}, {0, 0}}},
        {{0, P::Stationary, {9, 9}, {0, 0}}}}},
      {"a quick tap and a second finger that stays",
       {{{'b', 0, {1, 1}}, {'b', 1, {50, 50}}, {'e', 0, {1, 1}}}, {{'m', 1, {52, 50}}}, {}},
       {{{0, P::Began, {1, 1}, {0, 0}}, {1, P::Began, {50, 50}, {0, 0}}},
        {{0, P::Ended, {1, 1}, {0, 0}}, {1, P::Moved, {52, 50}, {2, 0}}},
        {{1, P::Stationary, {52, 50}, {0, 0}}}}},
      {"fingers keep the order they began in",
       {{{'b', 7, {1, 1}}}, {{'b', 2, {2, 2}}}, {{'e', 7, {1, 1}}}, {}},
       {{{7, P::Began, {1, 1}, {0, 0}}},
        {{7, P::Stationary, {1, 1}, {0, 0}}, {2, P::Began, {2, 2}, {0, 0}}},
        {{7, P::Ended, {1, 1}, {0, 0}}, {2, P::Stationary, {2, 2}, {0, 0}}},
        {{2, P::Stationary, {2, 2}, {0, 0}}}}},
  };
  for (const Case& c : cases) {
    Input in;
    for (size_t f = 0; f < c.expect.size(); ++f) {
      // The loop follows expect, so a shorter feed list would simply mean quiet frames at the end.
      if (f < c.feed.size())
        for (const Feed& x : c.feed[f]) feed(in, x);
      in.beginFrame();
      const auto& want = c.expect[f];
      // Stops on a wrong count, because touch() throws for an index past the end.
      ASSERT_EQ(in.touchCount(), static_cast<int>(want.size())) << c.name << ", frame " << f;
      for (size_t i = 0; i < want.size(); ++i) {
        // The index is the place in the order the fingers began, not the finger id: finger 7,
        // which began first, comes before finger 2.
        const Touch& t = in.touch(static_cast<int>(i));
        const std::string where = std::string(c.name) + ", frame " + std::to_string(f) + ", touch " + std::to_string(i);
        EXPECT_EQ(t.fingerId, want[i].finger) << where;
        // Compares names so that a failure prints the phase as a word.
        EXPECT_STREQ(phaseName(t.phase), phaseName(want[i].phase)) << where;
        EXPECT_EQ(t.position, want[i].position) << where;
        EXPECT_EQ(t.deltaPosition, want[i].delta) << where;
      }
    }
  }
}

TEST(InputTouch, FeedingOutOfOrderIsAnError) {
  Input in;
  EXPECT_THROW(in.touchMove(0, {1, 1}), std::invalid_argument);
  EXPECT_THROW(in.touchEnd(0, {1, 1}), std::invalid_argument);
  EXPECT_THROW(in.touchCancel(0), std::invalid_argument);
  in.touchBegin(0, {1, 1});
  EXPECT_THROW(in.touchBegin(0, {2, 2}), std::invalid_argument);
  in.touchEnd(0, {1, 1});
  // The order is checked while feeding, against the events already queued: no frame has run yet,
  // but the finger already counts as lifted.
  EXPECT_THROW(in.touchEnd(0, {1, 1}), std::invalid_argument);
  in.beginFrame();
  // The begun touch is the only one showing, at index 0, so 1 is the first index past the end.
  EXPECT_THROW(in.touch(1), IndexOutOfRange);
  EXPECT_THROW(in.touch(-1), IndexOutOfRange);
}

TEST(InputEngine, SnapshotRunsInTheFrameAndComponentsFindIt) {
  EXPECT_THROW(Input::current(), MissingReference) << "no engine";
  Engine e;
  EXPECT_THROW(Input::current(), MissingReference) << "no Input";
  // The engine takes ownership, and the reference stays usable while e lives. The cast is valid
  // because the object just handed over is an Input.
  auto& in = static_cast<Input&>(e.addSubsystem(std::make_unique<Input>()));
  EXPECT_EQ(&Input::current(), &in);
  in.pressKey("Return");
  // Nothing here calls beginFrame(); the engine's own frame has to do it for the subsystem.
  e.frame();
  EXPECT_TRUE(Input::current().getKeyDown("Return"));
  e.frame();
  EXPECT_FALSE(Input::current().getKeyDown("Return"));
  // The key was never released, so it is still held although the press itself has passed.
  EXPECT_TRUE(Input::current().getKey("Return"));
}
