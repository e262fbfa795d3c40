// Drawing headless in software, every frame drawn off screen as the window
// draws it: lesson 12 in scene 4 with the car driving ahead, classic parking
// level 12, and the menu with
// its showroom car, each at 1280 x 720 and 1920 x 1080, and the busiest lessons
// (their traffic, walkers and lights running) at High. The clock stops only
// once the last frame has been drawn (read back), so queued frames are not
// counted. Reports frames per second, draw calls per frame (the interface's among
// them, and the draws it would take at one picture a draw), the process's peak
// resident memory, and the ratio of a frame's time to that of its GL calls issued
// alone (RenderSystem::timeFrameAlone, a bare program's work in the same context);
// the goals are at least 60 frames per second at 1280 x 720, a ratio under 1.5,
// and memory that stays flat (under 200 MB for a long run).
#include <benchmark/benchmark.h>

#include <chrono>
#include <fstream>
#include <string>

#include "engine/core/Engine.h"
#include "engine/input/Input.h"
#include "engine/render/RenderState.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Texture.h"
#include "game/Statics.h"

#include "bench/LessonBench.h"

namespace {

// The process's resident memory in megabytes, from /proc: "VmHWM:" its peak, "VmRSS:" now.
double residentMb(const char* field = "VmHWM:") {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind(field, 0) == 0) return std::stod(line.substr(6)) / 1024.0;
  return -1;
}

// Runs the benchmark's frames at a resolution, the clock stopped after the last is drawn.
void drawFrames(benchmark::State& state, engine::Engine& e, int width, int height) {
  auto* renderer = e.subsystem<engine::RenderSystem>();
  renderer->setDrawEveryFrame(true);
  for (int i = 0; i < 30; ++i) {
    engine::Screen::setResolution(width, height, false);  // the scene's code may pick another
    e.frame(16667);
  }
  renderer->readFrame();
  long long drawCalls = 0, triangles = 0, uiDrawCalls = 0, uiPictureRuns = 0, frames = 0;
  const auto started = std::chrono::steady_clock::now();
  for (auto _ : state) {
    engine::Screen::setResolution(width, height, false);
    e.frame(16667);
    drawCalls += renderer->lastFrame().drawCalls;
    triangles += renderer->lastFrame().triangles;
    uiDrawCalls += renderer->lastFrame().interfaceDrawCalls;
    uiPictureRuns += renderer->lastFrame().interfacePictureRuns;
    ++frames;
  }
  renderer->readFrame();  // waits until every frame asked for is drawn
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  state.counters["fps"] = static_cast<double>(frames) / seconds;
  state.counters["draw_calls"] = static_cast<double>(drawCalls) / static_cast<double>(frames);
  state.counters["triangles"] = static_cast<double>(triangles) / static_cast<double>(frames);
  state.counters["ui_draw_calls"] = static_cast<double>(uiDrawCalls) / static_cast<double>(frames);
  state.counters["ui_draws_a_picture_each"] = static_cast<double>(uiPictureRuns) / static_cast<double>(frames);
  state.counters["static_batches"] = renderer->lastFrame().staticBatches;
  state.counters["peak_mb"] = residentMb();
  // The same frame's GL calls alone, as a bare program would issue them: the ratio
  // is what walking the scene, laying out the interface and the game's frame add.
  const double alone = renderer->timeFrameAlone(30);
  state.counters["gl_alone_ms"] = alone * 1000;
  state.counters["ratio_to_gl_alone"] = seconds / static_cast<double>(frames) / alone;
}

