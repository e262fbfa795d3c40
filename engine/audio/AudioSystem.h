#pragma once
// The audio subsystem: there is no sound device, so it keeps a journal of what
// was played, for tests and for the headless app to print.
//
//   engine.addSubsystem(std::make_unique<AudioSystem>());
//   audio->onPlay = [](const AudioSystem::Played& p) { std::cout << p.describe() << '\n'; };

#include <functional>
#include <string>
#include <vector>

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

  // The engine's audio subsystem, or null when it has none.
  static AudioSystem* of(const Engine& e) { return e.subsystem<AudioSystem>(); }

 private:
  std::vector<Played> journal_;
  static constexpr size_t kMaxEntries = 100000;  // a long run keeps the newest half
};

}  // namespace engine
