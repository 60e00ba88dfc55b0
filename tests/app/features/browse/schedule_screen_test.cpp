// The schedule page: reading the week's reply, the day texts and the 24-hour
// steps, and the page against the catalogue: loading, empty and failed days,
// the clock passing midnight, tab taps passing pages, the tab strip's offset
// and a poster handing on its entry.
#include <gtest/gtest.h>

#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTimeZone>

#include "app/features/browse/browse_test_support.h"
#include "app/features/browse/schedule_screen.h"
#include "app/features/browse/schedule_week.h"
#include "app/features/browse/day_page_view.h"
#include "app/ui/lazy_poster_grid.h"
#include "app/typography_sweep.h"
#include "app/ui/video_card.h"
#include "platform/core/errors.h"

namespace vorn {
namespace {

using testing::FakeReply;

const QString kSchedulePath = QStringLiteral("/api/schedule");

// Wednesday 16 December 2026, 10:00: the tabs run Sunday 13 to Saturday 19.
QDateTime wednesdayMorning() { return QDateTime(QDate(2026, 12, 16), QTime(10, 0)); }

Json item(int id, const char* remark = "更新至第3集") {
  return {{"vod_id", id}, {"vod_name", "排期" + std::to_string(id)}, {"vod_pic", ""},
          {"remark", remark}, {"vod_year", "2026"}, {"vod_area", "大陆"},
          {"vod_class", "剧情"}, {"vod_score", 7.5}, {"type_id", 2}};
}

TEST(ScheduleWeekTest, EntriesKeepExactlyNineKeysInOrder) {
  const Json reply = {{"1", Json::array({{{"vod_id", 9}, {"remark", nullptr}, {"type_id", nullptr},
                                          {"vod_score", 8}, {"extra", 1}}})},
                      {"3", Json::array({{{"vod_id", "10"}, {"vod_score", nullptr}}})},
                      {"8", Json::array({1, 2})},
                      {"x", "ignored"}};
  const schedule::ScheduleData data = schedule::parseScheduleReply(reply);
  ASSERT_EQ(data.size(), 7u);
  const Json& monday = data.at(1).at(0);
  std::vector<std::string> keys;
  for (const auto& [key, value] : monday.items()) keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<std::string>{"vod_id", "vod_name", "vod_pic", "remark", "vod_year",
                                            "vod_area", "vod_class", "vod_score", "type_id"}));
  EXPECT_EQ(monday["remark"], "");
  EXPECT_EQ(monday["type_id"], 0);
  EXPECT_TRUE(monday["vod_score"].is_number_float());
  EXPECT_EQ(monday["vod_score"].get<double>(), 8.0);
  EXPECT_TRUE(monday["vod_name"].is_null());
  EXPECT_TRUE(data.at(3).at(0)["vod_score"].is_null());
  EXPECT_EQ(data.at(3).at(0)["vod_id"], "10");
  EXPECT_TRUE(data.at(5).empty());
  EXPECT_EQ(schedule::weekCount(data), 2);
}

TEST(ScheduleWeekTest, UnreadableRepliesFailTheWholeWeek) {
  const Json bad[] = {
      {{"1", Json::array({{{"vod_id", 1}, {"vod_score", "8"}}})}},
      {{"2", "not a list"}},
      {{"4", Json::array({3})}},
  };
  for (const Json& reply : bad) {
    EXPECT_THROW(schedule::parseScheduleReply(reply), platform::FormatError) << reply.dump();
  }
}

TEST(ScheduleWeekTest, DayTexts) {
  const QDateTime now = wednesdayMorning();
  struct Case {
    int offsetDays;
    const char* label;
    const char* date;
    const char* full;
  };
  const Case cases[] = {
      {-3, "周日", "12-13", "12月13日 周日"}, {-1, "昨天", "12-15", "12月15日 昨天"},
      {0, "今天", "12-16", "12月16日 今天"},  {1, "明天", "12-17", "12月17日 明天"},
      {2, "周五", "12-18", "12月18日 周五"},  {-16, "周一", "11-30", "11月30日 周一"},
  };
  for (const Case& c : cases) {
    const QDateTime date = now.addDays(c.offsetDays);
    EXPECT_EQ(schedule::dateLabel(date, now), QString::fromUtf8(c.label)) << c.offsetDays;
    EXPECT_EQ(schedule::formatDate(date), QString::fromUtf8(c.date));
    EXPECT_EQ(schedule::formatFullDate(date, now), QString::fromUtf8(c.full));
  }
  EXPECT_EQ(schedule::weekRange(schedule::sevenDaysAround(QDateTime(QDate(2026, 1, 2), QTime(9, 0)))),
            QStringLiteral("12月30日 - 1月5日"));
}