void BM_LessonDrawn(benchmark::State& state) {
  game::resetStatics();
  engine::Engine e;
  bench::startLessonTwelve(e, "bench_render");
  engine::QualitySettings::setLevel(static_cast<int>(state.range(2)));
  engine::Input* input = e.subsystem<engine::Input>();
  input->pressKey("E");
  e.frame(16667);
  input->releaseKey("E");
  input->pressKey("UpArrow");
  drawFrames(state, e, static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
}
// Resolution, quality level: High (2, the default) at both sizes; Low (0), Very High
// (3, anti-aliased) and Ultra (4) at 1280 x 720.
BENCHMARK(BM_LessonDrawn)->Args({1280, 720, 2})->Args({1920, 1080, 2})->Args({1280, 720, 0})->Args({1280, 720, 3})
    ->Args({1280, 720, 4})->Iterations(120)->Repetitions(3)->ReportAggregatesOnly(true)->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// The busiest lessons at High, standing at their spawn with the engine on while
// their road users go on: the signal with its traffic (3), the crossing with its
// walkers and lights (24), the signal with traffic in the last test (29).
void BM_BusiestLessonDrawn(benchmark::State& state) {
  game::resetStatics();
  engine::Engine e;
  bench::startLesson(e, "bench_render_busy", static_cast<int>(state.range(0)));
  engine::QualitySettings::setLevel(2);
  engine::Input* input = e.subsystem<engine::Input>();
  input->pressKey("E");
  e.frame(16667);
  input->releaseKey("E");
  drawFrames(state, e, 1280, 720);
}
BENCHMARK(BM_BusiestLessonDrawn)->Arg(3)->Arg(24)->Arg(29)->Iterations(120)->Repetitions(5)
    ->ReportAggregatesOnly(true)->UseRealTime()->Unit(benchmark::kMillisecond);

// Classic parking level 12 drawn at High with its cones, parked cars, guide
// marks and arrow, the car driving ahead.
void BM_ParkingDrawn(benchmark::State& state) {
  game::resetStatics();
  engine::Engine e;
  bench::startParkingLevel(e, "bench_render_parking", false, 12);
  engine::QualitySettings::setLevel(2);
  engine::Input* input = e.subsystem<engine::Input>();
  input->pressKey("E");
  e.frame(16667);
  input->releaseKey("E");
  input->pressKey("UpArrow");
  drawFrames(state, e, static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
}
BENCHMARK(BM_ParkingDrawn)->Args({1280, 720})->Iterations(120)->Repetitions(3)->ReportAggregatesOnly(true)
    ->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_MenuDrawn(benchmark::State& state) {
  game::resetStatics();
  engine::Engine e;
  bench::setUpContent(e, "bench_render_menu");
  e.prefs().setInt("firsttime", 1);  // the privacy step done: the menu itself
  e.loadSceneNow(1);
  drawFrames(state, e, static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
}
BENCHMARK(BM_MenuDrawn)->Args({1280, 720})->Args({1920, 1080})->Iterations(120)->Repetitions(3)
    ->ReportAggregatesOnly(true)->UseRealTime()->Unit(benchmark::kMillisecond);

// A long drawn run: a minute of the lesson at 1920 x 1080 (3600 frames at 60 per
// second). Memory rises while the first stretches of the scene are drawn, then
// stays: the benchmark fails when the second half of the minute adds more than
// 20 MB (the app alone peaks at about 150 MB for such a run).
void BM_LessonMinuteMemory(benchmark::State& state) {
  game::resetStatics();
  engine::Engine e;
  bench::startLessonTwelve(e, "bench_render_minute");
  e.subsystem<engine::RenderSystem>()->setDrawEveryFrame(true);
  engine::Input* input = e.subsystem<engine::Input>();
  input->pressKey("E");
  e.frame(16667);
  input->releaseKey("E");
  input->pressKey("UpArrow");
  for (int i = 0; i < 1800; ++i) {
    engine::Screen::setResolution(1920, 1080, false);
    e.frame(16667);
  }
  const double halfway = residentMb("VmRSS:");
  drawFrames(state, e, 1920, 1080);
  const double grown = residentMb("VmRSS:") - halfway;
  state.counters["grown_mb"] = grown;
  if (grown > 20) state.SkipWithError("resident memory grew by more than 20 MB over the second half of the minute");
}
BENCHMARK(BM_LessonMinuteMemory)->Iterations(1800)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
