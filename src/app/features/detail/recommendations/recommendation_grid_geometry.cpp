#include "app/features/detail/recommendations/recommendation_grid_geometry.h"

#include <algorithm>
#include <cmath>

namespace vorn {

RecommendationGridGeometry recommendationGridGeometry(const RecommendationGridInput& input) {
  RecommendationGridGeometry grid;
  const double spacing = RecommendationGridGeometry::kSpacing;
  // The pills, the arrows' band and the paddings above and below the two rows.
  grid.posterHeight = std::clamp((input.height - 14 - 42 - 12 - 56 - 12) / 2, 54.0, 220.0);
  grid.preferredCardWidth = std::clamp(grid.posterHeight * 0.72, 82.0, 156.0);
  grid.columns = std::clamp(static_cast<int>(std::floor(input.width / (grid.preferredCardWidth + spacing))), 1, 20);
  grid.cardWidth = std::min(grid.preferredCardWidth, input.width / grid.columns - 10);
  grid.rowHeight = grid.posterHeight + 28;
  grid.cardsPerPage = 2 * grid.columns;
  const int length = std::max(0, input.listLength);
  grid.pageCount = std::max(1, (length + grid.cardsPerPage - 1) / grid.cardsPerPage);
  grid.pageIndex = std::clamp(input.requestedPage, 0, grid.pageCount - 1);
  grid.offset = grid.pageIndex * grid.cardsPerPage;
  grid.cardsOnPage = std::clamp(length - grid.offset, 0, grid.cardsPerPage);
  grid.hasPrevious = grid.pageIndex > 0;
  grid.hasNext = input.actorMode
                     ? (grid.offset + grid.cardsOnPage < length || input.actorHasMore)
                     : grid.pageIndex < grid.pageCount - 1;
  grid.arrowTop = (2 * grid.posterHeight + spacing + 28 - 46) / 2;
  return grid;
}

}  // namespace vorn