TEST(ScheduleWeekTest, TabStripOffsetCentresWithinTheStrip) {
  struct Case {
    int index, windowWidth, maxExtent, offset;
  };
  const Case cases[] = {{3, 1024, 0, 0},     {3, 1920, 0, 0},    {3, 480, 300, 96},
                        {6, 480, 300, 300},  {0, 480, 300, 0},   {5, 600, 400, 228}};
  for (const Case& c : cases) {
    EXPECT_EQ(schedule::tabStripOffset(c.index, c.windowWidth, c.maxExtent), c.offset)
        << c.index << " at " << c.windowWidth;
  }
}

// Seven steps of exactly 24 hours: across a daylight-saving change near
// midnight one date is skipped or shown on two tabs.
TEST(ScheduleWeekTest, DaylightSavingChangesSkipOrRepeatADate) {
  const QTimeZone berlin("Europe/Berlin");
  if (!berlin.isValid()) GTEST_SKIP() << "no time zone data";
  const auto dates = [](const schedule::SevenDays& days) {
    QStringList texts;
    for (const QDateTime& day : days) texts << day.date().toString(Qt::ISODate);
    return texts.join(' ');
  };
  EXPECT_EQ(dates(schedule::sevenDaysAround(QDateTime(QDate(2025, 3, 31), QTime(0, 30), berlin))),
            QStringLiteral("2025-03-27 2025-03-28 2025-03-29 2025-03-31 2025-04-01 2025-04-02 2025-04-03"));
  EXPECT_EQ(dates(schedule::sevenDaysAround(QDateTime(QDate(2025, 10, 26), QTime(23, 30), berlin))),
            QStringLiteral("2025-10-24 2025-10-25 2025-10-26 2025-10-26 2025-10-27 2025-10-28 2025-10-29"));
}

class ScheduleScreenTest : public testing::BrowsePageTest {
 protected:
  std::unique_ptr<ScheduleScreen> open(int width = 1100) {
    auto page = std::make_unique<ScheduleScreen>(
        [this](const Json& entry) { opened.push_back(entry); }, services(), nullptr,
        [this] { return now; });
    page->resize(width, 760);
    page->show();
    return page;
  }

  static bool loaded(const ScheduleScreen& page) { return !page.isLoading(); }

  static QString tabText(const QWidget* page, int tab, const char* name) {
    auto* box = child(page, QStringLiteral("scheduleTab%1").arg(tab));
    auto* label = box == nullptr ? nullptr : child<QLabel>(box, QString::fromLatin1(name));
    return label == nullptr ? QStringLiteral("<none>") : label->text();
  }

  static bool dotShown(const QWidget* page, int tab) {
    auto* box = child(page, QStringLiteral("scheduleTab%1").arg(tab));
    return child(box, QStringLiteral("scheduleTodayDot"))->isVisibleTo(box);
  }

  static int dayState(const QWidget* page, int day) {
    return child<QStackedWidget>(page, QStringLiteral("scheduleDay%1").arg(day))->currentIndex();
  }

  static QString pill(const QWidget* page, const char* name) {
    return child<QLabel>(page, QString::fromLatin1(name))->text();
  }

  // Monday to Thursday and the weekend, Friday ("5") left out.
  static Json weekWithoutFriday() {
    return {{"1", Json::array({item(11)})},
            {"2", Json::array({item(21), item(22)})},
            {"3", Json::array({item(31), item(32), item(33)})},
            {"4", Json::array({item(41)})},
            {"6", Json::array()},
            {"7", Json::array({item(71), item(72)})}};
  }

  QDateTime now = wednesdayMorning();
  std::vector<Json> opened;
};

enum { kLoadingPage = 0, kFailedPage = 1, kEmptyPage = 2, kGridPage = 3 };

