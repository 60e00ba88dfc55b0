#pragma once

#include <QWidget>
#include <functional>
#include <map>

#include "platform/core/json.h"

namespace vorn {

// A grid of tiles that builds only the tiles near the view: the parent
// scroll area tells it where the view is, and the caller builds a tile from
// an item of the list when asked. Tiles that the view has left far behind are
// deleted and built again when it comes back, so a long list costs what the
// view shows.
//
// The grid keeps the list it shows. Its count is that list's size, so the two
// change in one step: no layout (a scroll, a resize, a show) can run between
// them, and a tile is built only from an item the list holds.
class LazyPosterGrid : public QWidget {
  Q_OBJECT

 public:
  using BuildTile = std::function<QWidget*(const Json& item, int index, QWidget* parent)>;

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

  // Shows `items` (an array; anything else counts as empty) in place of the
  // list before: every tile goes and is built again from the new list.
  void setItems(Json items);
  // Adds items after the last one; the tiles built so far stay.
  void appendItems(const Json& more);
  const Json& items() const { return items_; }
  int count() const { return static_cast<int>(items_.size()); }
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
  void dropAllTiles();
  QSize tileSize() const;
  int rowSpacing() const;

  Shape shape_;
  BuildTile buildTile_;
  Json items_ = Json::array();
  int columns_ = 4;
  int viewTop_ = 0;
  int viewHeight_ = 0;
  QWidget* footer_ = nullptr;
  std::map<int, QWidget*> tiles_;
};

}  // namespace vorn
