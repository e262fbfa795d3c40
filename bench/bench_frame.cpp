// Per-frame cost of the frame loop per component.
#include <benchmark/benchmark.h>

#include "engine/core/Engine.h"

namespace {

struct Spinner : engine::Component {
  float angle = 0;
  void update() override { angle += 1.0f; }
};
struct Follower : engine::Component {
  float lag = 0;
  void lateUpdate() override { lag *= 0.5f; }
};
struct Idle : engine::Component {};

// A frame with n components that each have an update callback, on objects
// that also carry a late-update component and one with no callbacks.
void BM_FramePerComponent(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  engine::Engine e;
  for (int i = 0; i < n; ++i) {
    auto* o = e.createObject("o");
    o->addComponent<Spinner>();
    if (i % 2 == 0) o->addComponent<Follower>();
    o->addComponent<Idle>();
  }
  e.frame(1000);
  for (auto _ : state) e.frame(1000);
  state.counters["ns_per_component"] =
      benchmark::Counter(static_cast<double>(n), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_FramePerComponent)->Arg(100)->Arg(1000)->Arg(10000);

}  // namespace

BENCHMARK_MAIN();
