// A paint device of a given size that draws nothing, and an engine that
// draws nothing: the bases of the recorders that keep what a widget's paint
// hands its engine.
#pragma once

#include <QPaintDevice>
#include <QPaintEngine>
#include <QSize>

namespace vorn::testing {

class RecordingPaintDevice : public QPaintDevice {
 public:
  explicit RecordingPaintDevice(QSize size) : size_(size) {}

 protected:
  int metric(PaintDeviceMetric metric) const override {
    switch (metric) {
      case PdmWidth: return size_.width();
      case PdmHeight: return size_.height();
      case PdmWidthMM: return size_.width() / 4;
      case PdmHeightMM: return size_.height() / 4;
      case PdmNumColors: return 0x7fffffff;
      case PdmDepth: return 32;
      case PdmDpiX:
      case PdmDpiY:
      case PdmPhysicalDpiX:
      case PdmPhysicalDpiY: return 96;
      case PdmDevicePixelRatio: return 1;
      case PdmDevicePixelRatioScaled: return static_cast<int>(devicePixelRatioFScale());
      default: return 0;
    }
  }

 private:
  QSize size_;
};

// Every drawing call does nothing; a recorder overrides those it keeps.
class NullPaintEngine : public QPaintEngine {
 public:
  NullPaintEngine() : QPaintEngine(AllFeatures) {}
  bool begin(QPaintDevice*) override { return true; }
  bool end() override { return true; }
  void updateState(const QPaintEngineState&) override {}
  void drawTextItem(const QPointF&, const QTextItem&) override {}
  void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
  void drawImage(const QRectF&, const QImage&, const QRectF&, Qt::ImageConversionFlags) override {}
  void drawTiledPixmap(const QRectF&, const QPixmap&, const QPointF&) override {}
  void drawPath(const QPainterPath&) override {}
  void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
  void drawRects(const QRectF*, int) override {}
  void drawLines(const QLineF*, int) override {}
  void drawEllipse(const QRectF&) override {}
  Type type() const override { return User; }
};

}  // namespace vorn::testing
