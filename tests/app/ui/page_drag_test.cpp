// The drag shared by the schedule's day pages and the banner carousel: the
// slop before a drag, the position under the pointer and the page it snaps to.
#include "app/ui/page_drag.h"

#include <gtest/gtest.h>

namespace vorn {
namespace {

constexpr PageDragRule kPageDragTestRule{0.2, 1.0, 6};

TEST(PageDragTest, FollowsThePointerOnlyPastTheSlopAndSnapsToTheNeighbour) {
  PageDrag drag(kPageDragTestRule);
  EXPECT_FALSE(drag.move({50, 0}, 500));  // no press
  EXPECT_FALSE(drag.release(2.0));

  drag.press({100, 10}, 2.0);
  EXPECT_TRUE(drag.isPressed());
  EXPECT_FALSE(drag.move({95, 40}, 500));  // 5 across: not yet a drag
  EXPECT_FALSE(drag.isDragging());
  const std::optional<double> followed = drag.move({50, 10}, 500);
  ASSERT_TRUE(followed);
  EXPECT_DOUBLE_EQ(*followed, 2.1);  // dragged left: the next page comes in
  EXPECT_TRUE(drag.isDragging());
  // Once a drag, back under the slop still follows.
  EXPECT_DOUBLE_EQ(drag.move({98, 10}, 500).value_or(-1), 2.004);
  EXPECT_DOUBLE_EQ(drag.move({50, 10}, 500).value_or(-1), 2.1);
  EXPECT_EQ(drag.release(2.3), 3.0);  // past a fifth of the width
  EXPECT_FALSE(drag.isPressed());
  EXPECT_FALSE(drag.isDragging());

  drag.press({100, 10}, 3.0);
  ASSERT_TRUE(drag.move({400, 10}, 500));
  EXPECT_EQ(drag.release(2.4), 2.0);  // to the right: the page before

  // A press that never moved is no drag (a tap for the carousel).
  drag.press({100, 10}, 1.0);
  EXPECT_FALSE(drag.release(1.0));
  // Nothing follows without a width.
  drag.press({100, 10}, 1.0);
  EXPECT_FALSE(drag.move({0, 10}, 0));
}

}  // namespace
}  // namespace vorn
