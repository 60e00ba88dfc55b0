#pragma once

#include <QWidget>
#include <vector>

class QGridLayout;

namespace vorn {

// Items in equal columns: `wideColumns` a row from `breakpoint` wide on,
// else `narrowColumns`.
class ResponsiveGrid : public QWidget {
 public:
  ResponsiveGrid(int breakpoint, int wideColumns, int narrowColumns, int gap,
                 QWidget* parent = nullptr);

  void addItem(QWidget* item);
  int columns() const { return columns_; }
  static int columnsFor(int width, int breakpoint, int wideColumns, int narrowColumns);

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void arrange(int columns);

  int breakpoint_;
  int wideColumns_;
  int narrowColumns_;
  int columns_ = 0;
  QGridLayout* grid_;
  std::vector<QWidget*> items_;
  std::vector<QWidget*> fillers_;
};

}  // namespace vorn
