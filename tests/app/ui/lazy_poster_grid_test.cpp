// The poster grid over a long list: only the tiles near the view exist, those
// far from it are dropped and built again when the view comes back.
#include <gtest/gtest.h>

#include <QPointer>
#include <vector>

#include "app/ui/lazy_poster_grid.h"
#include "platform/core/json.h"

namespace vorn {
namespace {

struct Built {
  int calls = 0;
  std::vector<QPointer<QWidget>> tiles;
};

// n items {"n": first}, {"n": first + 1}, ...
Json numbered(int n, int first = 0) {
  Json items = Json::array();
  for (int index = 0; index < n; ++index) items.push_back({{"n", first + index}});
  return items;
}

std::unique_ptr<LazyPosterGrid> gridOf(Built& built, int count) {
  LazyPosterGrid::Shape shape;
  auto grid = std::make_unique<LazyPosterGrid>(
      shape, [&built](const Json& item, int index, QWidget* parent) {
        ++built.calls;
        auto* tile = new QWidget(parent);
        tile->setProperty("item", item["n"].get<int>());
        tile->setProperty("index", index);
        built.tiles.emplace_back(tile);
        return tile;
      });
  grid->resize(1000, 600);
  grid->setItems(numbered(count));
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

// The list and the count are one: whatever view the grid is shown next, a
// tile comes from the list it holds at that moment.
TEST(LazyPosterGrid, TilesComeFromTheListItHoldsWhateverTheViewDoesNext) {
  Built built;
  auto grid = gridOf(built, 300);
  const int bottom = grid->contentHeight() - 600;
  grid->showRange(bottom, 600);
  ASSERT_NE(grid->tile(299), nullptr);

  grid->setItems(numbered(5, 1000));
  EXPECT_EQ(grid->count(), 5);
  EXPECT_EQ(grid->builtCount(), 0) << "the view is past the new list's end";
  grid->resize(700, 500);
  grid->showRange(bottom, 600);
  grid->showRange(0, 500);
  ASSERT_EQ(grid->builtCount(), 5);
  for (int index = 0; index < 5; ++index) {
    ASSERT_NE(grid->tile(index), nullptr);
    EXPECT_EQ(grid->tile(index)->property("item").toInt(), 1000 + index);
  }

  // A next page adds tiles after the kept ones.
  QWidget* first = grid->tile(0);
  grid->appendItems(numbered(3, 2000));
  EXPECT_EQ(grid->count(), 8);
  EXPECT_EQ(grid->tile(0), first);
  ASSERT_NE(grid->tile(7), nullptr);
  EXPECT_EQ(grid->tile(7)->property("item").toInt(), 2002);

  grid->setItems(Json::object());
  EXPECT_EQ(grid->count(), 0) << "anything but a list is an empty one";
}

}  // namespace
}  // namespace vorn
