#pragma once
// The engine log: information and error lines, kept in memory so tests can read
// them, and echoed to a stream when asked (the app echoes to stderr).

#include <ostream>
#include <string>
#include <vector>

namespace engine {

class Log {
 public:
  enum class Level { Info, Error };
  struct Line {
    Level level;
    std::string text;
  };

  void info(const std::string& text) { add(Level::Info, text); }
  void error(const std::string& text) { add(Level::Error, text); }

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
  static constexpr size_t kMaxLines = 100000;  // a runaway loop must not eat memory
};

}  // namespace engine
