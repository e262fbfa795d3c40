#pragma once
// A headless session of the game: starts at scene 0 and runs a script of timed
// input, printing what a player would see and what the services receive.

#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

namespace app {

struct Options {
  std::string script;      // empty: run `seconds` without input
  std::string dataDir;     // empty: the device's data folder
  std::string contentDir;  // empty: the checkout's content folder
  std::string routes;      // the autopilot's route file; empty: the content's routes/lessons.json
  double seconds = 5;
  int scene = 0;           // the scene to start in; the game starts in 0
  int level = -1;          // the chosen level for a direct start, as the level selection sets it
  std::string mode;        // "lesson" or "free": the lesson mode flag for a direct start
  bool intro = false;      // the intro flag, as the garage sets it when the car's look changed
  std::uint32_t seed = 1;
  std::vector<std::string> overrides;  // device settings, "key=value"
  std::string clock;                   // the wall clock's start, "YYYY-MM-DD HH:MM:SS"; empty: the machine's
  std::int64_t frameMicros = 16667;    // 60 frames per second
  bool window = false;     // play in a desktop window (real time, mouse and keys)
  bool render = false;     // headless: draw every frame off screen
  bool fps = false;        // print the frames per second of real time, once a second (and show them in the window's title)
};

// Runs a session; returns the process exit code (0 ok, 1 bad script or
// content, 2 a preferences store that cannot be opened or written, 3 no window
// could be opened, 4 the store failed to save during the session).
int runSession(const Options& options, std::ostream& out);

// Prints every key of the store, one "key = value" per line.
int printPrefs(const Options& options, std::ostream& out);

}  // namespace app
