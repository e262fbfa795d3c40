#pragma once
// The lesson table of the shipped content (content/lessons/lessons.json), as
// the scene generator writes it into a lesson manager's `lessontable`, for
// tests that build a lesson manager in code.

#include <string>
#include <vector>

#include "engine/scene_io/Registry.h"
#include "engine/scene_io/SceneFile.h"
#include "game/driving/gamemanger.h"

inline std::vector<game::gamemanger::LessonPlan> shippedLessonTable() {
  struct NoRefs : engine::RefResolver {
    engine::GameObject* object(long long id) const override {
      throw engine::FieldError("no object " + std::to_string(id));
    }
  } refs;
  const engine::Value file = engine::readDataFile(std::string(DS_SOURCE_DIR) + "/content/lessons/lessons.json");
  std::vector<game::gamemanger::LessonPlan> out;
  for (const engine::Value& entry : file.find("lessons")->items()) {
    std::vector<engine::Value::Member> plan;
    for (const auto& [key, value] : entry.members())
      if (key != "lesson" && key != "rule") plan.emplace_back(key, value);  // what the generator leaves out
    out.emplace_back();
    engine::FieldTraits<game::gamemanger::LessonPlan>::assign(out.back(), engine::Value::object(plan), refs);
  }
  return out;
}
