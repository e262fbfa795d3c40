/*
 * Keeps the named clips in a map held in the current engine's state, which every function here
 * reaches through all(). Clips enter by declare(), directly or from a catalogue, and are looked up
 * by name afterwards. Scene fields go through the same lookup, so a name must be declared before
 * the scene that uses it is read.
 */
#include "engine/audio/AudioClip.h"

#include <stdexcept>

#include "engine/core/Engine.h"
#include "engine/scene_io/Json.h"

namespace engine {

std::unordered_map<std::string, std::shared_ptr<AudioClip>>& AudioLibrary::all() {
  return Engine::currentState<State>().clips;
}

AudioClipRef AudioLibrary::declare(const std::string& name, float lengthSeconds) {
  auto& slot = all()[name];
  // A new name gets a null slot from the map, so null marks a first declaration. An existing clip
  // object is kept and only its length changes, since references share that object.
  if (!slot) slot = std::make_shared<AudioClip>(AudioClip{name, 0});
  slot->length = lengthSeconds < 0 ? 0 : lengthSeconds;
  return slot;
}

AudioClipRef AudioLibrary::get(const std::string& name) {
  auto it = all().find(name);
  if (it != all().end()) return it->second;
  Engine::get().log().error("audio clip '" + name + "' is not declared");
  return nullptr;
}

bool AudioLibrary::has(const std::string& name) { return all().count(name) != 0; }

void FieldTraits<AudioClipRef>::assign(AudioClipRef& d, const Value& v, const RefResolver&) {
  if (v.isNull()) {
    d = nullptr;
    return;
  }
  expectKind(v, Value::Kind::String);
  d = v.asString().empty() ? nullptr : AudioLibrary::get(v.asString());
}

void AudioLibrary::loadCatalogue(const std::string& path) {
  Value doc;
  try {
    doc = readJsonFile(path);
  } catch (const JsonError& e) {
    // An error with a line number already carries its full message; the others get the path put in
    // front.
    throw std::runtime_error(e.line() > 0 ? e.what() : path + ": cannot read the clip catalogue (" + e.problem() + ")");
  }
  const Value* list = doc.find("clips");
  if (!list || !list->isObject()) throw std::runtime_error(path + ": expected {\"clips\": {\"name\": seconds}}");
  std::vector<std::pair<std::string, float>> clips;
  for (const auto& [name, length] : list->members()) {
    // The negated comparison also turns away NaN, which a plain "< 0" test would let through.
    if (!length.isNumber() || !(length.asNumber() >= 0))
      throw std::runtime_error(path + ": clip \"" + name + "\": the length must be a number of seconds >= 0");
    clips.emplace_back(name, static_cast<float>(length.asNumber()));
  }
  for (const auto& [name, length] : clips) declare(name, length);  // all or nothing
}

}  // namespace engine
