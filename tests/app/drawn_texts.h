#pragma once

// The texts a widget's paint draws: each run of text, where it lies and the
// colour of its pen, recorded on a paint device that draws nothing.

#include <QColor>
#include <QPaintEngine>
#include <QRectF>
#include <QString>
#include <QTextItem>
#include <QTransform>
#include <QWidget>
#include <vector>

#include "app/ui/recording_paint_device.h"

namespace vorn::testing {

struct DrawnText {
  QString text;
  QRectF box;  // in the widget's coordinates: from the ascent above the baseline to the descent
  QColor colour;
};

class DrawnTextRecorder : public RecordingPaintDevice {
 public:
  explicit DrawnTextRecorder(QSize size) : RecordingPaintDevice(size) {}

  // The texts the widget's paint draws, in order.
  std::vector<DrawnText> record(QWidget& widget) {
    engine_.texts.clear();
    widget.render(this, QPoint(), QRegion(), QWidget::RenderFlags());
    return engine_.texts;
  }

  QPaintEngine* paintEngine() const override { return &engine_; }

 private:
  class Engine : public NullPaintEngine {
   public:
    void updateState(const QPaintEngineState& state) override {
      if (state.state() & DirtyPen) pen = state.pen().color();
      if (state.state() & DirtyTransform) transform = state.transform();
    }
    void drawTextItem(const QPointF& baseline, const QTextItem& item) override {
      const QRectF box(baseline.x(), baseline.y() - item.ascent(), item.width(),
                       item.ascent() + item.descent());
      texts.push_back({item.text(), transform.mapRect(box), pen});
    }

    QColor pen;
    QTransform transform;
    std::vector<DrawnText> texts;
  };

  mutable Engine engine_;
};

}  // namespace vorn::testing
