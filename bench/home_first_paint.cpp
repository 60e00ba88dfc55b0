// The home page's first painted content against the fake service, measured
// against the floor of a bare window of the same size: after a warm-up window
// with Chinese text, a bare 1440 x 900 QWidget from show() to its first paint,
// then a HomeScreen (keys already exchanged) from its creation and show() until
// its loaded content is painted. Medians of 10 rounds; the target is a ratio of
// 2 or less. --rounds=N sets the number of rounds. Previews get a scripted player: the page's own work is measured,
// not the media engine's.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <memory>
#include <vector>

#include "app/config/build_settings.h"
#include "app/controllers/navigation_controller.h"
#include "app/screens/browse_services.h"
#include "app/screens/home_screen.h"
#include "app/services/cache/network_image_cache.h"
#include "app/theme/theme_controller.h"
#include "platform/folders/standard_folders.h"
#include "probe_window.h"
#include "support/catalogue/catalogue_router.h"
#include "support/catalogue/service_catalogue.h"
#include "support/fake_service.h"
#include "support/key_exchange_peer.h"
#include "support/media/fake_media_player.h"
#include "support/sealed_transport_peer.h"

namespace {

using namespace vorn;

// Rounds of the measure; --rounds=N (the smoke run takes 1).
int homeBenchRounds = 10;
constexpr int kHomeBenchWidth = 1440;
constexpr int kHomeBenchHeight = 900;
constexpr int kHomeBenchWaitMs = 20000;

// A plain window that notes its first paint.
class FirstPaintWidget : public QWidget {
 public:
  bool painted = false;

 protected:
  void paintEvent(QPaintEvent*) override { painted = true; }
};

double homeBenchMedian(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// The demo catalogue behind the sealed transport, and one main window's API
// side that has exchanged its keys with it.
class HomeBenchService {
 public:
  HomeBenchService() : sealed_(service_, keys_) {
    if (!service_.listen()) {
      failure_ = QStringLiteral("the fake service cannot listen");
      return;
    }
    catalogue_ = testing::ServiceCatalogue::demo(service_.baseUrl());
    router_ = std::make_unique<testing::CatalogueRouter>(*catalogue_);
    sealed_.setRouter([this](const testing::RecordedRequest& request) { return router_->handle(request); });
    router_->installPlainRoutes(service_);
    BuildSettings::Values values = BuildSettings::compiledValues();
    values.configUrl = service_.configUrl();
    window_ = std::make_unique<probe::ProbeWindow>(BuildSettings(values),
                                                   platform::StandardFolders::under(home_.path()));
    try {
      QCoro::waitFor(window_->start());
    } catch (const std::exception& error) {
      failure_ = QString::fromUtf8(error.what());
    }
  }

  const QString& failure() const { return failure_; }
  ApiService& api() { return window_->api(); }

 private:
  testing::FakeService service_;
  testing::KeyExchangePeer keys_{service_};
  testing::SealedTransportPeer sealed_;
  std::unique_ptr<testing::ServiceCatalogue> catalogue_;
  std::unique_ptr<testing::CatalogueRouter> router_;
  QTemporaryDir home_;
  std::unique_ptr<probe::ProbeWindow> window_;
  QString failure_;
};

double bareWindowFirstPaintMs() {
  FirstPaintWidget window;
  window.resize(kHomeBenchWidth, kHomeBenchHeight);
  QElapsedTimer timer;
  timer.start();
  window.show();
  QTest::qWaitFor([&] { return window.painted; }, kHomeBenchWaitMs);
  return timer.nsecsElapsed() / 1e6;
}

// Milliseconds until the home page's content is painted, or a negative value
// when it did not load.
double homeContentPaintedMs(BrowseServices services) {
  BannerMedia media;
  media.createPlayer = [] { return std::make_unique<testing::FakeMediaPlayer>(); };
  media.startTimer = BannerMedia::standard().startTimer;
  QElapsedTimer timer;
  timer.start();
  HomeScreen home(HomeScreen::Inputs{}, services, std::move(media));
  home.resize(kHomeBenchWidth, kHomeBenchHeight);
  home.show();
  const bool loaded = QTest::qWaitFor(
      [&] { return !home.isLoading() && !home.banners().empty(); }, kHomeBenchWaitMs);
  if (!loaded || home.errorMessage()) return -1;
  home.repaint();
  return timer.nsecsElapsed() / 1e6;
}

void BM_HomeFirstPaint(benchmark::State& state) {
  HomeBenchService service;
  if (!service.failure().isEmpty()) {
    state.SkipWithError(service.failure().toStdString().c_str());
    return;
  }
  ThemeController theme;
  NetworkImageCache images;
  NavigationController navigation;
  const BrowseServices services{service.api(), theme, images, &navigation};

  QLabel warmUp(QStringLiteral("本周热播趋势 · 猜你喜欢 · 查看全部"));
  warmUp.setFont(theme.theme().font(20, 700));
  warmUp.show();
  QTest::qWaitForWindowExposed(&warmUp);
  warmUp.grab();
  // One load first: the key exchange and the first connection are not the
  // page's.
  if (homeContentPaintedMs(services) < 0) {
    state.SkipWithError("the home page did not load");
    return;
  }

  std::vector<double> floor;
  std::vector<double> home;
  for (auto _ : state) {
    for (int round = 0; round < homeBenchRounds; ++round) {
      floor.push_back(bareWindowFirstPaintMs());
      const double ms = homeContentPaintedMs(services);
      if (ms < 0) {
        state.SkipWithError("the home page did not load");
        return;
      }
      home.push_back(ms);
    }
  }
  state.counters["floor_median_ms"] = homeBenchMedian(floor);
  state.counters["home_median_ms"] = homeBenchMedian(home);
  state.counters["ratio"] = homeBenchMedian(home) / homeBenchMedian(floor);
}

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  benchmark::Initialize(&argc, argv);
  for (int i = 1; i < argc; ++i) {
    const QString argument = QString::fromLocal8Bit(argv[i]);
    if (argument.startsWith(QStringLiteral("--rounds="))) {
      homeBenchRounds = std::max(1, argument.mid(argument.indexOf(QLatin1Char('=')) + 1).toInt());
    }
  }
  benchmark::RegisterBenchmark("BM_HomeFirstPaint", BM_HomeFirstPaint)
      ->Iterations(1)
      ->Unit(benchmark::kMillisecond)
      ->UseRealTime();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
