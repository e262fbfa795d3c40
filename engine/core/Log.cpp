/*
 * Stores log lines, trims them at the cap, and searches or counts what remains.
 */
#include "engine/core/Log.h"

namespace engine {

void Log::add(Level level, const std::string& text) {
  // Erasing 50,000 lines at once makes the shifting of the remaining lines rare, instead of a cost
  // of every add at the cap.
  if (lines_.size() >= kMaxLines) lines_.erase(lines_.begin(), lines_.begin() + kMaxLines / 2);
  lines_.push_back({level, text, next_++});
  if (echo_) *echo_ << (level == Level::Error ? "[error] " : level == Level::Debug ? "[debug] " : "[info] ") << text << '\n';
}

bool Log::contains(const std::string& fragment) const {
  for (const auto& l : lines_)
    if (l.text.find(fragment) != std::string::npos) return true;
  return false;
}

size_t Log::errorCount() const {
  size_t n = 0;
  for (const auto& l : lines_) n += l.level == Level::Error;
  return n;
}

}  // namespace engine
