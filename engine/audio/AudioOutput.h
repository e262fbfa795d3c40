#pragma once
// The sound device: a window's run plays what the audio sources play through
// SDL2's audio, mixing every playing source and one-shot. Headless runs open
// none and stay silent.
//
// Each clip's sound is <folder>/<name>.wav (16-bit mono PCM at kRate), made by
// the build (tools/make_sounds.py) and read the first time the clip plays. A
// missing or damaged file is logged once naming it; the clip then plays silent.

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace engine {

class AudioOutput {
 public:
  static constexpr int kRate = 22050;
  using Samples = std::shared_ptr<const std::vector<std::int16_t>>;

  // Opens the default device; null with the reason in `error` when there is none.
  static std::unique_ptr<AudioOutput> open(const std::string& folder, std::string& error);
  ~AudioOutput();
  AudioOutput(const AudioOutput&) = delete;
  AudioOutput& operator=(const AudioOutput&) = delete;

  // The clip's sound, read on first use; null when it has none (logged once).
  Samples samples(const std::string& clip);

  struct Voice {
    Samples samples;
    double position = 0;  // in samples
    float volume = 1;
    float rate = 1;  // samples per output sample: pitch times time scale
    bool loop = false;
    std::uint64_t generation = 0;  // a new play of the same source starts again
  };
  // The voices of the sources playing this frame, by source; others stop.
  void setVoices(std::unordered_map<const void*, Voice> voices);
  void playOnce(Samples samples, float volume);

  // Parses a WAV file of 16-bit mono PCM at kRate. Throws std::runtime_error naming the file.
  static std::vector<std::int16_t> readWav(const std::string& path);

 private:
  AudioOutput() = default;
  static void fill(void* self, std::uint8_t* stream, int bytes);
  void mix(std::int16_t* out, int count);

  std::uint32_t device_ = 0;
  std::string folder_;
  std::unordered_map<std::string, Samples> cache_;
  std::mutex mutex_;  // what the device's thread reads
  std::unordered_map<const void*, Voice> voices_;
  std::vector<Voice> shots_;
};

}  // namespace engine
