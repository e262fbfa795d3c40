#pragma once
// Lesson 12 in scene 4 as the level selection starts it, on an engine with the
// shipped content and an in-memory store, for the lesson benchmarks; the content
// alone for others.
#include <filesystem>
#include <memory>
#include <string>

#include "engine/Content.h"
#include "engine/Platform.h"
#include "engine/audio/AudioClip.h"
#include "engine/core/Engine.h"
#include "engine/physics/Physics.h"
#include "engine/prefs/Prefs.h"
#include "engine/render/Texture.h"
#include "engine/scene_io/SceneFile.h"
#include "engine/services/Localization.h"
#include "engine/services/Settings.h"
#include "engine/traffic/Traffic.h"
#include "game/GameTypes.h"
#include "game/driving/gamemanger.h"
#include "game/frontend/Levelselection.h"
#include "game/shared/LevelState.h"

namespace bench {

// The shipped content on `e`, a new engine, with an in-memory store; `dataFolder`
// names the run's folder under the temporary folder.
inline void setUpContent(engine::Engine& e, const std::string& dataFolder) {
  const std::string content = std::string(DS_SOURCE_DIR) + "/content";
  engine::Settings settings = engine::Settings::fromFile(content + "/settings/device.json");
  settings.applyOverride("dataFolder=" + (std::filesystem::temp_directory_path() / dataFolder).string());
  engine::installPlatform(e, settings);
  e.setPrefs(std::make_unique<engine::Prefs>());  // in memory
  game::registerGameTypes(e.registry());
  engine::Localization::setContentDir(content + "/texts");
  engine::AudioLibrary::loadCatalogue(content + "/audio/clips.json");
  engine::registerContent(e, content);
  engine::TextureLibrary::setPictureFolder(DS_PICTURES_DIR);
}

// A lesson as the level selection starts it, in left-hand traffic. `e` is a new
// engine; `dataFolder` names the run's folder under the temporary folder.
inline void startLesson(engine::Engine& e, const std::string& dataFolder, int lesson) {
  setUpContent(e, dataFolder);
  e.prefs().setInt("pakistani_style", 1);
  e.prefs().setInt("chooseside", 1);
  game::Levelselection::levelnum = lesson;
  game::gamemanger::lernova = true;
  e.loadSceneNow(lesson / 6 + 2);
}

inline void startLessonTwelve(engine::Engine& e, const std::string& dataFolder) { startLesson(e, dataFolder, 12); }

// A parking level as the level selection starts it: classic (scene 7) or one-tap (scene 8).
inline void startParkingLevel(engine::Engine& e, const std::string& dataFolder, bool oneTap, int level) {
  setUpContent(e, dataFolder);
  for (const char* key : {"pakistani_style", "control_pakistani_style", "chooseside"}) e.prefs().setInt(key, 1);
  game::Levelselection::levelnum = level;
  game::shared::gamemangerparking::parkingmode = !oneTap;
  game::shared::gamemangerparking::parkingmodenew = oneTap;
  e.loadSceneNow(oneTap ? 8 : 7);
}

// What runs in a scene: the road users, lights and zones that are live now.
struct RoadUsers {
  int cars = 0, walkers = 0, lights = 0, zones = 0, bodies = 0;
};
inline RoadUsers roadUsers(const engine::Engine& e) {
  RoadUsers r;
  for (const engine::GameObject* o : e.objects())
    for (const auto& c : o->components()) {
      if (!c->isActiveAndEnabled()) continue;
      const engine::Component* p = c.get();
      if (dynamic_cast<const engine::TrafficCarController*>(p)) ++r.cars;
      else if (dynamic_cast<const engine::WaypointFollower*>(p)) ++r.walkers;
      else if (dynamic_cast<const engine::TrafficLamp*>(p) || dynamic_cast<const engine::PedestrianLight*>(p)) ++r.lights;
      else if (const auto* col = dynamic_cast<const engine::Collider*>(p); col && col->isTrigger()) ++r.zones;
      else if (dynamic_cast<const engine::Rigidbody*>(p)) ++r.bodies;
    }
  return r;
}

}  // namespace bench
