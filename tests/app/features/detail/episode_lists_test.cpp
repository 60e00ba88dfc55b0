// The episode preview, the all-episodes panel, its range tabs and the tiles,
// driven by object name.
#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include "app/features/detail/episode_lists.h"
#include "app/theme/theme_controller.h"

namespace vorn {
namespace {

Json episodesOf(int count) {
  Json episodes = Json::array();
  for (int i = 0; i < count; ++i) {
    episodes.push_back(Json{{"title", "第" + std::to_string(i + 1) + "期 特别篇"}});
  }
  return episodes;
}

std::vector<std::int64_t> tileIndexes(const EpisodeGrid& grid) {
  std::vector<std::int64_t> indexes;
  for (EpisodeTile* tile : grid.tiles()) {
    indexes.push_back(tile->objectName().mid(QStringLiteral("episodeTile").size()).toLongLong());
  }
  return indexes;
}

std::vector<std::int64_t> range(std::int64_t from, std::int64_t to) {
  std::vector<std::int64_t> values;
  for (std::int64_t i = from; i <= to; ++i) values.push_back(i);
  return values;
}

class EpisodeListsTest : public ::testing::Test {
 protected:
  ThemeController theme;
};

TEST_F(EpisodeListsTest, RangeTabsDependOnTheEpisodeCount) {
  const std::vector<std::pair<int, QStringList>> cases = {
      {130, {"1-60", "61-120", "121-130"}},
      {61, {"1-60", "61-61"}},
      {60, {}},
  };
  for (const auto& [count, labels] : cases) {
    EpisodeListInputs inputs;
    inputs.episodes = episodesOf(count);
    AllEpisodesPanel panel(inputs, theme);
    ASSERT_NE(panel.grid(), nullptr);
    EpisodeRangeTabs* tabs = panel.grid()->rangeTabs();
    QStringList shown;
    for (int r = 0; tabs && r < tabs->tabCount(); ++r) {
      shown << static_cast<QLabel*>(tabs->tab(r))->text();
    }
    EXPECT_EQ(shown, labels) << count;
    EXPECT_EQ(panel.grid()->tiles().size(), std::size_t(std::min(count, 60))) << count;
  }
  // The second range of 130 shows episodes 61 to 120.
  EpisodeListInputs inputs;
  inputs.episodes = episodesOf(130);
  inputs.episodePage = 2;
  AllEpisodesPanel panel(inputs, theme);
  EXPECT_EQ(tileIndexes(*panel.grid()), range(120, 129));
}

TEST_F(EpisodeListsTest, ThePreviewShowsTheWindowAroundTheCurrentEpisode) {
  struct Case {
    bool variety;
    int count;
    std::int64_t current;
    std::vector<std::int64_t> shown;
    bool showAll;
    QString status;
  };
  const std::vector<Case> cases = {
      {true, 7, 6, {5, 6}, true, "正在观看 第7期 特别篇"},
      {true, 5, 2, range(0, 4), false, "正在观看 第3期 特别篇"},
      {false, 40, 20, range(18, 35), true, "正在观看 第21集"},
      {false, 40, -1, range(0, 17), true, ""},
      {false, 3, 7, range(0, 2), false, ""},
  };
  for (const Case& c : cases) {
    EpisodeListInputs inputs;
    inputs.isVariety = c.variety;
    inputs.episodes = episodesOf(c.count);
    inputs.currentEpisodeIndex = c.current;
    EpisodePreview preview(inputs, theme);
    EXPECT_EQ(tileIndexes(*preview.grid()), c.shown) << c.count << " at " << c.current;
    EXPECT_EQ(preview.findChild<QPushButton*>(QStringLiteral("episodePreviewShowAll")) != nullptr,
              c.showAll);
    auto* status = preview.findChild<QLabel*>(QStringLiteral("episodePreviewStatus"));
    EXPECT_EQ(status ? status->property("fullText").toString() : QString(), c.status);
    EXPECT_EQ(preview.findChild<QLabel*>(QStringLiteral("episodePreviewCount"))->text(),
              QStringLiteral("共%1集").arg(c.count));
    EXPECT_EQ(preview.grid()->rangeTabs(), nullptr);
  }
  // A variety entry without name or title, and one that is no map.
  EpisodeListInputs inputs;
  inputs.isVariety = true;
  inputs.episodes = Json::array({Json::object(), "x"});
  inputs.currentEpisodeIndex = 0;
  EXPECT_EQ(EpisodePreview::statusText(inputs), "正在观看 第1集");
  inputs.currentEpisodeIndex = 1;
  EXPECT_EQ(EpisodePreview::statusText(inputs), "正在观看 第2集");
}

TEST_F(EpisodeListsTest, TilesShowNumberWaveAndWatchedMarkAndReportTapsAndLongPresses) {
  std::vector<std::int64_t> selected, toggled;
  EpisodeListInputs inputs;
  inputs.episodes = episodesOf(4);
  inputs.episodes[1] = Json("no map");
  inputs.currentEpisodeIndex = 2;
  inputs.currentSourceIndex = 1;
  inputs.watchedEpisodes = {"1:0", "0:1"};
  inputs.onSelectEpisode = [&](std::int64_t i) { selected.push_back(i); };
  inputs.onToggleWatched = [&](std::int64_t i) { toggled.push_back(i); };
  EpisodePreview preview(inputs, theme);
  auto tile = [&](int i) {
    return preview.findChild<EpisodeTile*>(QStringLiteral("episodeTile%1").arg(i));
  };
  EXPECT_EQ(tile(0)->label(), "第1期 特别篇");
  EXPECT_EQ(tile(0)->shownText(), "1");
  EXPECT_EQ(tile(1)->label(), "2");
  EXPECT_TRUE(tile(0)->isWatched());
  EXPECT_FALSE(tile(1)->isWatched()) << "watched on another source";
  EXPECT_TRUE(tile(2)->isCurrent());
  EXPECT_FALSE(tile(2)->showsSoundWave()) << "not playing yet";

  inputs.isPlaying = true;
  preview.setInputs(inputs);
  EXPECT_TRUE(tile(2)->showsSoundWave());
  EXPECT_FALSE(tile(3)->showsSoundWave());

  QTest::mouseClick(tile(3), Qt::LeftButton);
  EXPECT_EQ(selected, std::vector<std::int64_t>{3});
  QTest::mousePress(tile(0), Qt::LeftButton);
  QTest::qWait(650);
  QTest::mouseRelease(tile(0), Qt::LeftButton);
  EXPECT_EQ(toggled, std::vector<std::int64_t>{0});
  EXPECT_EQ(selected, std::vector<std::int64_t>{3}) << "a long press is no tap";

  // A variety show shows the labels, one tile per line.
  inputs.isVariety = true;
  preview.setInputs(inputs);
  EXPECT_EQ(tile(0)->shownText(), "第1期 特别篇");
  EXPECT_FALSE(tile(2)->showsSoundWave());
}

TEST_F(EpisodeListsTest, ARangeTabIsChosenByATapNotByTheEndOfADrag) {
  std::vector<std::int64_t> pages;
  EpisodeListInputs inputs;
  inputs.episodes = episodesOf(60 * 12);
  inputs.onEpisodePageChanged = [&](std::int64_t page) { pages.push_back(page); };
  AllEpisodesPanel panel(inputs, theme);
  panel.resize(400, 600);
  panel.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
  EpisodeRangeTabs* tabs = panel.grid()->rangeTabs();
  ASSERT_NE(tabs, nullptr);
  ASSERT_GT(tabs->maximumScrollOffset(), 0);
  QWidget* viewport = tabs->findChild<QWidget*>(QStringLiteral("qt_scrollarea_viewport"));
  ASSERT_NE(viewport, nullptr);
  const QPoint onSecond = tabs->tab(1)->geometry().center();

  // 3 px and back: a tap on the tab under the pointer.
  QTest::mousePress(viewport, Qt::LeftButton, {}, onSecond);
  QTest::mouseMove(viewport, onSecond + QPoint(3, 0));
  QTest::mouseRelease(viewport, Qt::LeftButton, {}, onSecond + QPoint(3, 0));
  EXPECT_EQ(pages, std::vector<std::int64_t>{1});
  EXPECT_FALSE(tabs->isDragging());

  // 40 px: the row moves, the release selects nothing.
  QTest::qWait(300);
  const int before = tabs->scrollOffset();
  const QPoint start = tabs->tab(2)->geometry().center() - QPoint(before, 0);
  QTest::mousePress(viewport, Qt::LeftButton, {}, start);
  QTest::mouseMove(viewport, start - QPoint(4, 0));
  EXPECT_TRUE(tabs->isDragging());
  QTest::mouseMove(viewport, start - QPoint(40, 0));
  EXPECT_EQ(tabs->scrollOffset(), std::min(before + 40, tabs->maximumScrollOffset()));
  QTest::mouseRelease(viewport, Qt::LeftButton, {}, start - QPoint(40, 0));
  EXPECT_EQ(pages, std::vector<std::int64_t>{1});
  EXPECT_FALSE(tabs->isDragging());
}

TEST_F(EpisodeListsTest, ThePanelsButtonsCloseItAndAnEmptyListSaysSo) {
  std::vector<bool> shows;
  EpisodeListInputs inputs;
  inputs.onShowAllEpisodesPanel = [&](bool show) { shows.push_back(show); };
  AllEpisodesPanel panel(inputs, theme);
  EXPECT_EQ(panel.findChild<QLabel*>(QStringLiteral("allEpisodesEmpty"))->text(), "暂无选集");
  panel.findChild<QToolButton*>(QStringLiteral("allEpisodesBack"))->click();
  panel.findChild<QToolButton*>(QStringLiteral("allEpisodesClose"))->click();
  EXPECT_EQ(panel.findChild<QToolButton*>(QStringLiteral("allEpisodesBack"))->toolTip(),
            "返回视频信息");

  inputs.episodes = episodesOf(30);
  EpisodePreview preview(inputs, theme);
  preview.findChild<QPushButton*>(QStringLiteral("episodePreviewShowAll"))->click();
  EXPECT_EQ(shows, (std::vector<bool>{false, false, true}));
}

}  // namespace
}  // namespace vorn
