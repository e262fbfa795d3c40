// Frames of a lesson scene with its content: lesson 12 in scene 4, the car
// driving ahead under full gas, headless. The goal is at least 5,000 frames
// per second (under 1% of a 60 fps frame).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>

#include "engine/Platform.h"
#include "engine/audio/AudioClip.h"
#include "engine/core/Engine.h"
#include "engine/input/Input.h"
#include "engine/prefs/Prefs.h"
#include "engine/scene_io/SceneFile.h"
#include "engine/services/Localization.h"
#include "engine/services/Settings.h"
#include "game/GameTypes.h"
#include "game/driving/gamemanger.h"
#include "game/frontend/Levelselection.h"
#include "game/Statics.h"

namespace {

void BM_LessonTwelveFrame(benchmark::State& state) {
  const std::string content = std::string(DS_SOURCE_DIR) + "/content";
  game::resetStatics();
  engine::Engine e;
  engine::Settings settings = engine::Settings::fromFile(content + "/settings/device.json");
  settings.applyOverride("dataFolder=" + (std::filesystem::temp_directory_path() / "bench_lesson").string());
  engine::installPlatform(e, settings);
  e.setPrefs(std::make_unique<engine::Prefs>());  // in memory
  game::registerGameTypes(e.registry());
  engine::Localization::setContentDir(content + "/texts");
  engine::AudioLibrary::loadCatalogue(content + "/audio/clips.json");
  engine::registerContent(e, content);
  e.prefs().setInt("pakistani_style", 1);
  e.prefs().setInt("chooseside", 1);
  game::Levelselection::levelnum = 12;
  game::gamemanger::lernova = true;
  e.loadSceneNow(4);
  engine::Input* input = e.subsystem<engine::Input>();
  input->pressKey("E");
  e.frame(16667);
  input->releaseKey("E");
  input->pressKey("UpArrow");
  for (int i = 0; i < 60; ++i) e.frame(16667);  // past the start-up hold

  for (auto _ : state) e.frame(16667);
  state.SetItemsProcessed(state.iterations());
  state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
// A lesson lasts a few hundred frames at most before the car reaches the goal;
// a fixed count keeps the car on its approach road, short of the goal.
BENCHMARK(BM_LessonTwelveFrame)->Iterations(240)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
