/*
 * Loads WAV files into sample buffers and mixes them into the stream that SDL asks for. The frame
 * side hands over voices and one-shots, while SDL's audio thread calls fill(), which runs mix();
 * both sides take the mutex before touching those two lists. The sample cache is used outside the
 * lock, so samples() belongs to the frame side alone. Buffers are shared and constant, so a voice
 * keeps its sound alive while the device plays it.
 */
#include "engine/audio/AudioOutput.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "engine/core/Engine.h"

namespace engine {

namespace {
// The top byte is widened to unsigned first, because shifting a value of 128 or more by 24 would
// overflow a signed int.
std::uint32_t le32(const unsigned char* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (std::uint32_t(p[3]) << 24); }
std::uint16_t le16(const unsigned char* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }
}  // namespace

std::vector<std::int16_t> AudioOutput::readWav(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  if (!f) throw std::runtime_error(path + ": cannot read the sound");
  const std::vector<unsigned char> b((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  auto bad = [&](const std::string& why) { return std::runtime_error(path + ": not a sound of ours (" + why + ")"); };
  if (b.size() < 12 || std::memcmp(b.data(), "RIFF", 4) != 0 || std::memcmp(b.data() + 8, "WAVE", 4) != 0)
    throw bad("no RIFF WAVE header");
  bool format = false;
  for (size_t at = 12; at + 8 <= b.size();) {
    const std::uint32_t size = le32(&b[at + 4]);
    const size_t body = at + 8;
    // Compared by subtraction, which cannot wrap: the loop condition guarantees that body is at
    // most b.size(). Adding a huge size to body could wrap where size_t is 32 bits.
    if (size > b.size() - body) throw bad("a chunk runs past the end");
    if (std::memcmp(&b[at], "fmt ", 4) == 0) {
      if (size < 16) throw bad("short format chunk");
      if (le16(&b[body]) != 1 || le16(&b[body + 2]) != 1 || le32(&b[body + 4]) != kRate || le16(&b[body + 14]) != 16)
        throw bad("want 16-bit mono PCM at " + std::to_string(kRate) + " Hz");
      format = true;
    } else if (std::memcmp(&b[at], "data", 4) == 0) {
      if (!format) throw bad("data before the format");
      std::vector<std::int16_t> out(size / 2);
      for (size_t i = 0; i < out.size(); ++i) out[i] = static_cast<std::int16_t>(le16(&b[body + i * 2]));
      return out;
    }
    // RIFF chunks are padded to an even length and the padding is not counted in size. A 5-byte
    // chunk with its body at 20 is followed by one at 26.
    at = body + size + (size & 1);
  }
  throw bad("no data chunk");
}

std::unique_ptr<AudioOutput> AudioOutput::open(const std::string& folder, std::string& error) {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    error = SDL_GetError();
    return nullptr;
  }
  std::unique_ptr<AudioOutput> out(new AudioOutput());
  out->folder_ = folder;
  SDL_AudioSpec want{}, got{};
  want.freq = kRate;
  want.format = AUDIO_S16SYS;
  want.channels = 1;
  want.samples = 1024;
  want.callback = &AudioOutput::fill;
  want.userdata = out.get();
  // With no changes allowed in the last argument, the callback always works in the wanted format,
  // which mix() relies on.
  out->device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &got, 0);  // SDL converts to what the device takes
  if (out->device_ == 0) {
    error = SDL_GetError();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return nullptr;
  }
  // SDL opens a device paused; the callback starts running from here, once the object is fully set
  // up.
  SDL_PauseAudioDevice(out->device_, 0);
  return out;
}

AudioOutput::~AudioOutput() {
  if (device_) {
    // Closing comes before the members are destroyed, because the callback uses the mutex and both
    // lists through a raw pointer to this object.
    SDL_CloseAudioDevice(device_);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
}

AudioOutput::Samples AudioOutput::samples(const std::string& clip) {
  auto it = cache_.find(clip);
  if (it != cache_.end()) return it->second;
  Samples s;
  try {
    s = std::make_shared<const std::vector<std::int16_t>>(readWav(folder_ + "/" + clip + ".wav"));
  } catch (const std::exception& e) {
    Engine::get().log().error(std::string("sound \"") + clip + "\": " + e.what());
  }
  // A failed read is cached as null too, so the file is neither read nor logged again.
  return cache_[clip] = s;
}

void AudioOutput::setVoices(std::unordered_map<const void*, Voice> voices) {
  std::lock_guard<std::mutex> lock(mutex_);
  for (auto& [key, v] : voices) {
    auto old = voices_.find(key);
    // The same play goes on from where the device has got to.
    if (old != voices_.end() && old->second.generation == v.generation && old->second.samples == v.samples)
      v.position = old->second.position;
  }
  voices_ = std::move(voices);
}

void AudioOutput::playOnce(Samples samples, float volume) {
  if (!samples) return;
  std::lock_guard<std::mutex> lock(mutex_);
  shots_.push_back({std::move(samples), 0, volume, 1, false, 0});
}

void AudioOutput::fill(void* self, std::uint8_t* stream, int bytes) {
  static_cast<AudioOutput*>(self)->mix(reinterpret_cast<std::int16_t*>(stream), bytes / 2);
}

void AudioOutput::mix(std::int16_t* out, int count) {
  std::vector<float> sum(static_cast<size_t>(count), 0.0f);
  std::lock_guard<std::mutex> lock(mutex_);
  // Adds a voice; false once it has played to its end.
  auto add = [&](Voice& v) {
    const auto& s = *v.samples;
    if (s.empty()) return false;
    const double n = static_cast<double>(s.size());
    for (int i = 0; i < count; ++i) {
      if (v.position >= n) {
        if (!v.loop) return false;
        // fmod keeps the overshoot so that a loop does not drift: with 100 samples, position 100.5
        // goes on at 0.5.
        v.position = std::fmod(v.position, n);
      }
      // The fraction of the position is dropped, not interpolated. At rate 0.5 each sample is
      // heard twice, at rate 2 every other one is skipped.
      sum[static_cast<size_t>(i)] += s[static_cast<size_t>(v.position)] * v.volume;
      v.position += v.rate;
    }
    return true;
  };
  for (auto it = voices_.begin(); it != voices_.end();) it = add(it->second) ? std::next(it) : voices_.erase(it);
  // remove_if runs its test once per shot, which matters because the test itself mixes the shot
  // into the sum.
  shots_.erase(std::remove_if(shots_.begin(), shots_.end(), [&](Voice& v) { return !add(v); }), shots_.end());
  // Voices are summed as floats and limited only here, so two at 20000 give 32767 instead of
  // wrapping round to a negative value.
  for (int i = 0; i < count; ++i) out[i] = static_cast<std::int16_t>(std::clamp(sum[static_cast<size_t>(i)], -32767.0f, 32767.0f));
}

}  // namespace engine
