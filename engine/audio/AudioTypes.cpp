/*
 * Lists what scenes and method bindings may use of AudioSource, with volume_ and pitch_ bound as
 * raw fields, so their values arrive unclamped and the getters limit them.
 */
#include "engine/audio/AudioTypes.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/Registry.h"

namespace engine {

void registerAudioTypes(Registry& r) {
  if (!r.once(registerAudioTypes)) return;
  // playOneShot is overloaded, so the typed pointer picks the version that takes a clip name.
  void (AudioSource::*oneShotByName)(const std::string&) = &AudioSource::playOneShot;
  r.add<AudioSource>("AudioSource")
      .field("clip", &AudioSource::clip)
      .field("volume", &AudioSource::volume_)
      .field("pitch", &AudioSource::pitch_)
      .field("loop", &AudioSource::loop)
      .field("playOnAwake", &AudioSource::playOnAwake)
      .field("mute", &AudioSource::mute)
      .method("play", &AudioSource::play)
      .method("stop", &AudioSource::stop)
      .method("playOneShot", oneShotByName)
      .method("setClip", &AudioSource::setClip)
      .method("setVolume", &AudioSource::setVolume);
}

}  // namespace engine
