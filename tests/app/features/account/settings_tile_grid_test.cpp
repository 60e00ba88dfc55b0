// The settings page's tile grid: equal columns at every width, also for a
// last row that is not full.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLayout>

#include "app/ui/responsive_grid.h"

namespace vorn {
namespace {

TEST(SettingsTileGridTest, EveryTileOfTwoColumnsIsHalfTheWidthLessTheGap) {
  const struct {
    int tiles;
    int width;
    int columns;
    int tileWidth;
  } cases[] = {
      {1, 720, 2, (720 - 12) / 2},  // a section with one tile
      {3, 720, 2, (720 - 12) / 2},  // a lone tile in the last row
      {2, 720, 2, (720 - 12) / 2},
      {3, 719, 1, 719},
  };
  for (const auto& c : cases) {
    QWidget host;
    auto* grid = new ResponsiveGrid(720, 2, 1, 12, &host);
    std::vector<QWidget*> tiles;
    for (int i = 0; i < c.tiles; ++i) {
      auto* tile = new QWidget;
      tile->setMinimumHeight(40);
      grid->addItem(tile);
      tiles.push_back(tile);
    }
    host.show();
    grid->resize(c.width, 200);
    QApplication::sendPostedEvents();
    grid->layout()->activate();
    EXPECT_EQ(grid->columns(), c.columns) << c.tiles << " at " << c.width;
    for (QWidget* tile : tiles) EXPECT_EQ(tile->width(), c.tileWidth) << c.tiles << " at " << c.width;
    if (c.tiles == 3 && c.columns == 2) {
      EXPECT_EQ(tiles[2]->x(), tiles[0]->x());
      EXPECT_EQ(tiles[1]->x(), c.tileWidth + 12);
    }
  }
}

}  // namespace
}  // namespace vorn
