#pragma once

#include <QWidget>
#include <functional>
#include <map>

namespace vorn {

// A grid of tiles that builds only the tiles near the view: the parent
// scroll area tells it where the view is, the caller builds a tile for an
// index when asked. Tiles that the view has left far behind are deleted and
// built again when it comes back, so a long list costs what the view shows.
class LazyPosterGrid : public QWidget {
  Q_OBJECT

 public:
  using BuildTile = std::function<QWidget*(int index, QWidget* parent)>;

  struct Shape {
    int minColumnWidth = 190;
    int minColumns = 4;
    int maxColumns = 9;
    double aspectRatio = 0.7;  // width to height
    int spacing = 16;
    int padding = 24;
    // Between rows; a negative value takes `spacing`.
    int rowSpacing = -1;
  };

  LazyPosterGrid(Shape shape, BuildTile buildTile, QWidget* parent = nullptr);

  // floor(width / minColumnWidth) within minColumns..maxColumns.
  static int columnsFor(int width, const Shape& shape);

  void setCount(int count);
  int count() const { return count_; }
  // Removes every tile; the next layout builds them again.
  void reset();
  // The footer stands under the last row (null: none).
  void setFooter(QWidget* footer);
  // Places and builds tiles for the view [top, top + height).
  void showRange(int top, int height);

  int columns() const { return columns_; }
  int builtCount() const { return static_cast<int>(tiles_.size()); }
  QWidget* tile(int index) const;
  int contentHeight() const;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void relayout();
  void dropTilesOutside(int firstRow, int lastRow);
  QSize tileSize() const;
  int rowSpacing() const;

  Shape shape_;
  BuildTile buildTile_;
  int count_ = 0;
  int columns_ = 4;
  int viewTop_ = 0;
  int viewHeight_ = 0;
  QWidget* footer_ = nullptr;
  std::map<int, QWidget*> tiles_;
};

}  // namespace vorn
