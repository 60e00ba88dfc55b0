#include "app/ui/lazy_poster_grid.h"

#include <QApplication>
#include <algorithm>
#include <cmath>
#include <utility>

#include "app/theme/browse_metrics.h"

namespace vorn {

namespace {
constexpr int kBuildMargin = 1;  // rows built above and below the view
constexpr int kKeepMargin = 4;   // rows kept above and below the view before they are dropped
}  // namespace

LazyPosterGrid::LazyPosterGrid(Shape shape, BuildTile buildTile, QWidget* parent)
    : QWidget(parent), shape_(shape), buildTile_(std::move(buildTile)) {}

int LazyPosterGrid::columnsFor(int width, const Shape& shape) {
  const int columns = shape.minColumnWidth > 0 ? width / shape.minColumnWidth : shape.minColumns;
  return std::clamp(columns, shape.minColumns, shape.maxColumns);
}

void LazyPosterGrid::setItems(Json items) {
  dropAllTiles();
  items_ = items.is_array() ? std::move(items) : Json::array();
  relayout();
}

void LazyPosterGrid::appendItems(const Json& more) {
  if (!more.is_array() || more.empty()) return;
  for (const Json& item : more) items_.push_back(item);
  relayout();
}

void LazyPosterGrid::dropAllTiles() {
  // Hiding the tile that holds the keyboard focus would pass it on to the next
  // tile, and the scroll area would scroll to show that one, then the next:
  // the focus goes nowhere instead.
  const std::map<int, QWidget*> dropped = std::exchange(tiles_, {});
  QWidget* focused = QApplication::focusWidget();
  for (const auto& [index, tile] : dropped) {
    if (focused != nullptr && (tile == focused || tile->isAncestorOf(focused))) focused->clearFocus();
  }
  for (const auto& [index, tile] : dropped) {
    // A tile's own click may have led here: it goes once that is done, and
    // meanwhile nobody finds it by its name.
    tile->hide();
    tile->setObjectName(QString());
    tile->deleteLater();
  }
}

void LazyPosterGrid::setFooter(QWidget* footer) {
  footer_ = footer;
  if (footer_ != nullptr) footer_->setParent(this);
  relayout();
}

void LazyPosterGrid::showRange(int top, int height) {
  viewTop_ = top;
  viewHeight_ = height;
  relayout();
}

QWidget* LazyPosterGrid::tile(int index) const {
  const auto found = tiles_.find(index);
  return found == tiles_.end() ? nullptr : found->second;
}

QSize LazyPosterGrid::tileSize() const {
  const int inner = std::max(0, width() - 2 * shape_.padding);
  const int tileWidth =
      std::max(1, (inner - (columns_ - 1) * shape_.spacing) / std::max(1, columns_));
  return {tileWidth, static_cast<int>(std::lround(tileWidth / shape_.aspectRatio))};
}

int LazyPosterGrid::rowSpacing() const {
  return shape_.rowSpacing < 0 ? shape_.spacing : shape_.rowSpacing;
}

int LazyPosterGrid::contentHeight() const {
  const int rows = (count() + columns_ - 1) / std::max(1, columns_);
  const int pitch = tileSize().height() + rowSpacing();
  const bool footer = footer_ != nullptr && !footer_->isHidden();
  return shape_.padding + rows * pitch + (footer ? metrics::browse::kPosterGridFooterHeight : 0) +
         shape_.padding;
}

void LazyPosterGrid::relayout() {
  columns_ = columnsFor(width(), shape_);
  const int count = this->count();
  const QSize size = tileSize();
  const int pitchY = size.height() + rowSpacing();
  const int pitchX = size.width() + shape_.spacing;
  setMinimumHeight(contentHeight());
  if (count > 0) {
    const int firstRow = std::max(0, (viewTop_ - shape_.padding) / pitchY - kBuildMargin);
    const int lastRow = (viewTop_ + viewHeight_ - shape_.padding) / pitchY + kBuildMargin;
    dropTilesOutside(firstRow - kKeepMargin, lastRow + kKeepMargin);
    const int first = firstRow * columns_;
    const int last = std::min(count - 1, (lastRow + 1) * columns_ - 1);
    for (int index = first; index <= last; ++index) {
      QWidget*& tile = tiles_[index];
      if (tile == nullptr) {
        tile = buildTile_(items_[static_cast<size_t>(index)], index, this);
        tile->show();
      }
    }
  }
  for (auto& [index, tile] : tiles_) {
    tile->setGeometry(shape_.padding + (index % columns_) * pitchX,
                      shape_.padding + (index / columns_) * pitchY, size.width(), size.height());
  }
  if (footer_ != nullptr) {
    const int rows = (count + columns_ - 1) / std::max(1, columns_);
    footer_->setGeometry(0, shape_.padding + rows * pitchY, width(),
                         metrics::browse::kPosterGridFooterHeight);
  }
}

void LazyPosterGrid::dropTilesOutside(int firstRow, int lastRow) {
  for (auto it = tiles_.begin(); it != tiles_.end();) {
    const int row = it->first / std::max(1, columns_);
    if (row >= firstRow && row <= lastRow) {
      ++it;
      continue;
    }
    delete it->second;
    it = tiles_.erase(it);
  }
}

void LazyPosterGrid::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  relayout();
}

}  // namespace vorn
