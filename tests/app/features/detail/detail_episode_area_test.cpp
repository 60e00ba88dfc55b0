#include <QSignalSpy>
#include <QToolButton>

#include "app/features/detail/detail_test_support.h"
#include "app/features/detail/episode_lists.h"
#include "app/features/detail/source_selector.h"
#include "support/wait_limit.h"

namespace vorn::testing {
namespace {

class DetailEpisodeAreaTest : public DetailScreenTest {
 public:
  template <class T>
  T* inSlot(const char* slot, const QString& name) {
    auto* place = page->findChild<QWidget*>(QString::fromLatin1(slot));
    return place ? place->findChild<T*>(name) : nullptr;
  }
  EpisodeTile* tile(int index) {
    return inSlot<EpisodeTile>("detailEpisodePreviewSlot", QStringLiteral("episodeTile%1").arg(index));
  }
  SourceButton* sourceButton(int index) {
    return inSlot<SourceButton>("detailSourceSelectorSlot", QStringLiteral("sourceButton%1").arg(index));
  }
};

TEST_F(DetailEpisodeAreaTest, AnOpenedSeriesShowsItsSourcesAndEpisodesAndTheirTapsReachThePage) {
  disableAutoPlay();
  signInAs(QStringLiteral("alice"));
  serveDetail(Json::array({sourceWith("A", 24), sourceWith("B", 20, "login")}));
  DetailScreen& screen = openLoaded({{"vod_id", 4100}, {"episodeIndex", 2}});
  screen.resize(1280, 760);
  screen.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&screen));

  ASSERT_TRUE(sourceButton(0) && sourceButton(1));
  EXPECT_TRUE(sourceButton(0)->isSelected());
  EXPECT_FALSE(sourceButton(1)->isSelected());
  EXPECT_EQ(sourceButton(1)->badge(), "登录");
  EXPECT_TRUE(sourceButton(0)->isVisible());
  ASSERT_TRUE(tile(2) && tile(17));
  EXPECT_FALSE(tile(18)) << "the first window of 18";
  EXPECT_TRUE(tile(2)->isCurrent());
  EXPECT_TRUE(tile(2)->isVisible());
  auto* count = inSlot<QLabel>("detailEpisodePreviewSlot", QStringLiteral("episodePreviewCount"));
  ASSERT_TRUE(count);
  EXPECT_TRUE(count->text().contains(QStringLiteral("24")));

  // A tap on another tile selects that episode on the page.
  QSignalSpy rebuilds(&screen, &DetailScreen::stateChanged);
  QTest::mouseClick(tile(5), Qt::LeftButton);
  ASSERT_TRUE(QTest::qWaitFor([&] { return screen.state().currentEpisodeIndex == 5; }, testing::kWaitLimitMs));
  EXPECT_GT(rebuilds.count(), 0);
  ASSERT_TRUE(tile(5) && tile(2));
  EXPECT_TRUE(tile(5)->isCurrent());
  EXPECT_FALSE(tile(2)->isCurrent());

  // Watched marks follow the page's state.
  run(screen.toggleEpisodeWatched(3));
  ASSERT_TRUE(tile(3));
  EXPECT_TRUE(tile(3)->isWatched());

  // A tap on another source switches the page to it, keeping the episode.
  QTest::mouseClick(sourceButton(1), Qt::LeftButton);
  ASSERT_TRUE(QTest::qWaitFor([&] { return screen.state().currentSourceIndex == 1; }, testing::kWaitLimitMs));
  ASSERT_TRUE(sourceButton(1) && tile(5));
  EXPECT_TRUE(sourceButton(1)->isSelected());
  EXPECT_FALSE(sourceButton(0)->isSelected());
  EXPECT_TRUE(tile(5)->isCurrent());
  EXPECT_FALSE(tile(3)->isWatched()) << "marked under the other source";
  count = inSlot<QLabel>("detailEpisodePreviewSlot", QStringLiteral("episodePreviewCount"));
  EXPECT_TRUE(count->text().contains(QStringLiteral("20")));

  // "查看全部" opens the whole list in place of the video panel; back closes it.
  auto* showAll =
      inSlot<QPushButton>("detailEpisodePreviewSlot", QStringLiteral("episodePreviewShowAll"));
  ASSERT_TRUE(showAll);
  showAll->click();
  EXPECT_TRUE(screen.state().showAllEpisodesPanel);
  auto* panel = inSlot<AllEpisodesPanel>("detailAllEpisodesSlot", QStringLiteral("allEpisodesPanel"));
  ASSERT_TRUE(panel);
  EXPECT_TRUE(panel->isVisible());
  ASSERT_TRUE(panel->grid());
  EXPECT_EQ(panel->grid()->tiles().size(), 20u);
  EXPECT_TRUE(panel->grid()->tiles()[5]->isCurrent());
  panel->findChild<QToolButton*>(QStringLiteral("allEpisodesBack"))->click();
  EXPECT_FALSE(screen.state().showAllEpisodesPanel);
  EXPECT_FALSE(panel->isVisible());
}

}  // namespace
}  // namespace vorn::testing