TEST_F(ScheduleScreenTest, LoadingThenCountsAndAnEmptyFriday) {
  keepHeldRequestsWaiting();
  answer(kSchedulePath, weekWithoutFriday());
  auto gate = hold(kSchedulePath);
  auto page = open();
  EXPECT_EQ(pill(page.get(), "scheduleSync"), QStringLiteral("正在同步排期"));
  for (int tab = 0; tab < 7; ++tab) {
    EXPECT_EQ(tabText(page.get(), tab, "scheduleTabCount"), QStringLiteral("同步中"));
    EXPECT_EQ(dayState(page.get(), tab), kLoadingPage);
  }
  EXPECT_FALSE(child(page.get(), QStringLiteral("scheduleRefresh"))->isEnabled());

  gate->open();
  ASSERT_TRUE(waitFor([&] { return loaded(*page); }));
  EXPECT_EQ(pill(page.get(), "scheduleSync"), QStringLiteral("本周 9 部更新"));
  EXPECT_EQ(pill(page.get(), "scheduleWeek"), QStringLiteral("12月13日 - 12月19日"));
  EXPECT_EQ(page->selectedIndex(), 3);
  EXPECT_EQ(child<QLabel>(page.get(), QStringLiteral("scheduleSubtitle"))->toolTip(),
            QStringLiteral("12月16日 今天 · 3 部内容"));
  const char* counts[] = {"2 部", "1 部", "2 部", "3 部", "1 部", "0 部", "0 部"};
  for (int tab = 0; tab < 7; ++tab) {
    EXPECT_EQ(tabText(page.get(), tab, "scheduleTabCount"), QString::fromUtf8(counts[tab])) << tab;
  }
  EXPECT_EQ(tabText(page.get(), 5, "scheduleTabLabel"), QStringLiteral("周五"));
  EXPECT_EQ(dayState(page.get(), 5), kEmptyPage);
  EXPECT_EQ(dayState(page.get(), 3), kGridPage);
  QWidget* friday =
      child<QStackedWidget>(page.get(), QStringLiteral("scheduleDay5"))->currentWidget();
  EXPECT_EQ(child<QLabel>(friday, QStringLiteral("messageStateTitle"))->text(),
            QStringLiteral("该日暂无排期"));
  EXPECT_EQ(child(friday, QStringLiteral("messageStateAction")), nullptr);
  EXPECT_TRUE(dotShown(page.get(), 3));
  EXPECT_FALSE(dotShown(page.get(), 2));
}

TEST_F(ScheduleScreenTest, AFailedReloadKeepsTheCountsAndRetries) {
  answer(kSchedulePath, weekWithoutFriday());
  auto page = open();
  ASSERT_TRUE(waitFor([&] { return loaded(*page); }));
  router->setOverride("GET", kSchedulePath, FakeReply::empty(500));
  click(child(page.get(), QStringLiteral("scheduleRefresh")));
  ASSERT_TRUE(waitFor([&] { return loaded(*page) && page->hasError(); }));
  EXPECT_EQ(pill(page.get(), "scheduleSync"), QStringLiteral("本周 9 部更新"));
  EXPECT_EQ(tabText(page.get(), 3, "scheduleTabCount"), QStringLiteral("3 部"));
  for (int day = 0; day < 7; ++day) EXPECT_EQ(dayState(page.get(), day), kFailedPage);

  // A reply that fetches but cannot be read fails the same way.
  answer(kSchedulePath, {{"2", Json::array({{{"vod_id", 1}, {"vod_score", "8"}}})}});
  auto* retry =
      child(child<QStackedWidget>(page.get(), QStringLiteral("scheduleDay3"))->currentWidget(),
            QStringLiteral("messageStateAction"));
  ASSERT_NE(retry, nullptr);
  click(retry);
  EXPECT_TRUE(page->isLoading());
  ASSERT_TRUE(waitFor([&] { return loaded(*page); }));
  EXPECT_TRUE(page->hasError());
  EXPECT_EQ(page->_weekVideoCount(), 9);

  answer(kSchedulePath, {{"3", Json::array({item(1)})}});
  click(retry);
  EXPECT_TRUE(page->isLoading());
  ASSERT_TRUE(waitFor([&] { return loaded(*page); }));
  EXPECT_FALSE(page->hasError());
  EXPECT_EQ(dayState(page.get(), 3), kGridPage);
  EXPECT_EQ(dayState(page.get(), 2), kEmptyPage);
}

TEST_F(ScheduleScreenTest, MidnightMovesTheLabelsNotTheDates) {
  answer(kSchedulePath, weekWithoutFriday());
  auto page = open();
  ASSERT_TRUE(waitFor([&] { return loaded(*page); }));
  const schedule::SevenDays before = page->sevenDays();
  now = QDateTime(QDate(2026, 12, 17), QTime(0, 5));
  page->rebuild();
  EXPECT_EQ(page->sevenDays(), before);
  EXPECT_EQ(tabText(page.get(), 3, "scheduleTabLabel"), QStringLiteral("昨天"));
  EXPECT_EQ(tabText(page.get(), 4, "scheduleTabLabel"), QStringLiteral("今天"));
  EXPECT_EQ(tabText(page.get(), 2, "scheduleTabLabel"), QStringLiteral("周二"));
  EXPECT_EQ(tabText(page.get(), 3, "scheduleTabDate"), QStringLiteral("12-16"));
  EXPECT_TRUE(dotShown(page.get(), 4));
  EXPECT_FALSE(dotShown(page.get(), 3));
  EXPECT_EQ(child<QLabel>(page.get(), QStringLiteral("scheduleSubtitle"))->toolTip(),
            QStringLiteral("12月16日 昨天 · 3 部内容"));
}

