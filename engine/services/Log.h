#pragma once
// The engine log: information and error lines, kept in memory so tests can read
// them, and echoed to a stream when asked (the app echoes to stderr).
//
// Debug lines are development chatter (a screen that logs its state every
// frame): they are dropped unless debug lines are switched on, so a normal run
// neither keeps nor prints them. Callers that build a line every frame check
// debugEnabled() first.

#include <ostream>
#include <string>
#include <vector>

namespace engine {

class Log {
 public:
  enum class Level { Info, Error, Debug };
  struct Line {
    Level level;
    std::string text;
  };

  void info(const std::string& text) { add(Level::Info, text); }
  void error(const std::string& text) { add(Level::Error, text); }
  // Kept only while debug lines are on.
  void debug(const std::string& text) {
    if (debug_) add(Level::Debug, text);
  }
  bool debugEnabled() const { return debug_; }
  void setDebugEnabled(bool on) { debug_ = on; }

  const std::vector<Line>& lines() const { return lines_; }
  bool contains(const std::string& fragment) const;
  size_t errorCount() const;
  void clear() { lines_.clear(); }

  // Where lines are echoed as they arrive; null for none.
  void echoTo(std::ostream* out) { echo_ = out; }

 private:
  void add(Level level, const std::string& text);
  std::vector<Line> lines_;
  std::ostream* echo_ = nullptr;
  bool debug_ = false;
  static constexpr size_t kMaxLines = 100000;  // a runaway loop must not eat memory
};

}  // namespace engine
