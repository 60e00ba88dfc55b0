#pragma once

namespace vorn {

// The paged grid of video cards under the player: two rows a page, sized from
// the player column's width and the height of the area below the player.
struct RecommendationGridGeometry {
  double posterHeight = 0;
  double preferredCardWidth = 0;
  int columns = 1;
  double cardWidth = 0;
  double rowHeight = 0;
  int cardsPerPage = 2;
  int pageCount = 1;
  // The chosen page clamped into the pages.
  int pageIndex = 0;
  int offset = 0;
  int cardsOnPage = 0;
  bool hasPrevious = false;
  bool hasNext = false;
  // Where the arrows' tops stand, from the grid's top.
  double arrowTop = 0;

  static constexpr double kSpacing = 12;
  static constexpr double kArrowSize = 48;
};

struct RecommendationGridInput {
  double width = 0;   // of the player column
  double height = 0;  // of the area below the player
  int listLength = 0;
  int requestedPage = 0;
  bool actorMode = false;
  // An actor's further page may exist on the service.
  bool actorHasMore = false;
};

RecommendationGridGeometry recommendationGridGeometry(const RecommendationGridInput& input);

}  // namespace vorn
