// Costs of the preferences store: the per-frame flush, and reads and writes in memory.
#include "engine/prefs/Prefs.h"

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr int kKeys = 300;

// A store file in its own temporary folder, removed afterwards.
struct TempStore {
  // The process id keeps two runs at once apart. Benchmarks in one process share the path, so the
  // constructor clears it too.
  fs::path dir = fs::temp_directory_path() / ("bench_prefs_" + std::to_string(getpid()));
  TempStore() { fs::remove_all(dir); }
  ~TempStore() { fs::remove_all(dir); }
  std::string file() const { return (dir / "prefs.db").string(); }
};

std::vector<std::string> makeKeys() {
  std::vector<std::string> keys;
  for (int i = 0; i < kKeys; ++i) keys.push_back("progress.lesson" + std::to_string(i));
  return keys;
}

// Indexes keys without a check, so it needs at least kKeys of them. The closing flush keeps these
// first writes out of the caller's timed loop.
void fill(engine::Prefs& prefs, const std::vector<std::string>& keys) {
  for (int i = 0; i < kKeys; ++i) prefs.setInt(keys[i], i);
  prefs.flush();
}

// A frame that changed 10 of 300 keys.
void BM_FlushTenOf300Changed(benchmark::State& state) {
  // Declared before prefs so that it is destroyed after it: the folder goes only once the store is
  // gone.
  TempStore tmp;
  engine::Prefs prefs(tmp.file());
  const auto keys = makeKeys();
  fill(prefs, keys);
  // Starts above the filled values 0 to 299, so each timed write changes its key.
  int round = kKeys;
  for (auto _ : state) {
    ++round;
    // Steps of 30 give ten different keys: round 301 writes 1, 31, up to 271, and round 302 writes
    // 2, 32, up to 272.
    for (int n = 0; n < 10; ++n) prefs.setInt(keys[(n * 30 + round) % kKeys], round);
    prefs.flush();
  }
}
BENCHMARK(BM_FlushTenOf300Changed);

// A frame that changed nothing: the common case.
void BM_FlushNothingChanged(benchmark::State& state) {
  TempStore tmp;
  engine::Prefs prefs(tmp.file());
  fill(prefs, makeKeys());
  for (auto _ : state) prefs.flush();
}
BENCHMARK(BM_FlushNothingChanged);

void BM_GetInt(benchmark::State& state) {
  engine::Prefs prefs;
  const auto keys = makeKeys();
  fill(prefs, keys);
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(prefs.getInt(keys[i]));
    i = i + 1 == keys.size() ? 0 : i + 1;
  }
}
BENCHMARK(BM_GetInt);

void BM_SetInt(benchmark::State& state) {
  engine::Prefs prefs;
  const auto keys = makeKeys();
  fill(prefs, keys);
  std::size_t i = 0;
  int value = 0;
  for (auto _ : state) {
    // On the first pass key i goes from i to i + 1, later rising by 300 a pass, so no write
    // repeats the stored value.
    prefs.setInt(keys[i], ++value);
    i = i + 1 == keys.size() ? 0 : i + 1;
  }
  benchmark::DoNotOptimize(prefs.dirty());
}
BENCHMARK(BM_SetInt);

}  // namespace

BENCHMARK_MAIN();