TEST_F(ScheduleScreenTest, ATapPassesEveryPageBetweenInOrder) {
  answer(kSchedulePath, weekWithoutFriday());
  auto page = open();
  ASSERT_TRUE(waitFor([&] { return loaded(*page); }));
  QSignalSpy passed(page->dayPages(), &DayPageView::pageChanged);

  click(child(page.get(), QStringLiteral("scheduleTab3")));
  EXPECT_FALSE(page->dayPages()->isMoving());

  click(child(page.get(), QStringLiteral("scheduleTab6")));
  EXPECT_EQ(page->selectedIndex(), 6);
  ASSERT_TRUE(waitFor([&] { return !page->dayPages()->isMoving(); }));
  QList<int> pages;
  for (const QList<QVariant>& signal : passed) pages << signal.at(0).toInt();
  EXPECT_EQ(pages, (QList<int>{4, 5, 6}));
  EXPECT_EQ(page->selectedIndex(), 6);
  EXPECT_EQ(page->dayPages()->currentPage(), 6);
  EXPECT_EQ(page->selectedDate().date(), QDate(2026, 12, 19));
}

TEST_F(ScheduleScreenTest, TheStripCentresTheSelectedTabInTheWindow) {
  answer(kSchedulePath, weekWithoutFriday());
  for (int width : {1024, 1920}) {
    auto page = open(width);
    ASSERT_TRUE(waitFor([&] { return loaded(*page); }));
    QTest::qWait(20);
    EXPECT_EQ(page->tabStrip()->horizontalScrollBar()->value(), 0) << width;
  }
  auto narrow = open(420);
  ASSERT_TRUE(waitFor([&] { return loaded(*narrow); }));
  QScrollBar* bar = narrow->tabStrip()->horizontalScrollBar();
  ASSERT_TRUE(waitFor([&] { return bar->maximum() > 0; }));
  narrow->_scrollToSelectedDate(3, false);
  EXPECT_EQ(bar->value(), schedule::tabStripOffset(3, narrow->window()->width(), bar->maximum()));
  EXPECT_GT(bar->value(), 0);
  narrow->_scrollToSelectedDate(6, false);
  EXPECT_EQ(bar->value(), bar->maximum());
}

TEST_F(ScheduleScreenTest, APosterHandsOnItsEntryUnchanged) {
  answer(kSchedulePath, weekWithoutFriday());
  auto page = open();
  ASSERT_TRUE(waitFor([&] { return loaded(*page); }));
  auto* today = child(page.get(), QStringLiteral("scheduleDay3"));
  ASSERT_TRUE(waitFor([&] { return child(today, QStringLiteral("scheduleTile1")) != nullptr; }));
  auto* card = child<VideoCard>(today, QStringLiteral("scheduleTile1"));
  EXPECT_EQ(card->remarks(), QStringLiteral("更新至第3集"));
  click(card);
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0], schedule::parseScheduleReply(weekWithoutFriday()).at(3).at(1));
  EXPECT_FALSE(opened[0].contains("vod_remarks"));
  EXPECT_EQ(schedule::cardCopy(opened[0])["vod_remarks"], "更新至第3集");
}

// The narrowest grid (three columns in a narrow page), at the largest size in
// bold and in every family: a remark that does not fit its badge loses its
// start, never the episode number at its end.
TEST_F(ScheduleScreenTest, BadgesKeepTheEndOfTheirRemarkInEveryFamily) {
  const Json week = {{"3", Json::array({item(31, "更新至第18集"), item(32, "更新至第1024集"),
                                        item(33, "HD")})}};
  answer(kSchedulePath, week);
  for (const Typography& typography : testing::largestBoldInEveryFamily()) {
    SCOPED_TRACE(testing::describeTypography(typography));
    ASSERT_TRUE(testing::useTypography(theme, typography));
    auto page = open(460);
    ASSERT_TRUE(waitFor([&] { return loaded(*page); }));
    auto* today = child(page.get(), QStringLiteral("scheduleDay3"));
    ASSERT_TRUE(waitFor([&] { return child(today, QStringLiteral("scheduleTile2")) != nullptr; }));
    QCoreApplication::processEvents();
    for (const char* name : {"scheduleTile0", "scheduleTile1", "scheduleTile2"}) {
      auto* card = child<VideoCard>(today, QString::fromLatin1(name));
      const QString shown = card->shownRemarks();
      ASSERT_FALSE(shown.isEmpty()) << name;
      if (shown == card->remarks()) continue;
      EXPECT_TRUE(shown.startsWith(QChar(0x2026))) << shown.toStdString();
      EXPECT_TRUE(card->remarks().endsWith(shown.mid(1))) << shown.toStdString();
      EXPECT_GE(shown.size(), 4) << "at least the episode and its number: " << shown.toStdString();
    }
    // "HD" always fits.
    EXPECT_EQ(child<VideoCard>(today, QStringLiteral("scheduleTile2"))->shownRemarks(), QStringLiteral("HD"));
  }
}

