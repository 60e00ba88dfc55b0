// The home page's first painted content against the fake service, measured
// against the floor of a bare window of the same size: after a warm-up window
// with Chinese text, a bare 1440 x 900 QWidget from show() to the end of its
// first painted frame, then a HomeScreen (keys already exchanged) from its
// creation and show() to the end of the frame that painted its loaded content
// (the banner's caption and the trend strip). Both waits run the event loop
// and stop on the paint itself: no polling interval is counted. Medians of 10
// rounds; the target is a ratio of 2 or less. --rounds=N sets the number of
// rounds. Previews get a scripted player: the page's own work is measured,
// not the media engine's. The service's part is reported on its own: one
// round trip for the home document, then the three requests that follow it
// in parallel, timed from the API side without a page.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLabel>
#include <QSet>
#include <QTemporaryDir>
#include <QThread>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

#include "app/config/build_settings.h"
#include "app/controllers/navigation_controller.h"
#include "app/features/browse/browse_services.h"
#include "app/features/home/home_screen.h"
#include "app/services/api/api_service.h"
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

// Runs the event loop until a paint event makes `done` true; the loop ends
// with the frame that holds that paint. False when that did not happen in
// kHomeBenchWaitMs.
class HomeBenchPaintWatch : public QObject {
 public:
  explicit HomeBenchPaintWatch(std::function<bool(QObject* painted)> done) : done_(std::move(done)) {
    qApp->installEventFilter(this);
  }
  ~HomeBenchPaintWatch() override { qApp->removeEventFilter(this); }

  bool wait() {
    if (finished_) return true;
    QTimer::singleShot(kHomeBenchWaitMs, &loop_, [this] { loop_.exit(1); });
    return loop_.exec() == 0;
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (!finished_ && event->type() == QEvent::Paint && done_(watched)) {
      finished_ = true;
      loop_.quit();
    }
    return false;
  }

 private:
  std::function<bool(QObject*)> done_;
  QEventLoop loop_;
  bool finished_ = false;
};

