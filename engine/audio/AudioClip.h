#pragma once
// Sound clips: named assets with a length. Content (or a test) declares them
// in the library; scenes and code refer to them by name. The library belongs
// to the engine: a new engine starts with no clips.

#include <memory>
#include <string>
#include <unordered_map>

#include "engine/core/Registry.h"

namespace engine {

struct AudioClip {
  std::string name;
  float length = 0;  // seconds
};

// Null for no clip.
using AudioClipRef = std::shared_ptr<const AudioClip>;

class AudioLibrary {
 public:
  // Declares a clip, or changes the length of one declared before (references
  // already handed out see the new length).
  static AudioClipRef declare(const std::string& name, float lengthSeconds);
  // The clip, or null with an error in the engine's log when it was never declared.
  static AudioClipRef get(const std::string& name);
  static bool has(const std::string& name);
  // Declares every clip of a catalogue file: {"clips": {"name": seconds, ...}}.
  // Throws std::runtime_error naming the file and the clip when it is bad.
  static void loadCatalogue(const std::string& path);

 private:
  struct State {
    std::unordered_map<std::string, std::shared_ptr<AudioClip>> clips;
  };
  static std::unordered_map<std::string, std::shared_ptr<AudioClip>>& all();
};

// Scenes write a clip as its name; null or "" for none. An undeclared name
// gives no clip (and a log line), not a scene error.
template <>
struct FieldTraits<AudioClipRef> {
  static void assign(AudioClipRef& d, const Value& v, const RefResolver&);
};

}  // namespace engine
