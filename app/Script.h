#pragma once
// The headless session's script: timed input, one command per line.
// The format is described in docs/script-format.md.

#include <stdexcept>
#include <string>
#include <vector>

namespace app {

struct ScriptError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

struct Command {
  enum class Kind {
    Wait,       // seconds of real time, in frames of the session's frame time
    Frames,     // a number of frames
    Tap,        // tap the control at an object path
    Press,      // put a finger on the control at an object path and hold it
    Release,    // lift the finger from it
    Touch,      // a finger down on the screen point (x, y) for one frame, then lifted
    Drag,       // the player drags the slider at an object path to number
    KeyHold,    // hold a key
    KeyRelease, // release a key
    KeyTap,     // down for one frame, then up
    Tilt,       // device tilt x y z
    SetInt,
    SetFloat,
    SetString,
    Print,      // print one preference key
    Prefs,      // print the whole store
    Car,        // print the player car's speed and gear
    CarSpeed,   // set the player car moving straight ahead at number km/h
    Object,     // print an object's state: active flags, position, heading, components
    Scene,      // load a scene by build index now
    Autopilot,  // drive the route of the lesson being played
    AutopilotOff,
    WaitUntil,  // run frames until the object at text is active (value "active") or not, for at most number s
    Get,        // print value ("Type.field") of the first component of that type on the object at text
    GetStatic,  // print value ("Class.field"), a static of the game's shared state
    GetMaterial,  // print value (a field) of the material named text
    Type,       // type value into the input field at text, as the player would
    Call,       // run value ("Type.method") on the object at text, with arg
    Ads,        // print the advertising stand-in's journal
    Clock,      // print the wall clock, or set it when text holds a date and time
    Digest,     // print the digest of the player car's poses and the stored keys
    Screenshot, // write the current frame as a PNG file
    Quit,
  };
  Kind kind = Kind::Quit;
  int line = 0;
  std::string text;      // path, key name or preference key
  std::string value;     // string value; Component.field or .method; active or inactive
  std::string arg;       // the argument of a call
  bool hasArg = false;   // a call with an argument (which may be "")
  double number = 0;     // seconds, frames, int or float value
  double x = 0, y = 0, z = 0;
};

// Parses a script; errors name the file and line.
std::vector<Command> parseScript(const std::string& text, const std::string& fileName);
std::vector<Command> loadScript(const std::string& path);

}  // namespace app
