#include "engine/audio/AudioSystem.h"

#include <cstdio>

namespace engine {

std::string AudioSystem::Played::describe() const {
  char volumeText[32];
  std::snprintf(volumeText, sizeof volumeText, "%.2f", static_cast<double>(volume));
  return "sound: " + clip + " at " + volumeText;
}

void AudioSystem::record(Played p) {
  if (journal_.size() >= kMaxEntries) journal_.erase(journal_.begin(), journal_.begin() + kMaxEntries / 2);
  journal_.push_back(std::move(p));
  if (onPlay) onPlay(journal_.back());
}

}  // namespace engine
