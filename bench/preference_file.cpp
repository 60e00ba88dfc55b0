// How long one preference change costs: every write of the main window sets one
// key and rewrites the whole store file (temporary file, fsync, rename).
#include <benchmark/benchmark.h>

#include <QTemporaryDir>
#include "platform/core/json.h"

#include "platform/storage/json_preference_file.h"

namespace {

using Json = vorn::Json;
using vorn::platform::JsonPreferenceFile;

// A store shaped like a used one: mostly short settings, a few lists and
// texts of some length (history, favourites, caches).
void fillTypicalStore(JsonPreferenceFile& store, int keys) {
  for (int i = 0; i < keys; ++i) {
    const std::string key = "desktop_setting_" + std::to_string(i);
    switch (i % 5) {
      case 0:
        store.set(key, i % 2 == 0);
        break;
      case 1:
        store.set(key, i * 37);
        break;
      case 2:
        store.set(key, i / 3.0);
        break;
      case 3:
        store.set(key, "value text " + std::to_string(i));
        break;
      default: {
        Json list = Json::array();
        for (int j = 0; j < 10; ++j) list.push_back("{\"vod_id\":" + std::to_string(j) + "}");
        store.set(key, list);
      }
    }
  }
}

void BM_SetAndWrite(benchmark::State& state) {
  QTemporaryDir folder;
  JsonPreferenceFile store(folder.filePath("shared_preferences.json"));
  fillTypicalStore(store, static_cast<int>(state.range(0)));
  store.write();
  int round = 0;
  for (auto _ : state) {
    store.set("playback_memory_position_42", ++round);
    store.write();
  }
  state.counters["file_bytes"] = static_cast<double>(store.snapshot().dump().size());
}
BENCHMARK(BM_SetAndWrite)->Arg(200)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_Load(benchmark::State& state) {
  QTemporaryDir folder;
  JsonPreferenceFile store(folder.filePath("shared_preferences.json"));
  fillTypicalStore(store, static_cast<int>(state.range(0)));
  store.write();
  for (auto _ : state) benchmark::DoNotOptimize(store.load());
}
BENCHMARK(BM_Load)->Arg(200)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
