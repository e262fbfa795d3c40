// Frames of a lesson scene with its content: lesson 12 in scene 4, the car
// driving ahead under full gas, headless. The goal is at least 5,000 frames
// per second (under 1% of a 60 fps frame). Then the busiest lessons' road users.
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

// The busiest lessons with all their road users running: the signal with its
// traffic (3), the crossing with its walkers and lights (24), the signal with
// traffic in the last test (29). The car stands at its spawn point with the
// engine on, so every road user, light and zone goes on as it would; the
// counters cars, walkers (those walking), lights, zones (trigger colliders)
// and bodies are what runs. Goal: at least 10,000 frames per second headless.
void BM_BusiestLessonFrame(benchmark::State& state) {
  game::resetStatics();
  engine::Engine e;
  bench::startLesson(e, "bench_lesson_busy", static_cast<int>(state.range(0)));
  engine::Input* input = e.subsystem<engine::Input>();
  input->pressKey("E");
  e.frame(16667);
  input->releaseKey("E");
  for (int i = 0; i < 60; ++i) e.frame(16667);

  for (auto _ : state) e.frame(16667);
  state.SetItemsProcessed(state.iterations());
  state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  const bench::RoadUsers r = bench::roadUsers(e);
  state.counters["cars"] = r.cars;
  state.counters["walkers"] = r.walkers;
  state.counters["lights"] = r.lights;
  state.counters["zones"] = r.zones;
  state.counters["bodies"] = r.bodies;
}
BENCHMARK(BM_BusiestLessonFrame)->Arg(3)->Arg(24)->Arg(29)->Iterations(600)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
