// Frames of a lesson scene with its content: lesson 12 in scene 4, the car
// driving ahead under full gas, headless. The goal is at least 5,000 frames
// per second (under 1% of a 60 fps frame).
#include <benchmark/benchmark.h>

#include <string>

#include "engine/core/Engine.h"
#include "engine/input/Input.h"
#include "game/Statics.h"

#include "bench/LessonBench.h"

namespace {

void BM_LessonTwelveFrame(benchmark::State& state) {
  game::resetStatics();
  engine::Engine e;
  bench::startLessonTwelve(e, "bench_lesson");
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
