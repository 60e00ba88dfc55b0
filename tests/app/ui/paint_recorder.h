// A paint device that draws nothing and records the images and pixmaps
// painted on it: what a widget's paint scales, and what it only copies.
#pragma once

#include <gtest/gtest.h>

#include <QPaintEngine>
#include <QPixmap>
#include <QSize>
#include <QTest>
#include <QWidget>
#include <vector>

#include "app/ui/recording_paint_device.h"

namespace vorn::testing {

class PaintRecorder : public RecordingPaintDevice {
 public:
  explicit PaintRecorder(QSize size) : RecordingPaintDevice(size) {}
  ~PaintRecorder() override = default;

  // The cache keys of the pixmaps drawn, in order.
  const std::vector<qint64>& pixmaps() const { return engine_.pixmaps; }
  // How many images were drawn (each scaled again at its target size).
  int images() const { return engine_.images; }
  void clear() {
    engine_.pixmaps.clear();
    engine_.images = 0;
  }

  // Paints the widget once on the recorder.
  void record(QWidget& widget) { widget.render(this, QPoint(), QRegion(), QWidget::DrawChildren); }

  QPaintEngine* paintEngine() const override { return &engine_; }

 private:
  class Engine : public NullPaintEngine {
   public:
    void drawPixmap(const QRectF&, const QPixmap& pixmap, const QRectF&) override {
      pixmaps.push_back(pixmap.cacheKey());
    }
    void drawImage(const QRectF&, const QImage&, const QRectF&,
                   Qt::ImageConversionFlags) override {
      ++images;
    }

    std::vector<qint64> pixmaps;
    int images = 0;
  };

  mutable Engine engine_;
};

// Once the widget's pictures are scaled (on workers, from its first paint
// on), paints it twice: both paints draw at least one pixmap, the second the
// very pixmaps of the first (nothing scaled again), and neither an image.
inline ::testing::AssertionResult repaintsWithoutScaling(QWidget& widget) {
  PaintRecorder recorder(widget.size());
  QTest::qWaitFor([&] {
    recorder.clear();
    recorder.record(widget);
    return recorder.images() == 0;
  });
  recorder.clear();
  recorder.record(widget);
  const std::vector<qint64> first = recorder.pixmaps();
  const int firstImages = recorder.images();
  recorder.clear();
  recorder.record(widget);
  if (first.empty()) return ::testing::AssertionFailure() << "no pixmap drawn";
  if (firstImages + recorder.images() > 0) {
    return ::testing::AssertionFailure() << firstImages + recorder.images() << " images drawn";
  }
  if (recorder.pixmaps() != first) return ::testing::AssertionFailure() << "pixmaps made anew";
  return ::testing::AssertionSuccess();
}

}  // namespace vorn::testing
