// The poster grid over a long list: only the tiles near the view exist, those
// far from it are dropped and built again when the view comes back.
#include <gtest/gtest.h>

#include <QPointer>
#include <vector>

#include "app/ui/lazy_poster_grid.h"

namespace vorn {
namespace {

struct Built {
  int calls = 0;
  std::vector<QPointer<QWidget>> tiles;
};

std::unique_ptr<LazyPosterGrid> gridOf(Built& built, int count) {
  LazyPosterGrid::Shape shape;
  auto grid = std::make_unique<LazyPosterGrid>(shape, [&built](int, QWidget* parent) {
    ++built.calls;
    auto* tile = new QWidget(parent);
    built.tiles.emplace_back(tile);
    return tile;
  });
  grid->resize(1000, 600);
  grid->setCount(count);
  return grid;
}

int liveTiles(const Built& built) {
  int live = 0;
  for (const auto& tile : built.tiles) live += tile.isNull() ? 0 : 1;
  return live;
}

TEST(LazyPosterGrid, ScrollingAThousandTilesKeepsOnlyThoseNearTheView) {
  for (const int count : {100, 1000}) {
    SCOPED_TRACE(count);
    Built built;
    auto grid = gridOf(built, count);
    grid->showRange(0, 600);
    const int atTop = grid->builtCount();
    ASSERT_GT(atTop, 0);
    int most = atTop;
    for (int top = 0; top <= grid->contentHeight(); top += 150) {
      grid->showRange(top, 600);
      most = std::max(most, grid->builtCount());
    }
    EXPECT_LE(most, 4 * atTop) << "the grid grows with the view, not with the list";
    EXPECT_EQ(liveTiles(built), grid->builtCount()) << "dropped tiles are deleted";
    EXPECT_EQ(grid->tile(0), nullptr);
    EXPECT_NE(grid->tile(count - 1), nullptr);

    grid->showRange(0, 600);
    ASSERT_NE(grid->tile(0), nullptr) << "built again when the view comes back";
    EXPECT_EQ(grid->tile(0)->geometry().topLeft(), QPoint(24, 24));
  }
}

}  // namespace
}  // namespace vorn
