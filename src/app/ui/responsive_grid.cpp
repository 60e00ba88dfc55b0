#include "app/ui/responsive_grid.h"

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
  for (QWidget* filler : fillers_) delete filler;
  fillers_.clear();
  for (int column = 0; column < std::max(wideColumns_, narrowColumns_); ++column) {
    grid_->setColumnStretch(column, column < columns_ ? 1 : 0);
  }
  const int count = static_cast<int>(items_.size());
  for (int index = 0; index < count; ++index) {
    grid_->addWidget(items_[index], index / columns_, index % columns_);
  }
  // The empty cells of a last row that is not full hold hidden fillers that
  // keep their room: the layout leaves the gap before an empty column out,
  // which would make a lone item wider than the items above it.
  for (int column = count % columns_; count > 0 && column > 0 && column < columns_; ++column) {
    auto* filler = new QWidget(this);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Ignored);
    policy.setRetainSizeWhenHidden(true);
    filler->setSizePolicy(policy);
    filler->hide();
    grid_->addWidget(filler, count / columns_, column);
    fillers_.push_back(filler);
  }
}

}  // namespace vorn