TEST_F(ScheduleScreenTest, APageGoneBeforeItsReplyIsLeftAlone) {
  keepHeldRequestsWaiting();
  answer(kSchedulePath, weekWithoutFriday());
  auto gate = hold(kSchedulePath);
  auto page = open();
  ASSERT_TRUE(waitFor([&] { return requestsTo(kSchedulePath).size() == 1; }));
  page.reset();
  gate->open();
  QTest::qWait(50);
}

// The demo catalogue grown toward a real service's: each day lists dozens of
// updates.
class ScheduleAtScaleTest : public ScheduleScreenTest {
 protected:
  int catalogueCopies() const override { return kScaledCopies; }

  static QScrollBar* todaysBar(const QWidget* page) {
    auto* day = child(page, QStringLiteral("scheduleDay3"));
    return child<QScrollArea>(day, QStringLiteral("scheduleGrid"))->verticalScrollBar();
  }

  static LazyPosterGrid* todaysGrid(const QWidget* page) {
    auto* day = child(page, QStringLiteral("scheduleDay3"));
    return child<LazyPosterGrid>(day, QStringLiteral("schedulePosterGrid"));
  }

  // Today's grid scrolled to its end: far past the entries of a short week.
  void scrollTodayToItsEnd(const ScheduleScreen& page) {
    ASSERT_TRUE(waitFor([&] { return loaded(page) && todaysBar(&page)->maximum() > 0; }));
    QScrollBar* bar = todaysBar(&page);
    bar->setValue(bar->maximum());
    LazyPosterGrid* grid = todaysGrid(&page);
    ASSERT_NE(grid->tile(grid->count() - 1), nullptr);
  }

  // Today shows the short week's three entries, its tiles built from them.
  static void expectTheShortWeek(const ScheduleScreen& page) {
    ASSERT_TRUE(waitFor([&] { return loaded(page); }));
    ASSERT_EQ(dayState(&page, 3), kGridPage);
    LazyPosterGrid* grid = todaysGrid(&page);
    EXPECT_EQ(grid->count(), 3);
    ASSERT_TRUE(waitFor([&] { return grid->tile(2) != nullptr; }));
    for (int index = 0; index < 3; ++index) {
      EXPECT_EQ(static_cast<VideoCard*>(grid->tile(index))->title().toStdString(),
                "排期3" + std::to_string(index + 1));
    }
  }
};

TEST_F(ScheduleAtScaleTest, AShorterWeekAfterALongDayScrolledToItsEnd) {
  auto page = open();
  ASSERT_TRUE(waitFor([&] { return loaded(*page); }));
  ASSERT_GE(page->_selectedVideoCount(), 30);
  struct Reload {
    const char* what;
    std::function<void()> make;
  };
  const Reload reloads[] = {
      {"refresh button", [&] { click(child(page.get(), QStringLiteral("scheduleRefresh"))); }},
      {"resize while loading",
       [&] {
         std::shared_ptr<testing::ReplyGate> gate = hold(kSchedulePath);
         click(child(page.get(), QStringLiteral("scheduleRefresh")));
         page->resize(1500, 900);
         QCoreApplication::processEvents();
         gate->open();
         ASSERT_TRUE(waitFor([&] { return loaded(*page); }));
         page->resize(900, 700);
         QCoreApplication::processEvents();
       }},
  };
  for (const Reload& reload : reloads) {
    SCOPED_TRACE(reload.what);
    router->clearOverride("GET", kSchedulePath);
    click(child(page.get(), QStringLiteral("scheduleRefresh")));
    ASSERT_TRUE(waitFor([&] { return loaded(*page) && todaysGrid(page.get())->count() >= 30; }));
    scrollTodayToItsEnd(*page);
    answer(kSchedulePath, weekWithoutFriday());
    reload.make();
    expectTheShortWeek(*page);
  }
}

}  // namespace
}  // namespace vorn
