// Scene files: parsing a generated scene of 2,000 objects, and loading it.
// The load goal is under 20 ms per build. A cold load (reading and parsing the
// file, building and activating the scene) should take under 3 times what the
// bare parse of the same file by a general JSON library takes:
// BM_ColdLoadOverBareParse reports the ratio.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Registry.h"
#include "engine/scene_io/SceneFile.h"

using namespace engine;

namespace {

struct BenchProp : Component {
  float speed = 0;
  int count = 0;
  Vec3 offset{0, 0, 0};
  Handle<GameObject> target;
};

struct BenchLink : Component {
  Color tint;
  Handle<BenchProp> prop;
};

constexpr int kObjects = 2000;

// 200 roots of 10 objects each; every object has a BenchProp pointing at its
// root, every other one also a BenchLink pointing at the previous object's prop.
std::string generateScene() {
  std::string s = "{\"name\": \"bench\", \"objects\": [\n";
  for (int i = 1; i <= kObjects; ++i) {
    const int root = (i - 1) / 10 * 10 + 1;
    s += "{\"id\": " + std::to_string(i) + ", \"name\": \"Prop" + std::to_string(i) + "\"";
    if (i != root) s += ", \"parent\": " + std::to_string(root);
    s += ", \"position\": [" + std::to_string(i % 17) + ", 0, " + std::to_string(i % 13) + "], \"rotation\": [0, 45, 0]";
    s += ", \"components\": [{\"type\": \"BenchProp\", \"speed\": 1.5, \"count\": " + std::to_string(i) +
         ", \"offset\": [0, 1, 0], \"target\": {\"ref\": " + std::to_string(root) + "}}";
    if (i % 2 == 0 && i > 1)
      s += ", {\"type\": \"BenchLink\", \"tint\": \"#80ff40\", \"prop\": {\"ref\": " + std::to_string(i - 1) +
           ", \"component\": \"BenchProp\"}}";
    s += "]}";
    s += i < kObjects ? ",\n" : "\n";
  }
  return s + "]}\n";
}

// The scene's types, in the engine's registry (files are checked against the
// registry of the engine that exists).
void registerBenchTypes(Engine& engine) {
  Registry& r = engine.registry();
  r.add<BenchProp>("BenchProp")
      .field("speed", &BenchProp::speed)
      .field("count", &BenchProp::count)
      .field("offset", &BenchProp::offset)
      .field("target", &BenchProp::target);
  r.add<BenchLink>("BenchLink").field("tint", &BenchLink::tint).field("prop", &BenchLink::prop);
}

class SceneFixture {
 public:
  explicit SceneFixture(Engine& engine) {
    registerBenchTypes(engine);
    std::string dir = (std::filesystem::temp_directory_path() / "bench_scene_XXXXXX").string();
    if (!mkdtemp(dir.data())) throw std::runtime_error("mkdtemp failed");
    dir_ = dir;
    path_ = dir + "/bench.json";
    std::ofstream(path_) << generateScene();
  }
  ~SceneFixture() {
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  const std::string& path() const { return path_; }

 private:
  std::string dir_, path_;
};

void BM_ParseScene(benchmark::State& state) {
  Engine engine;
  SceneFixture fixture(engine);
  for (auto _ : state) {
    SceneFile file = SceneFile::parse(fixture.path());
    benchmark::DoNotOptimize(file.objectCount());
  }
}
BENCHMARK(BM_ParseScene)->Unit(benchmark::kMillisecond);

// A full load: the previous copy is destroyed, the new one built and activated.
void BM_LoadScene(benchmark::State& state) {
  Engine engine;
  SceneFixture fixture(engine);
  registerSceneFile(engine, 0, fixture.path());
  for (auto _ : state) engine.loadSceneNow(0);
  if (engine.objects().size() != static_cast<size_t>(kObjects)) state.SkipWithError("wrong object count");
  state.SetItemsProcessed(state.iterations() * kObjects);
}
BENCHMARK(BM_LoadScene)->Unit(benchmark::kMillisecond);

// Building and activating only: the previous scene is unloaded outside the timing.
void BM_BuildScene(benchmark::State& state) {
  Engine engine;
  SceneFixture fixture(engine);
  registerSceneFile(engine, 0, fixture.path());
  engine.registerScene({1, "empty", [](Engine&) {}});
  for (auto _ : state) {
    state.PauseTiming();
    engine.loadSceneNow(1);
    state.ResumeTiming();
    engine.loadSceneNow(0);
  }
  state.SetItemsProcessed(state.iterations() * kObjects);
}
BENCHMARK(BM_BuildScene)->Unit(benchmark::kMillisecond);

std::string readText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The file read and parsed by the general library into its own tree, nothing more.
void BM_BareJsonParse(benchmark::State& state) {
  Engine engine;
  SceneFixture fixture(engine);
  for (auto _ : state) {
    nlohmann::json j = nlohmann::json::parse(readText(fixture.path()));
    benchmark::DoNotOptimize(j.size());
  }
}
BENCHMARK(BM_BareJsonParse)->Unit(benchmark::kMillisecond);

// A cold load: a fresh engine reads, parses, builds and activates the scene.
// Making and ending the engine is not counted.
void BM_ColdLoad(benchmark::State& state) {
  std::optional<Engine> engine(std::in_place);
  SceneFixture fixture(*engine);
  for (auto _ : state) {
    state.PauseTiming();
    engine.reset();
    engine.emplace();
    registerBenchTypes(*engine);
    state.ResumeTiming();
    registerSceneFile(*engine, 0, fixture.path());
    engine->loadSceneNow(0);
  }
  if (engine->objects().size() != static_cast<size_t>(kObjects)) state.SkipWithError("wrong object count");
}
BENCHMARK(BM_ColdLoad)->Unit(benchmark::kMillisecond);

// Both, alternating, and the ratio of their totals (the goal: under 3).
void BM_ColdLoadOverBareParse(benchmark::State& state) {
  using Clock = std::chrono::steady_clock;
  std::optional<Engine> engine(std::in_place);
  SceneFixture fixture(*engine);
  Clock::duration cold{}, bare{};
  for (auto _ : state) {
    engine.reset();
    engine.emplace();
    registerBenchTypes(*engine);
    Clock::time_point t0 = Clock::now();
    registerSceneFile(*engine, 0, fixture.path());
    engine->loadSceneNow(0);
    Clock::time_point t1 = Clock::now();
    nlohmann::json j = nlohmann::json::parse(readText(fixture.path()));
    benchmark::DoNotOptimize(j.size());
    Clock::time_point t2 = Clock::now();
    cold += t1 - t0;
    bare += t2 - t1;
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["cold_ms"] = std::chrono::duration<double, std::milli>(cold).count() / n;
  state.counters["bare_ms"] = std::chrono::duration<double, std::milli>(bare).count() / n;
  state.counters["ratio"] = std::chrono::duration<double>(cold).count() / std::chrono::duration<double>(bare).count();
}
BENCHMARK(BM_ColdLoadOverBareParse)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
