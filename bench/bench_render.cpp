// Drawing a lesson scene headless in software: lesson 12 in scene 4 at
// 1280 x 720, the car driving ahead, every frame drawn off screen. Reports
// frames per second and draw calls per frame. The goal is at least 60 frames
// per second and under 300 draw calls.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "engine/core/Engine.h"
#include "engine/input/Input.h"
#include "engine/render/RenderState.h"
#include "engine/render/RenderSystem.h"
#include "game/Statics.h"

#include "bench/LessonBench.h"

namespace {

void BM_LessonTwelveDrawn(benchmark::State& state) {
  game::resetStatics();
  engine::Engine e;
  bench::startLessonTwelve(e, "bench_render");
  engine::QualitySettings::setLevel(static_cast<int>(state.range(0)));
  auto* renderer = e.subsystem<engine::RenderSystem>();
  renderer->setDrawEveryFrame(true);
  engine::Input* input = e.subsystem<engine::Input>();
  input->pressKey("E");
  e.frame(16667);
  input->releaseKey("E");
  input->pressKey("UpArrow");
  for (int i = 0; i < 60; ++i) {
    engine::Screen::setResolution(1280, 720, false);  // the resolution code of the scene may pick otherwise
    e.frame(16667);
  }

  long long drawCalls = 0, frames = 0;
  const auto started = std::chrono::steady_clock::now();
  for (auto _ : state) {
    engine::Screen::setResolution(1280, 720, false);
    e.frame(16667);
    drawCalls += renderer->lastFrame().drawCalls;
    ++frames;
  }
  // Frames per second of wall time: the rasteriser's own threads do most of the work.
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  state.counters["fps"] = static_cast<double>(frames) / seconds;
  state.counters["draw_calls"] = static_cast<double>(drawCalls) / static_cast<double>(frames);
  state.counters["static_batches"] = renderer->lastFrame().staticBatches;
}
// Quality levels Low (0), High (2, the default), Very High (3, anti-aliased) and Ultra (4).
BENCHMARK(BM_LessonTwelveDrawn)->Arg(0)->Arg(2)->Arg(3)->Arg(4)->Iterations(120)->Repetitions(3)->ReportAggregatesOnly(true)
    ->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
