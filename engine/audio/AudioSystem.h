#pragma once
// The audio subsystem: keeps a journal of what was played, for tests and for
// the headless app to print; with a sound device opened (the window), what
// the sources play is heard too (AudioOutput), synchronised at each frame's end.
//
//   engine.addSubsystem(std::make_unique<AudioSystem>());
//   audio->onPlay = [](const AudioSystem::Played& p) { std::cout << p.describe() << '\n'; };

#include <functional>
#include <string>
#include <vector>

#include "engine/audio/AudioOutput.h"
#include "engine/core/Engine.h"

namespace engine {

class AudioSystem : public Subsystem {
 public:
  struct Played {
    std::string object;  // path of the source's object
    std::string clip;
    float volume = 0;    // as heard: 0 when muted
    bool oneShot = false;
    Micros at = 0;       // game time
    std::string describe() const;  // "sound: horn2 at 0.17"
  };

  const std::vector<Played>& journal() const { return journal_; }
  void clear() { journal_.clear(); }
  // Called for every play as it is recorded.
  std::function<void(const Played&)> onPlay;

  void record(Played p);

  // Plays through the default sound device from now on, the clips' sounds read
  // from `folder`. False, with a line in the log, when there is no device.
  bool openDevice(const std::string& folder);
  bool hasDevice() const { return output_ != nullptr; }
  void endFrame() override;

  // The engine's audio subsystem, or null when it has none.
  static AudioSystem* of(const Engine& e) { return e.subsystem<AudioSystem>(); }

 private:
  std::vector<Played> journal_;
  std::unique_ptr<AudioOutput> output_;
  std::vector<Played> pendingShots_;  // one-shots since the last frame's end
  static constexpr size_t kMaxEntries = 100000;  // a long run keeps the newest half
};

}  // namespace engine
