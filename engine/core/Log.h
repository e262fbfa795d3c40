#pragma once
// The engine log: information and error lines, kept in memory so tests can read
// them, and echoed to a stream when asked (the app echoes to stderr).
//
// Debug lines are development chatter (a screen that logs its state every
// frame): they are dropped unless debug lines are switched on, so a normal run
// neither keeps nor prints them. Callers that build a line every frame check
// debugEnabled() first.
//
// The log keeps at most kMaxLines; past that it drops its oldest half. Every
// line carries its sequence number (0 for the first line the log ever took),
// so a reader that keeps a cursor (readSince) sees every line once, across
// drops and clear(), and learns how many the cap took before it read them.

#include <cstdint>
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
    std::uint64_t seq = 0;  // how many lines the log took before this one
  };
  static constexpr size_t kMaxLines = 100000;  // a runaway loop must not eat memory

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

  // The sequence number the next line gets: how many lines the log ever took.
  std::uint64_t nextSeq() const { return next_; }
  // The sequence number of lines()[0] (nextSeq() when there are none).
  std::uint64_t firstSeq() const { return next_ - lines_.size(); }
  // Calls f(line) for each line from sequence number `cursor` on, in order,
  // and moves the cursor past the last. Returns how many lines from `cursor`
  // on were dropped (by the cap or clear()) before they could be read.
  template <class F>
  std::uint64_t readSince(std::uint64_t& cursor, F&& f) const {
    std::uint64_t dropped = 0;
    if (cursor < firstSeq()) {
      dropped = firstSeq() - cursor;
      cursor = firstSeq();
    }
    for (size_t i = static_cast<size_t>(cursor - firstSeq()); i < lines_.size(); ++i) f(lines_[i]);
    cursor = next_;
    return dropped;
  }

  // Where lines are echoed as they arrive; null for none.
  void echoTo(std::ostream* out) { echo_ = out; }

 private:
  void add(Level level, const std::string& text);
  std::vector<Line> lines_;
  std::ostream* echo_ = nullptr;
  bool debug_ = false;
  std::uint64_t next_ = 0;
};

}  // namespace engine
