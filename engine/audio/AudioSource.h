#pragma once
// A sound source on an object. Playback runs on game time: it is held at time
// scale 0 and a clip that does not loop stops once its length has played.
// Every play goes to the engine's AudioSystem journal, when there is one.

#include <cstdint>
#include <string>

#include "engine/audio/AudioClip.h"
#include "engine/core/Component.h"
#include "engine/time/Time.h"

namespace engine {

class Registry;

class AudioSource : public Component {
 public:
  AudioClipRef clip;
  bool loop = false;
  bool playOnAwake = true;  // plays the clip each time the source is enabled
  bool mute = false;        // plays on, silently

  float volume() const;        // 0..1
  void setVolume(float v);     // clamped to 0..1
  float pitch() const;         // playback speed, 0..3
  void setPitch(float p);      // clamped; keeps the position in the clip
  void setClip(const std::string& name);  // "" for none

  // Plays the clip from its start, also when it is playing already.
  void play();
  // Plays a clip over whatever plays now, which goes on; isPlaying() and
  // time() are about the main clip only.
  void playOneShot(const AudioClipRef& oneShot, float volumeScale = 1);
  void playOneShot(const std::string& clipName) { playOneShot(AudioLibrary::get(clipName), 1); }
  void stop();
  bool isPlaying() const;
  // Seconds into the clip (within the current loop); 0 when not playing.
  float time() const;
  // How many times play() started the clip: a new play is heard from its start.
  std::uint64_t playCount() const { return plays_; }

  void onEnable() override;
  void onDisable() override;  // stops

 private:
  friend void registerAudioTypes(Registry&);
  double position() const;  // seconds of clip played since play(), loops unwrapped
  void record(const AudioClip& c, float volume, bool oneShot);

  float volume_ = 1;
  float pitch_ = 1;
  bool playing_ = false;
  std::uint64_t plays_ = 0;
  Micros since_ = 0;     // game time at which `position_` held
  double position_ = 0;  // seconds into the clip at `since_`
};

}  // namespace engine
