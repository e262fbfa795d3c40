// Frames of classic parking level 40 with its content, headless: the cones,
// parked cars and barrier, the guide chain and arrow, the parking sensor, the
// hit counter and the goal zone, the car driven along the level's route by the
// autopilot with a rewind recorder on it recording every physics step. The goal
// is at least 20,000 frames per second.
#include <benchmark/benchmark.h>

#include <string>

#include "app/Autopilot.h"
#include "engine/core/Engine.h"
#include "engine/vehicle/VehicleSceneManager.h"
#include "game/Statics.h"
#include "game/parking/TimeBody.h"
#include "game/parking/gamemangerparking.h"

#include "bench/LessonBench.h"

namespace {

void BM_ClassicFortyFrame(benchmark::State& state) {
  game::resetStatics();
  engine::Engine e;
  bench::startParkingLevel(e, "bench_parking", false, 40);
  e.frame(16667);
  game::gamemangerparking* m = game::gamemangerparking::instance.get();
  if (!m || !m->currentplayer) {
    state.SkipWithError("classic level 40 did not start");
    return;
  }
  m->currentplayer->addComponent<game::TimeBody>();
  const app::RouteBook routes = app::RouteBook::load(std::string(DS_SOURCE_DIR) + "/content/routes/parking.json");
  const app::Route* route = routes.find("classic", 40, false);
  if (!route) {
    state.SkipWithError("no route for classic level 40");
    return;
  }
  app::Autopilot pilot(e, *route, [](const std::string&) {});
  for (int i = 0; i < 60; ++i) {  // under way, the recorder filling
    pilot.beforeFrame();
    e.frame(16667);
  }
  for (auto _ : state) {
    pilot.beforeFrame();
    e.frame(16667);
  }
  state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  if (m->hasResult()) state.counters["ended"] = 1;  // the level must still run while measured
}
// The drive to the bay takes about 30 s of game time; 1200 frames stay on it.
BENCHMARK(BM_ClassicFortyFrame)->Iterations(1200)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
