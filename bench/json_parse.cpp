// How long reading outside JSON takes: a preference file with many keys, a
// reply holding one large object, and a megabyte of catalogue pages. Before
// objects had a hash index, 50,000 keys took seconds (quadratic).
#include <benchmark/benchmark.h>

#include <QFile>
#include <QTemporaryDir>
#include <string>

#include "platform/core/json.h"
#include "platform/core/json_parse.h"
#include "platform/storage/json_preference_file.h"

namespace {

using Json = vorn::Json;

// One flat object of `keys` members of the kinds a store holds.
std::string manyKeysText(int keys) {
  std::string text = "{";
  for (int i = 0; i < keys; ++i) {
    if (i > 0) text += ',';
    text += "\"desktop_setting_" + std::to_string(i) + "\":";
    switch (i % 4) {
      case 0:
        text += i % 8 == 0 ? "true" : "false";
        break;
      case 1:
        text += std::to_string(i * 37);
        break;
      case 2:
        text += std::to_string(i) + ".5";
        break;
      default:
        text += "\"value text " + std::to_string(i) + "\"";
    }
  }
  return text + "}";
}

// Pages of video cards as the catalogue answers them, about `bytes` long.
std::string catalogueText(std::size_t bytes) {
  std::string text = R"({"code":200,"msg":"成功","data":{"page":1,"list":[)";
  for (int id = 1; text.size() < bytes; ++id) {
    if (id > 1) text += ',';
    const std::string n = std::to_string(id);
    text += R"({"vod_id":)" + n + R"(,"vod_name":"澜屿传说 第)" + n +
            R"(集","vod_en":"lanyu chuanshuo )" + n + R"(","vod_pic":"https://img.example.test/posters/)" +
            n + R"(.png","vod_remarks":"更新至)" + n +
            R"(集","vod_year":"2024","vod_area":"大陆","vod_class":"剧情,悬疑","type_id":2,)"
            R"("type_name":"电视剧","vod_score":)" +
            std::to_string(id % 10) + R"(.5,"vod_hits":)" + std::to_string(id * 131) +
            R"(,"vod_blurb":"一座海岛上的旧案在暴雨夜重新被翻开，\"灯塔\"的秘密浮出水面。",)"
            R"("vod_actor":"林一,陈二,张三","vod_director":"王五","tags":["悬疑","海岛",)" +
            n + R"(],"episodes":[{"name":"第1集","url":"https://cdn.example.test/v/)" + n +
            R"(/1.m3u8"},{"name":"第2集","url":"https://cdn.example.test/v/)" + n +
            R"(/2.m3u8"}],"vip":false,"ratio":1.0})";
  }
  return text + R"(],"total":9999}})";
}

void BM_LoadPreferenceFile(benchmark::State& state) {
  QTemporaryDir folder;
  const QString path = folder.filePath("preferences.json");
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly)) state.SkipWithError("cannot write the store");
  file.write(QByteArray::fromStdString(manyKeysText(static_cast<int>(state.range(0)))));
  file.close();
  vorn::platform::JsonPreferenceFile store(path);
  for (auto _ : state) benchmark::DoNotOptimize(store.load());
  state.counters["file_bytes"] = static_cast<double>(file.size());
}
BENCHMARK(BM_LoadPreferenceFile)->Arg(200)->Arg(50000)->Unit(benchmark::kMillisecond);

void BM_ParseObject(benchmark::State& state) {
  const std::string text = manyKeysText(static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(vorn::parseJson(text));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ParseObject)->Arg(20000)->Arg(50000)->Unit(benchmark::kMillisecond);

void BM_ParseCatalogue(benchmark::State& state) {
  const std::string text = catalogueText(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(vorn::parseJson(text));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ParseCatalogue)->Arg(1 << 20)->Unit(benchmark::kMillisecond);

// The same text through nlohmann's own parser into the same type, for comparison.
void BM_ParseCatalogueWithNlohmann(benchmark::State& state) {
  const std::string text = catalogueText(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(Json::parse(text));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ParseCatalogueWithNlohmann)->Arg(1 << 20)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
