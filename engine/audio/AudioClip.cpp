#include "engine/audio/AudioClip.h"

#include <fstream>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "engine/core/Engine.h"

namespace engine {

std::unordered_map<std::string, std::shared_ptr<AudioClip>>& AudioLibrary::all() {
  return Engine::currentState<State>().clips;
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
  std::ifstream in(path);
  if (!in) throw std::runtime_error(path + ": cannot read the clip catalogue");
  nlohmann::json doc;
  try {
    doc = nlohmann::json::parse(in);
  } catch (const nlohmann::json::exception& e) {
    throw std::runtime_error(path + ": " + e.what());
  }
  if (!doc.is_object() || !doc.contains("clips") || !doc["clips"].is_object())
    throw std::runtime_error(path + ": expected {\"clips\": {\"name\": seconds}}");
  std::vector<std::pair<std::string, float>> clips;
  for (const auto& [name, length] : doc["clips"].items()) {
    if (!length.is_number() || length.get<double>() < 0)
      throw std::runtime_error(path + ": clip \"" + name + "\": the length must be a number of seconds >= 0");
    clips.emplace_back(name, length.get<float>());
  }
  for (const auto& [name, length] : clips) declare(name, length);  // all or nothing
}

}  // namespace engine
