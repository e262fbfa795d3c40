/*
 * Tracks playback by arithmetic on the game clock instead of counting frames. play() notes the
 * start time, position() derives the place in the clip from it, and isPlaying() and time() build
 * on that. Nothing is updated when a clip runs out; isPlaying() simply turns false.
 */
#include "engine/audio/AudioSource.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioSystem.h"
#include "engine/core/Engine.h"

namespace engine {

namespace {
constexpr float kMaxPitch = 3;
}

// Clamped on reading as well, because the registered "volume" field writes volume_ directly, past
// setVolume().
float AudioSource::volume() const { return std::clamp(volume_, 0.0f, 1.0f); }
void AudioSource::setVolume(float v) { volume_ = std::clamp(v, 0.0f, 1.0f); }
float AudioSource::pitch() const { return std::clamp(pitch_, 0.0f, kMaxPitch); }

void AudioSource::setPitch(float p) {
  if (playing_) {
    // The position is fixed at the old pitch before the change, so the new one counts only from
    // now. After 2 s at pitch 1, one more second at pitch 2 gives 4, not 6.
    position_ = position();
    since_ = engine().time().gameNow();
  }
  pitch_ = std::clamp(p, 0.0f, kMaxPitch);
}

void AudioSource::setClip(const std::string& name) { clip = name.empty() ? nullptr : AudioLibrary::get(name); }

double AudioSource::position() const {
  if (!playing_) return 0;
  return position_ + toSeconds(engine().time().gameNow() - since_) * pitch();
}

void AudioSource::play() {
  playing_ = clip != nullptr;
  if (!clip) return;
  since_ = engine().time().gameNow();
  position_ = 0;
  ++plays_;
  record(*clip, volume(), false);
}

void AudioSource::playOneShot(const AudioClipRef& oneShot, float volumeScale) {
  if (oneShot) record(*oneShot, volume() * std::max(volumeScale, 0.0f), true);
}

void AudioSource::stop() { playing_ = false; }

bool AudioSource::isPlaying() const { return playing_ && clip && (loop || position() < clip->length); }

float AudioSource::time() const {
  if (!isPlaying()) return 0;
  const double p = position();
  // A looping 1.5 s clip at position 4 reports 1. The length test avoids fmod by zero, which gives
  // NaN.
  return static_cast<float>(loop && clip->length > 0 ? std::fmod(p, static_cast<double>(clip->length)) : p);
}

void AudioSource::onEnable() {
  if (playOnAwake && clip) play();
}

void AudioSource::onDisable() { stop(); }

void AudioSource::record(const AudioClip& c, float volume, bool oneShot) {
  if (AudioSystem* s = AudioSystem::of(engine()))
    s->record({gameObject().path(), c.name, mute ? 0.0f : volume, oneShot, engine().time().gameNow()});
}

}  // namespace engine
