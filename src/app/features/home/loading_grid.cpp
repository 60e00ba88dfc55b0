#include "app/features/home/loading_grid.h"

#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollBar>
#include <QVariantAnimation>
#include <cmath>

#include "app/theme/theme_controller.h"
#include "app/theme/theme_metrics.h"

namespace vorn {

class LoadingGrid::Tiles : public QWidget {
 public:
  Tiles(const ThemeController& theme, QWidget* parent) : QWidget(parent), theme_(theme) {}

  void setPhase(double phase) {
    phase_ = phase;
    update();
  }
  double phase() const { return phase_; }

  void fitWidth(int width) {
    const Layout layout = LoadingGrid::layoutFor(width);
    const int rows = (metrics::kLoadingGridTiles + layout.columns - 1) / layout.columns;
    const double height = 2 * metrics::kLoadingGridMargin + rows * layout.tileHeight +
                          (rows - 1) * metrics::kLoadingGridSpacing;
    resize(width, static_cast<int>(std::ceil(height)));
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    const Layout layout = LoadingGrid::layoutFor(width());
    QPainter painter(this);
    // Every tile looks the same at a given phase: one is drawn and stamped
    // (drawing all twelve took ~10 ms a frame at 1440 x 900, on the thread
    // that also handles the replies being waited for).
    const QImage& tile = stamp(layout, devicePixelRatioF());
    for (int index = 0; index < metrics::kLoadingGridTiles; ++index) {
      const int row = index / layout.columns;
      const int column = index % layout.columns;
      const QPointF at(
          metrics::kLoadingGridMargin + column * (layout.tileWidth + metrics::kLoadingGridSpacing),
          metrics::kLoadingGridMargin + row * (layout.tileHeight + metrics::kLoadingGridSpacing));
      painter.drawImage(QPointF(std::round(at.x()), std::round(at.y())), tile);
    }
  }

 private:
  const QImage& stamp(const Layout& layout, qreal ratio) {
    const QSize size(static_cast<int>(std::ceil(layout.tileWidth * ratio)),
                     static_cast<int>(std::ceil(layout.tileHeight * ratio)));
    if (stamp_.size() != size) stamp_ = QImage(size, QImage::Format_ARGB32_Premultiplied);
    stamp_.setDevicePixelRatio(ratio);
    stamp_.fill(Qt::transparent);
    QPainter painter(&stamp_);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    paintTile(painter, QRectF(0, 0, layout.tileWidth, layout.tileHeight), theme_.theme());
    return stamp_;
  }

  void paintTile(QPainter& painter, const QRectF& tile, const AppThemeData& theme) const {
    // A band of the highlight colour moves across the tile.
    const double travel = tile.width() * 3;
    const double centre = tile.left() - tile.width() + phase_ * travel;
    QLinearGradient sweep(centre - tile.width() / 2, 0, centre + tile.width() / 2, 0);
    sweep.setColorAt(0, theme.colors.surfaceVariant);
    sweep.setColorAt(0.5, theme.scheme.surface);
    sweep.setColorAt(1, theme.colors.surfaceVariant);
    painter.setBrush(sweep);
    const double blockHeight =
        tile.height() - metrics::kLoadingBarGap - metrics::kLoadingBarHeight;
    painter.drawRoundedRect(QRectF(tile.left(), tile.top(), tile.width(), blockHeight),
                            metrics::kLoadingBlockRadius, metrics::kLoadingBlockRadius);
    painter.drawRoundedRect(QRectF(tile.left(), tile.bottom() - metrics::kLoadingBarHeight,
                                   tile.width(), metrics::kLoadingBarHeight),
                            metrics::kLoadingBarRadius, metrics::kLoadingBarRadius);
  }

  const ThemeController& theme_;
  double phase_ = 0;
  QImage stamp_;
};

LoadingGrid::LoadingGrid(const ThemeController& theme, QWidget* parent)
    : QScrollArea(parent), theme_(theme), tiles_(new Tiles(theme, this)),
      sweep_(new QVariantAnimation(this)) {
  setObjectName(QStringLiteral("loadingGrid"));
  setFrameShape(QFrame::NoFrame);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setWidget(tiles_);
  setWidgetResizable(false);
  viewport()->setAutoFillBackground(false);
  tiles_->setAutoFillBackground(false);
  sweep_->setStartValue(0.0);
  sweep_->setEndValue(1.0);
  sweep_->setDuration(metrics::kLoadingSweepMs);
  sweep_->setLoopCount(-1);
  connect(sweep_, &QVariantAnimation::valueChanged, this,
          [this](const QVariant& value) { tiles_->setPhase(value.toDouble()); });
  connect(&theme_, &ThemeController::changed, tiles_, qOverload<>(&QWidget::update));
}

LoadingGrid::Layout LoadingGrid::layoutFor(double width) {
  const double inner = std::max(1.0, width - 2 * metrics::kLoadingGridMargin);
  const double cell = metrics::kLoadingGridMaxTileWidth + metrics::kLoadingGridSpacing;
  const int columns = std::max(1, static_cast<int>(std::ceil(inner / cell)));
  const double tileWidth =
      std::max(0.0, (inner - (columns - 1) * metrics::kLoadingGridSpacing) / columns);
  return Layout{columns, tileWidth, tileWidth / metrics::kLoadingGridTileAspect};
}

LoadingGrid::Layout LoadingGrid::currentLayout() const { return layoutFor(tiles_->width()); }

int LoadingGrid::tileCount() const { return metrics::kLoadingGridTiles; }

double LoadingGrid::sweepPhase() const { return tiles_->phase(); }

bool LoadingGrid::isSweeping() const { return sweep_->state() == QAbstractAnimation::Running; }

void LoadingGrid::showEvent(QShowEvent* event) {
  QScrollArea::showEvent(event);
  sweep_->start();
}

void LoadingGrid::hideEvent(QHideEvent* event) {
  QScrollArea::hideEvent(event);
  sweep_->stop();
}

void LoadingGrid::resizeEvent(QResizeEvent* event) {
  QScrollArea::resizeEvent(event);
  tiles_->fitWidth(viewport()->width());
}

}  // namespace vorn
