#pragma once
// The lesson table of the shipped content as the scene generator writes it
// into a lesson manager's `lessontable` (from content/lessons/lessons.json,
// switch lists turned into indices), for tests that build a lesson manager in
// code: read from the generated lesson scene 2.

#include <string>
#include <vector>

#include "engine/core/Registry.h"
#include "engine/scene_io/SceneFile.h"
#include "game/driving/gamemanger.h"

inline std::vector<game::gamemanger::LessonPlan> shippedLessonTable() {
  struct NoRefs : engine::RefResolver {
    engine::GameObject* object(long long id) const override {
      throw engine::FieldError("no object " + std::to_string(id));
    }
  } refs;
  const engine::Value file = engine::readDataFile(std::string(DS_SOURCE_DIR) + "/content/scenes/scene2.json");
  std::vector<game::gamemanger::LessonPlan> out;
  for (const engine::Value& object : file.find("objects")->items()) {
    const engine::Value* name = object.find("name");
    if (name == nullptr || name->asString() != "LessonManager") continue;
    for (const engine::Value& component : object.find("components")->items()) {
      if (component.find("type")->asString() != "gamemanger") continue;
      for (const engine::Value& entry : component.find("lessontable")->items()) {
        out.emplace_back();
        engine::FieldTraits<game::gamemanger::LessonPlan>::assign(out.back(), entry, refs);
      }
    }
  }
  return out;
}

// The scene map of the shipped content (content/lessons/scenemap.json), as
// the generators write it into the scenes: element n is the build index that
// plays lesson n.
inline std::vector<int> shippedLessonScenes() {
  const engine::Value file = engine::readDataFile(std::string(DS_SOURCE_DIR) + "/content/lessons/scenemap.json");
  std::vector<int> out;
  for (const engine::Value& block : file.find("lessonScenes")->items()) {
    const auto& span = block.find("lessons")->items();
    const size_t last = static_cast<size_t>(span[1].asNumber());
    if (out.size() <= last) out.resize(last + 1, -1);
    for (size_t n = static_cast<size_t>(span[0].asNumber()); n <= last; ++n)
      out[n] = static_cast<int>(block.find("scene")->asNumber());
  }
  return out;
}
inline int shippedLessonScene(int lesson) { return shippedLessonScenes().at(static_cast<size_t>(lesson)); }
// Free driving's build index and number of spawn draws.
inline int shippedFreeDrivingScene() {
  return static_cast<int>(engine::readDataFile(std::string(DS_SOURCE_DIR) + "/content/lessons/scenemap.json")
                              .find("freeDriving")->find("scene")->asNumber());
}
inline int shippedFreeSpawns() {
  return static_cast<int>(engine::readDataFile(std::string(DS_SOURCE_DIR) + "/content/lessons/scenemap.json")
                              .find("freeDriving")->find("draws")->asNumber());
}
