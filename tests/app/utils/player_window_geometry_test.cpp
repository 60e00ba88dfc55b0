#include "app/utils/player_window_geometry.h"

#include <gtest/gtest.h>

#include "platform/core/errors.h"

namespace vorn {
namespace {

using Geometry = PlayerWindowGeometry;

TEST(PlayerWindowGeometryTest, MinimumAndInitialSizeFollowTheWorkArea) {
  struct Case {
    QSizeF area;
    QSizeF minimum;
    QSizeF initial;
  };
  const Case cases[] = {
      {{1920, 1040}, {1024, 680}, {1440, 900}}, {{800, 600}, {800, 600}, {800, 600}},
      {{1366, 728}, {1024, 680}, {1366, 728}},  {{1280, 1024}, {1024, 680}, {1280, 900}},
      {{5120, 2800}, {1024, 680}, {1440, 900}}, {{1024.5, 679.5}, {1024, 679.5}, {1024.5, 679.5}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Geometry::minimumSize(c.area), c.minimum) << c.area.width() << "x" << c.area.height();
    EXPECT_EQ(Geometry::initialSize(c.area), c.initial) << c.area.width() << "x" << c.area.height();
  }
}

TEST(PlayerWindowGeometryTest, WorkAreaByOverlapThenNearestCentreThenFirst) {
  const QRectF left(0, 0, 1920, 1040);
  const QRectF right(1920, 0, 1920, 1040);
  const QRectF below(0, 1040, 1920, 1040);
  struct Case {
    const char* name;
    QRectF window;
    std::vector<QRectF> areas;
    QRectF expected;
  };
  const Case cases[] = {
      {"one display", {100, 100, 800, 600}, {left}, left},
      {"more of it on the right", {1500, 100, 1000, 600}, {left, right}, right},
      {"more of it on the left", {1000, 100, 1000, 600}, {left, right}, left},
      // Straddles the corner: 400 x 200 on each display, the centre lies on
      // the shared edge, at distance 0 from both: the first stays.
      {"full tie keeps the first", {1720, 840, 400, 400}, {right, left}, right},
      // Equal overlap (none), the centre nearer to the display below.
      {"off every display: nearest centre", {500, 2300, 400, 200}, {left, right, below}, below},
      {"off to the right", {4200, 100, 400, 300}, {left, right}, right},
      // 100 x 200 on the first, 200 x 100 on the second, whose edge holds the
      // centre.
      {"equal overlap: nearest centre",
       {900, 0, 400, 200},
       {QRectF(0, 0, 1000, 1000), QRectF(1100, 100, 1000, 1000)},
       QRectF(1100, 100, 1000, 1000)},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Geometry::selectWorkArea(c.window, c.areas), c.expected) << c.name;
  }
  EXPECT_THROW(Geometry::selectWorkArea({0, 0, 10, 10}, {}), platform::InvalidArgumentError);
}

TEST(PlayerWindowGeometryTest, FitKeepsTheSizeThatFitsAndMovesTheLeast) {
  const QRectF area(0, 0, 1920, 1040);
  const QRectF secondArea(1920, 0, 1280, 984);
  struct Case {
    QRectF window;
    QRectF area;
    QRectF expected;
  };
  const Case cases[] = {
      {{0, 0, 2000, 1200}, area, {0, 0, 1920, 1040}},
      {{1000, 500, 1440, 900}, area, {480, 140, 1440, 900}},
      {{100, 50, 800, 600}, area, {100, 50, 800, 600}},
      {{-300, -20, 800, 600}, area, {0, 0, 800, 600}},
      {{100, 100, 1440, 900}, secondArea, {1920, 84, 1280, 900}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Geometry::fitBounds(c.window, c.area), c.expected)
        << c.window.x() << "," << c.window.y();
  }
}

}  // namespace
}  // namespace vorn
