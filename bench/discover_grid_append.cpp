// The discover page's poster grid: appending page 20 (45 posters onto 855)
// until the view is painted, against page 1 (45 posters into an empty grid).
// Tiles are built only near the view, so a long list should cost about the
// same as a short one.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QScrollArea>
#include <QScrollBar>
#include <algorithm>
#include <vector>

#include "app/services/cache/network_image_cache.h"
#include "app/theme/browse_metrics.h"
#include "app/theme/theme_controller.h"
#include "app/ui/lazy_poster_grid.h"
#include "app/ui/video_card.h"
#include "platform/core/json.h"

namespace {

using namespace vorn;
namespace bm = metrics::browse;

constexpr int kPage = 45;

double medianMs(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// A scroll area with the discover page's grid shape and cards.
struct DiscoverGridBench {
  DiscoverGridBench() {
    LazyPosterGrid::Shape shape;
    shape.minColumnWidth = bm::kDiscoverColumnWidth;
    shape.minColumns = bm::kDiscoverMinColumns;
    shape.maxColumns = bm::kDiscoverMaxColumns;
    shape.aspectRatio = bm::kPosterAspect;
    grid = new LazyPosterGrid(shape, [this](const Json& video, int, QWidget* parent) -> QWidget* {
      return new VideoCard(video, [] {}, theme, images, parent);
    });
    area.setWidgetResizable(true);
    area.setWidget(grid);
    QObject::connect(area.verticalScrollBar(), &QScrollBar::valueChanged, grid, [this] { showView(); });
    QObject::connect(area.verticalScrollBar(), &QScrollBar::rangeChanged, grid, [this] { showView(); });
    area.resize(1280, 860);
    area.show();
  }

  void showView() {
    grid->showRange(area.verticalScrollBar()->value(), area.viewport()->height());
  }

  // The posters first + 1 .. last.
  static Json videos(int first, int last) {
    Json list = Json::array();
    for (int index = first; index < last; ++index) {
      Json video = Json::object();
      video["vod_id"] = index + 1;
      video["vod_name"] = "影片 " + std::to_string(index + 1);
      video["vod_remarks"] = "更新至第" + std::to_string(index % 40 + 1) + "集";
      video["vod_year"] = "2025";
      list.push_back(std::move(video));
    }
    return list;
  }

  // Milliseconds from handing the grid the posters up to `count` to the painted view.
  double appendUntilPainted(int count) {
    const Json more = videos(grid->count(), count);
    QElapsedTimer timer;
    timer.start();
    grid->appendItems(more);
    QCoreApplication::processEvents();
    area.viewport()->grab();
    return timer.nsecsElapsed() / 1e6;
  }

  ThemeController theme;
  NetworkImageCache images;
  QScrollArea area;
  LazyPosterGrid* grid;
};

void BM_DiscoverGridAppend(benchmark::State& state) {
  std::vector<double> first;
  std::vector<double> twentieth;
  for (auto _ : state) {
    for (int round = 0; round < 10; ++round) {
      DiscoverGridBench empty;
      first.push_back(empty.appendUntilPainted(kPage));

      DiscoverGridBench filled;
      filled.appendUntilPainted(19 * kPage);
      filled.area.verticalScrollBar()->setValue(filled.area.verticalScrollBar()->maximum());
      QCoreApplication::processEvents();
      twentieth.push_back(filled.appendUntilPainted(20 * kPage));
    }
  }
  state.counters["median_page1_ms"] = medianMs(first);
  state.counters["median_page20_ms"] = medianMs(twentieth);
  state.counters["ratio"] = medianMs(twentieth) / medianMs(first);
}
BENCHMARK(BM_DiscoverGridAppend)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
