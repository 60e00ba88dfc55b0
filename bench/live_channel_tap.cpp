// The live page's channel panel: a tap on a group of 2,000 channels until the
// page is painted, against a tap on a group of 20. Tiles are built only for
// the rows in view, so both should cost about the same.
#include <benchmark/benchmark.h>

#include <QAbstractButton>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTest>
#include <algorithm>
#include <vector>

#include "app/features/live/live_screen.h"
#include "app/services/player/player_clock.h"
#include "app/services/preferences/shared_preferences.h"
#include "app/theme/theme_controller.h"
#include "platform/core/errors.h"
#include "platform/core/json.h"

namespace {

using namespace vorn;

Json benchLiveGroup(const std::string& name, int channels) {
  Json group = Json::object();
  group["name"] = name;
  group["channels"] = Json::array();
  for (int index = 0; index < channels; ++index) {
    Json channel = Json::object();
    channel["id"] = name + "-" + std::to_string(index);
    channel["name"] = "频道 " + std::to_string(index + 1);
    channel["originalUrl"] = "http://127.0.0.1:9/live/" + std::to_string(index);
    channel["sourceCode"] = "bench";
    group["channels"].push_back(std::move(channel));
  }
  return group;
}

QCoro::Task<Json> benchLiveCatalog() {
  Json catalog = Json::object();
  catalog["groups"] = Json::array({benchLiveGroup("small", 20), benchLiveGroup("large", 2000)});
  co_return catalog;
}

QCoro::Task<SharedPreferences> benchNoPreferences() {
  throw platform::StateError("no store in the bench");
  co_return SharedPreferences(nullptr, Json::object());
}

double medianOf(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// Milliseconds from the tap on the group's entry to the painted page.
double tapUntilPainted(LiveScreen& page, int group) {
  auto* entry = page.findChild<QAbstractButton*>(QStringLiteral("liveGroup%1").arg(group));
  QElapsedTimer timer;
  timer.start();
  QTest::mouseClick(entry, Qt::LeftButton);
  QCoreApplication::processEvents();
  page.grab();
  return timer.nsecsElapsed() / 1e6;
}

void BM_LiveGroupTap(benchmark::State& state) {
  ThemeController theme;
  LiveScreenServices services;
  services.fetchCatalog = [] { return benchLiveCatalog(); };
  services.openPreferences = [] { return benchNoPreferences(); };
  services.clock = std::make_shared<SystemPlayerClock>();
  LiveScreen page(false, services, VideoPlayerEnvironment{}, theme);
  page.resize(1440, 900);
  page.show();
  QTest::qWaitFor([&] { return page.logic().catalog().has_value(); });
  QCoreApplication::processEvents();
  std::vector<double> small;
  std::vector<double> large;
  for (auto _ : state) {
    small.clear();
    large.clear();
    for (int round = 0; round < 10; ++round) {
      large.push_back(tapUntilPainted(page, 1));
      small.push_back(tapUntilPainted(page, 0));
    }
  }
  state.counters["median_20_ms"] = medianOf(small);
  state.counters["median_2000_ms"] = medianOf(large);
  state.counters["ratio"] = medianOf(large) / medianOf(small);
}
BENCHMARK(BM_LiveGroupTap)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
