// Scene files: parsing, building and cold-loading generated scenes of 2,000 and
// 50,000 objects, written into a temporary folder when the benchmark starts.
// The load goal is under 20 ms per build of the 2,000-object scene. A cold load
// (reading and parsing the file, building and activating the scene) should take
// under 2 times what a fast DOM parser (RapidJSON) takes to read and parse the
// same file, at both sizes: BM_ColdLoadOverFastParse reports the ratio, and the
// time per object of each, so that the two sizes show the load growing in step
// with the file.
#include <benchmark/benchmark.h>
#include <rapidjson/document.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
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

// Roots of 10 objects each; every object has a BenchProp pointing at its root,
// every other one also a BenchLink pointing at the previous object's prop.
std::string generateScene(int objects) {
  std::string s = "{\"name\": \"bench\", \"objects\": [\n";
  for (int i = 1; i <= objects; ++i) {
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
    s += i < objects ? ",\n" : "\n";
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

// The generated scenes, one file per size in one temporary folder, removed at exit.
class Scenes {
 public:
  ~Scenes() {
    std::error_code ec;
    if (!dir_.empty()) std::filesystem::remove_all(dir_, ec);
  }
  const std::string& path(int objects) {
    if (dir_.empty()) {
      std::string dir = (std::filesystem::temp_directory_path() / "bench_scene_XXXXXX").string();
      if (!mkdtemp(dir.data())) throw std::runtime_error("mkdtemp failed");
      dir_ = dir;
    }
    auto [it, fresh] = paths_.try_emplace(objects);
    if (fresh) {
      it->second = dir_ + "/bench" + std::to_string(objects) + ".json";
      std::ofstream(it->second) << generateScene(objects);
    }
    return it->second;
  }

 private:
  std::string dir_;
  std::map<int, std::string> paths_;
};

Scenes& scenes() {
  static Scenes s;
  return s;
}

// Read as the engine reads its files: in one piece at the file's size.
std::string readText(const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) throw std::runtime_error("cannot open " + path);
  std::fseek(f, 0, SEEK_END);
  std::string text(static_cast<size_t>(std::max(0L, std::ftell(f))), '\0');
  std::fseek(f, 0, SEEK_SET);
  text.resize(std::fread(text.data(), 1, text.size(), f));
  std::fclose(f);
  return text;
}

// The fast DOM parser: the file read and parsed into its tree, nothing more.
size_t fastParse(const std::string& path) {
  const std::string text = readText(path);
  rapidjson::Document d;
  d.Parse(text.data(), text.size());
  if (d.HasParseError()) throw std::runtime_error("the fast parser refused " + path);
  return d["objects"].Size();
}

void sizes(benchmark::internal::Benchmark* b) { b->Arg(2000)->Arg(50000)->Unit(benchmark::kMillisecond); }

void BM_ParseScene(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  Engine engine;
  registerBenchTypes(engine);
  const std::string& path = scenes().path(n);
  for (auto _ : state) {
    SceneFile file = SceneFile::parse(path);
    benchmark::DoNotOptimize(file.objectCount());
  }
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_ParseScene)->Apply(sizes);

void BM_FastParserParse(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const std::string& path = scenes().path(n);
  for (auto _ : state) benchmark::DoNotOptimize(fastParse(path));
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_FastParserParse)->Apply(sizes);

// A full load: the previous copy is destroyed, the new one built and activated.
void BM_LoadScene(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  Engine engine;
  registerBenchTypes(engine);
  registerSceneFile(engine, 0, scenes().path(n));
  for (auto _ : state) engine.loadSceneNow(0);
  if (engine.objects().size() != static_cast<size_t>(n)) state.SkipWithError("wrong object count");
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_LoadScene)->Apply(sizes);

// Building and activating only: the previous scene is unloaded outside the timing.
void BM_BuildScene(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  Engine engine;
  registerBenchTypes(engine);
  registerSceneFile(engine, 0, scenes().path(n));
  engine.registerScene({1, "empty", [](Engine&) {}});
  for (auto _ : state) {
    state.PauseTiming();
    engine.loadSceneNow(1);
    state.ResumeTiming();
    engine.loadSceneNow(0);
  }
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_BuildScene)->Apply(sizes);

// A cold load: a fresh engine reads, parses, builds and activates the scene.
// Making and ending the engine is not counted.
void BM_ColdLoad(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const std::string& path = scenes().path(n);
  std::optional<Engine> engine;
  for (auto _ : state) {
    state.PauseTiming();
    engine.reset();
    engine.emplace();
    registerBenchTypes(*engine);
    state.ResumeTiming();
    registerSceneFile(*engine, 0, path);
    engine->loadSceneNow(0);
  }
  if (engine->objects().size() != static_cast<size_t>(n)) state.SkipWithError("wrong object count");
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_ColdLoad)->Apply(sizes);

// A cold load and the fast parser's parse of the same file, alternating, and
// the ratio of their totals (the goal: under 2 at both sizes), with the time of
// each per object.
void BM_ColdLoadOverFastParse(benchmark::State& state) {
  using Clock = std::chrono::steady_clock;
  const int n = static_cast<int>(state.range(0));
  const std::string& path = scenes().path(n);
  std::optional<Engine> engine;
  Clock::duration cold{}, fast{};
  for (auto _ : state) {
    engine.reset();
    engine.emplace();
    registerBenchTypes(*engine);
    Clock::time_point t0 = Clock::now();
    registerSceneFile(*engine, 0, path);
    engine->loadSceneNow(0);
    Clock::time_point t1 = Clock::now();
    benchmark::DoNotOptimize(fastParse(path));
    Clock::time_point t2 = Clock::now();
    cold += t1 - t0;
    fast += t2 - t1;
  }
  const double runs = static_cast<double>(state.iterations());
  const auto ms = [&](Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count() / runs; };
  state.counters["cold_ms"] = ms(cold);
  state.counters["fast_ms"] = ms(fast);
  state.counters["cold_us_per_object"] = ms(cold) * 1000 / n;
  state.counters["fast_us_per_object"] = ms(fast) * 1000 / n;
  state.counters["ratio"] = std::chrono::duration<double>(cold).count() / std::chrono::duration<double>(fast).count();
}
BENCHMARK(BM_ColdLoadOverFastParse)->Apply(sizes);

}  // namespace

BENCHMARK_MAIN();