double homeBenchMedian(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// The demo catalogue behind the sealed transport, on a thread of its own as a
// remote service would be (its sealing, routing and poster drawing do not run
// on the page's thread), and one main window's API side that has exchanged
// its keys with it.
class HomeBenchService {
 public:
  HomeBenchService() {
    thread_.start();
    context_.moveToThread(&thread_);
    QString configUrl;
    onServiceThread([&] {
      peer_ = std::make_unique<Peer>();
      if (!peer_->service.listen()) return;
      peer_->catalogue = testing::ServiceCatalogue::demo(peer_->service.baseUrl());
      peer_->router = std::make_unique<testing::CatalogueRouter>(*peer_->catalogue);
      peer_->sealed.setRouter(
          [router = peer_->router.get()](const testing::RecordedRequest& request) {
            return router->handle(request);
          });
      peer_->router->installPlainRoutes(peer_->service);
      configUrl = peer_->service.configUrl();
    });
    if (configUrl.isEmpty()) {
      failure_ = QStringLiteral("the fake service cannot listen");
      return;
    }
    BuildSettings::Values values = BuildSettings::compiledValues();
    values.configUrl = configUrl;
    window_ = std::make_unique<probe::ProbeWindow>(BuildSettings(values),
                                                   platform::StandardFolders::under(home_.path()));
    try {
      QCoro::waitFor(window_->start());
    } catch (const std::exception& error) {
      failure_ = QString::fromUtf8(error.what());
    }
  }

  ~HomeBenchService() {
    window_.reset();
    onServiceThread([this] {
      peer_.reset();
      context_.moveToThread(qApp->thread());
    });
    thread_.quit();
    thread_.wait();
  }

  const QString& failure() const { return failure_; }
  ApiService& api() { return window_->api(); }

 private:
  struct Peer {
    testing::FakeService service;
    testing::KeyExchangePeer keys{service};
    testing::SealedTransportPeer sealed{service, keys};
    std::unique_ptr<testing::ServiceCatalogue> catalogue;
    std::unique_ptr<testing::CatalogueRouter> router;
  };

  void onServiceThread(const std::function<void()>& work) {
    QMetaObject::invokeMethod(&context_, work, Qt::BlockingQueuedConnection);
  }

  QThread thread_;
  QObject context_;
  std::unique_ptr<Peer> peer_;
  QTemporaryDir home_;
  std::unique_ptr<probe::ProbeWindow> window_;
  QString failure_;
};

double bareWindowFirstPaintMs() {
  QWidget window;
  window.resize(kHomeBenchWidth, kHomeBenchHeight);
  HomeBenchPaintWatch watch([&](QObject* painted) { return painted == &window; });
  QElapsedTimer timer;
  timer.start();
  window.show();
  if (!watch.wait()) return -1;
  return timer.nsecsElapsed() / 1e6;
}

// Milliseconds until the home page's loaded content is painted, or a negative
// value when it did not load.
double homeContentPaintedMs(BrowseServices services) {
  BannerMedia media;
  media.createPlayer = BannerMedia::immediatePlayers(
      [] { return std::make_unique<testing::FakeMediaPlayer>(); });
  media.startTimer = BannerMedia::standard().startTimer;
  QSet<QString> seen;
  std::unique_ptr<HomeScreen> home;
  HomeBenchPaintWatch watch([&](QObject* painted) {
    if (!home || home->isLoading() || !home->isAncestorOf(qobject_cast<QWidget*>(painted))) {
      return false;
    }
    seen.insert(painted->objectName());
    return seen.contains(QStringLiteral("bannerCaption")) &&
           seen.contains(QStringLiteral("rankingSection"));
  });
  QElapsedTimer timer;
  timer.start();
  home = std::make_unique<HomeScreen>(HomeScreen::Inputs{}, services, std::move(media));
  home->resize(kHomeBenchWidth, kHomeBenchHeight);
  home->show();
  if (!watch.wait() || home->errorMessage()) return -1;
  return timer.nsecsElapsed() / 1e6;
}

// Runs `task` on the event loop and gives its milliseconds.
double homeBenchTaskMs(const std::function<QCoro::Task<void>()>& task) {
  QElapsedTimer timer;
  timer.start();
  QCoro::waitFor(task());
  return timer.nsecsElapsed() / 1e6;
}

// The service's part of the page's load, without a page: the home document,
// then the latest list, the ranking and the categories at the same time.
QCoro::Task<void> homeBenchDocumentFetch(ApiService& api) {
  co_await api.fetchRenrenHomepage();
}

QCoro::Task<void> homeBenchParallelFetches(ApiService& api) {
  QCoro::Task<Json> latest = api.fetchLatestVod();
  QCoro::Task<Json> ranking = api.fetchRanking(QStringLiteral("week"), std::nullopt);
  QCoro::Task<Json> categories = api.fetchCategories();
  co_await latest;
  co_await ranking;
  co_await categories;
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
  if (!QTest::qWaitForWindowExposed(&warmUp)) {
    state.SkipWithError("the warm-up window was not shown");
    return;
  }
  warmUp.grab();
  // One load first: the key exchange and the first connection are not the
  // page's.
  if (homeContentPaintedMs(services) < 0) {
    state.SkipWithError("the home page did not load");
    return;
  }

  std::vector<double> floor;
  std::vector<double> home;
  std::vector<double> document;
  std::vector<double> parallel;
  for (auto _ : state) {
    for (int round = 0; round < homeBenchRounds; ++round) {
      floor.push_back(bareWindowFirstPaintMs());
      const double ms = homeContentPaintedMs(services);
      if (ms < 0 || floor.back() < 0) {
        state.SkipWithError("the home page did not load");
        return;
      }
      home.push_back(ms);
      // What the closed page left running (posters, guess-you-like) ends first.
      QTest::qWait(150);
      document.push_back(homeBenchTaskMs([&] { return homeBenchDocumentFetch(service.api()); }));
      parallel.push_back(homeBenchTaskMs([&] { return homeBenchParallelFetches(service.api()); }));
    }
  }
  state.counters["floor_median_ms"] = homeBenchMedian(floor);
  state.counters["home_median_ms"] = homeBenchMedian(home);
  state.counters["ratio"] = homeBenchMedian(home) / homeBenchMedian(floor);
  state.counters["document_fetch_median_ms"] = homeBenchMedian(document);
  state.counters["parallel_fetches_median_ms"] = homeBenchMedian(parallel);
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
