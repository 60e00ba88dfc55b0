// How long copying a window-channel value takes: every argument and result
// crossing between windows is copied.
#include <benchmark/benchmark.h>

#include "platform/core/json.h"

static void BM_CopyVideoMap(benchmark::State& state) {
  vorn::Json video = {{"vod_id", 42}, {"vod_name", "示例"}, {"vod_pic", "https://x/p.jpg"}};
  vorn::Json list = vorn::Json::array();
  for (int i = 0; i < state.range(0); ++i) list.push_back(video);
  for (auto _ : state) {
    vorn::Json copy = list;
    benchmark::DoNotOptimize(copy);
  }
}
BENCHMARK(BM_CopyVideoMap)->Arg(10)->Arg(1000);

BENCHMARK_MAIN();
