#include <QStackedWidget>

#include "app/features/detail/detail_test_support.h"
#include "support/wait_limit.h"

namespace vorn::testing {
namespace {

class DetailDiscussionPartsTest : public DetailScreenTest {
 protected:
  template <class T = QWidget>
  T* waitForChild(QWidget* parent, const QString& name) {
    T* found = nullptr;
    QTest::qWaitFor([&] { return (found = parent->findChild<T*>(name)) != nullptr; }, 5000);
    return found;
  }
};

TEST_F(DetailDiscussionPartsTest, TheOpenedPageShowsCommentsAndRecommendationsThatOpenVideos) {
  disableAutoPlay();
  DetailScreen& screen = openPage(videoMap(1002));
  screen.resize(1400, 1000);
  screen.show();
  ASSERT_TRUE(waitLoaded(screen));
  ASSERT_FALSE(screen.state().errorMessage);

  // The discussion tab holds the comments and its label counts them.
  auto* commentsSlot = screen.findChild<QWidget*>(QStringLiteral("detailCommentsPanelSlot"));
  ASSERT_TRUE(commentsSlot);
  ASSERT_TRUE(waitForChild(commentsSlot, QStringLiteral("commentItem_0")));
  EXPECT_GE(screen.state().commentTotal, 27);
  auto* discussionTab = screen.findChild<QPushButton*>(QStringLiteral("detailTabDiscussion"));
  EXPECT_EQ(discussionTab->text(),
            QStringLiteral("讨论 ") + QString::number(screen.state().commentTotal));
  discussionTab->click();
  EXPECT_EQ(screen.findChild<QStackedWidget*>(QStringLiteral("detailSideTabs"))->currentWidget(),
            commentsSlot);

  // Under the episodes: the popular comments, whose link leads back to the tab.
  auto* preview = screen.findChild<QWidget*>(QStringLiteral("detailDiscussionPreviewSlot"));
  ASSERT_TRUE(waitForChild(preview, QStringLiteral("popularCommentsPreview")));

  // Below the player: the recommendations, without the open video, and the
  // layout's own tab row (the panel's pills stay hidden).
  auto* area = screen.findChild<QWidget*>(QStringLiteral("detailRecommendationArea"));
  ASSERT_TRUE(area && area->isVisibleTo(&screen));
  ASSERT_TRUE(QTest::qWaitFor([&] { return !screen.state().isLoadingRelated; }, testing::kWaitLimitMs));
  QTest::qWait(50);  // the grid redraws on a later turn
  QWidget* card = waitForChild(area, QStringLiteral("relatedCard_0"));
  ASSERT_TRUE(card);
  ASSERT_FALSE(screen.state().relatedVideos.empty());
  for (const Json& video : screen.state().relatedVideos) {
    EXPECT_NE(video.value("vod_id", Json()).dump(), "1002");
  }
  EXPECT_FALSE(area->findChild<QWidget*>(QStringLiteral("relatedTabs"))->isVisibleTo(&screen));

  // The layout's tabs drive the recommendations: an actor and back.
  auto* recommend = screen.findChild<QPushButton*>(QStringLiteral("detailRecommendTab"));
  ASSERT_TRUE(recommend);
  if (auto* actor = screen.findChild<QPushButton*>(QStringLiteral("detailActorTab0"))) {
    actor->click();
    EXPECT_EQ(screen.state().selectedActor, actor->text());
    EXPECT_TRUE(actor->isChecked());
    EXPECT_FALSE(recommend->isChecked());
    recommend->click();
    EXPECT_FALSE(screen.state().selectedActor);
    EXPECT_TRUE(recommend->isChecked());
    EXPECT_FALSE(actor->isChecked());
    QTest::qWait(50);
    card = area->findChild<QWidget*>(QStringLiteral("relatedCard_0"));
    ASSERT_TRUE(card);
  }

  // A tapped card reaches the page's open-video path with its video.
  QTest::mouseClick(card, Qt::LeftButton);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !openedVideos.empty(); }, testing::kWaitLimitMs));
  EXPECT_EQ(openedVideos.front(), screen.state().relatedVideos[0]);
}

}  // namespace
}  // namespace vorn::testing
