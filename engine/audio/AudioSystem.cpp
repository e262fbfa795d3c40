/*
 * Passes each play to a journal and, with a device open, to the output. Main clips are rebuilt as
 * voices from the state of the sources at each frame's end, while one-shots wait in a list until
 * then, as no source remembers them.
 */
#include "engine/audio/AudioSystem.h"

#include <cstdio>
#include <unordered_map>

#include "engine/audio/AudioSource.h"

namespace engine {

std::string AudioSystem::Played::describe() const {
  char volumeText[32];
  std::snprintf(volumeText, sizeof volumeText, "%.2f", static_cast<double>(volume));
  return "sound: " + clip + " at " + volumeText;
}

bool AudioSystem::openDevice(const std::string& folder) {
  std::string error;
  output_ = AudioOutput::open(folder, error);
  if (!output_) Engine::get().log().info("no sound: " + error);
  return output_ != nullptr;
}

void AudioSystem::endFrame() {
  if (!output_) return;
  Engine& e = Engine::get();
  const float timeScale = e.time().timeScale();
  std::unordered_map<const void*, AudioOutput::Voice> voices;
  for (AudioSource* s : e.findObjectsOfType<AudioSource>()) {
    // A source skipped here gets no voice, so its sound stops; once it qualifies again it comes in
    // at its current time().
    if (!s->enabled() || !s->isPlaying() || s->mute) continue;
    AudioOutput::Samples samples = output_->samples(s->clip->name);
    if (!samples) continue;
    voices[s] = {samples, s->time() * AudioOutput::kRate, s->volume(), s->pitch() * timeScale, s->loop, s->playCount()};
  }
  output_->setVoices(std::move(voices));
  for (const Played& p : pendingShots_)
    if (p.volume > 0) output_->playOnce(output_->samples(p.clip), p.volume);
  pendingShots_.clear();
}

void AudioSystem::record(Played p) {
  if (output_ && p.oneShot) pendingShots_.push_back(p);
  // Dropping 50000 entries at once keeps the costly shift to the front rare.
  if (journal_.size() >= kMaxEntries) journal_.erase(journal_.begin(), journal_.begin() + kMaxEntries / 2);
  journal_.push_back(std::move(p));
  if (onPlay) onPlay(journal_.back());
}

}  // namespace engine
