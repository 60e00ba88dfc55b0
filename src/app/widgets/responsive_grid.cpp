#include "app/widgets/responsive_grid.h"

#include <QGridLayout>
#include <algorithm>

namespace vorn {

ResponsiveGrid::ResponsiveGrid(int breakpoint, int wideColumns, int narrowColumns, int gap,
                               QWidget* parent)
    : QWidget(parent),
      breakpoint_(breakpoint),
      wideColumns_(wideColumns),
      narrowColumns_(narrowColumns),
      grid_(new QGridLayout(this)) {
  grid_->setContentsMargins(0, 0, 0, 0);
  grid_->setHorizontalSpacing(gap);
  grid_->setVerticalSpacing(gap);
}

int ResponsiveGrid::columnsFor(int width, int breakpoint, int wideColumns, int narrowColumns) {
  return width >= breakpoint ? wideColumns : narrowColumns;
}

void ResponsiveGrid::addItem(QWidget* item) {
  item->setParent(this);
  items_.push_back(item);
  arrange(columns_ > 0 ? columns_ : columnsFor(width(), breakpoint_, wideColumns_, narrowColumns_));
}

void ResponsiveGrid::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  const int wanted = columnsFor(width(), breakpoint_, wideColumns_, narrowColumns_);
  if (wanted != columns_) arrange(wanted);
}

void ResponsiveGrid::arrange(int columns) {
  columns_ = std::max(1, columns);
  for (QWidget* item : items_) grid_->removeWidget(item);
  for (int column = 0; column < std::max(wideColumns_, narrowColumns_); ++column) {
    grid_->setColumnStretch(column, column < columns_ ? 1 : 0);
  }
  for (int index = 0; index < static_cast<int>(items_.size()); ++index) {
    grid_->addWidget(items_[index], index / columns_, index % columns_);
  }
}

}  // namespace vorn
