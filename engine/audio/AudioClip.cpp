#include "engine/audio/AudioClip.h"

#include "engine/core/Engine.h"

namespace engine {

std::unordered_map<std::string, std::shared_ptr<AudioClip>>& AudioLibrary::all() {
  static std::unordered_map<std::string, std::shared_ptr<AudioClip>> clips;
  return clips;
}

AudioClipRef AudioLibrary::declare(const std::string& name, float lengthSeconds) {
  auto& slot = all()[name];
  if (!slot) slot = std::make_shared<AudioClip>(AudioClip{name, 0});
  slot->length = lengthSeconds < 0 ? 0 : lengthSeconds;
  return slot;
}

AudioClipRef AudioLibrary::get(const std::string& name) {
  auto it = all().find(name);
  if (it != all().end()) return it->second;
  if (Engine::exists()) Engine::get().log().error("audio clip '" + name + "' is not declared");
  return nullptr;
}

bool AudioLibrary::has(const std::string& name) { return all().count(name) != 0; }

void AudioLibrary::reset() { all().clear(); }

void FieldTraits<AudioClipRef>::assign(AudioClipRef& d, const Value& v, const RefResolver&) {
  if (v.isNull()) {
    d = nullptr;
    return;
  }
  expectKind(v, Value::Kind::String);
  d = v.asString().empty() ? nullptr : AudioLibrary::get(v.asString());
}

}  // namespace engine
