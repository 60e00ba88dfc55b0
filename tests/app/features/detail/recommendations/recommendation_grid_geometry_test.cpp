#include "app/features/detail/recommendations/recommendation_grid_geometry.h"

#include <gtest/gtest.h>

namespace vorn {
namespace {

TEST(RecommendationGridGeometryTest, SizesColumnsAndPages) {
  struct Case {
    const char* what;
    RecommendationGridInput input;
    double poster, preferred, cardWidth;
    int columns, perPage, pages;
  };
  const Case cases[] = {
      {"wide column", {900, 560, 18, 0, false, false}, 212, 152.64, 152.64, 5, 10, 2},
      {"low area", {900, 150, 3, 0, false, false}, 54, 82, 82, 9, 18, 1},
      {"tall area caps the poster", {900, 2000, 0, 0, false, false}, 220, 156, 156, 5, 10, 1},
      {"column narrower than a card", {90, 560, 5, 0, false, false}, 212, 152.64, 80, 1, 2, 3},
  };
  for (const Case& c : cases) {
    const RecommendationGridGeometry grid = recommendationGridGeometry(c.input);
    EXPECT_DOUBLE_EQ(grid.posterHeight, c.poster) << c.what;
    EXPECT_NEAR(grid.preferredCardWidth, c.preferred, 1e-9) << c.what;
    EXPECT_NEAR(grid.cardWidth, c.cardWidth, 1e-9) << c.what;
    EXPECT_EQ(grid.columns, c.columns) << c.what;
    EXPECT_EQ(grid.cardsPerPage, c.perPage) << c.what;
    EXPECT_EQ(grid.pageCount, c.pages) << c.what;
    EXPECT_DOUBLE_EQ(grid.rowHeight, c.poster + 28) << c.what;
  }
}

TEST(RecommendationGridGeometryTest, PagingAndArrows) {
  RecommendationGridInput input{900, 560, 18, 0, false, false};
  RecommendationGridGeometry grid = recommendationGridGeometry(input);
  EXPECT_FALSE(grid.hasPrevious);
  EXPECT_TRUE(grid.hasNext);
  EXPECT_EQ(grid.cardsOnPage, 10);
  EXPECT_DOUBLE_EQ(grid.arrowTop, (2 * 212 + 12 + 28 - 46) / 2.0);

  input.requestedPage = 7;  // stored unclamped
  grid = recommendationGridGeometry(input);
  EXPECT_EQ(grid.pageIndex, 1);
  EXPECT_EQ(grid.offset, 10);
  EXPECT_EQ(grid.cardsOnPage, 8);
  EXPECT_TRUE(grid.hasPrevious);
  EXPECT_FALSE(grid.hasNext);

  // An actor's last grid page still pages on while the service may hold more.
  input = {900, 560, 28, 2, true, true};
  grid = recommendationGridGeometry(input);
  EXPECT_EQ(grid.pageIndex, 2);
  EXPECT_EQ(grid.cardsOnPage, 8);
  EXPECT_TRUE(grid.hasNext);
  input.actorHasMore = false;
  EXPECT_FALSE(recommendationGridGeometry(input).hasNext);

  // An empty list has one page and no arrows.
  grid = recommendationGridGeometry({900, 560, 0, 0, false, false});
  EXPECT_EQ(grid.pageCount, 1);
  EXPECT_EQ(grid.cardsOnPage, 0);
  EXPECT_FALSE(grid.hasNext || grid.hasPrevious);
}

}  // namespace
}  // namespace vorn
