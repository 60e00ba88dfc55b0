// A paint device of a given size that draws nothing: the base of the
// recorders that keep what a widget's paint hands its engine.
#pragma once

#include <QPaintDevice>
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

}  // namespace vorn::testing
