// The title bar's search box against the demo catalogue: its width, the
// debounced suggestions and their request counter, the keys and the dropdown.
#include "app/features/search/title_search_box.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

#include "app/features/browse/browse_test_support.h"
#include "app/theme/search_metrics.h"
#include "app/typography_sweep.h"
#include "app/features/shell/custom_title_bar.h"
#include "app/features/search/search_dropdown.h"
#include "platform/core/json.h"

namespace vorn {
namespace {

using namespace std::chrono_literals;
using testing::BrowsePageTest;

TEST(TitleSearchBoxWidth, FollowsTheBarWithinItsBounds) {
  const std::pair<int, int> cases[] = {{1200, 420}, {900, 420}, {899, 360}, {700, 360},
                                       {600, 280},  {500, 240}, {300, 240}};
  for (const auto& [bar, box] : cases) {
    EXPECT_EQ(CustomTitleBar::searchBoxWidthFor(bar), box) << bar;
  }
}

class TitleSearchBoxTest : public BrowsePageTest {
 protected:
  void SetUp() override {
    BrowsePageTest::SetUp();
    host = std::make_unique<QWidget>();
    auto* column = new QVBoxLayout(host.get());
    column->setContentsMargins(0, 0, 0, 0);
    CustomTitleBar::Inputs inputs;
    inputs.title = QStringLiteral("澜屿视频");
    inputs.onSearch = [this](const QString& text) { searches << text; };
    inputs.onClearHistory = [this] { ++historyClears; };
    inputs.fetchSuggestions = [this](QString text) {
      return main->api->fetchSearchSuggestions(std::move(text));
    };
    inputs.searchHistory = {QStringLiteral("灯塔"), QStringLiteral("零点列车")};
    inputs.hotKeywords = {QStringLiteral("长街灯火"), QStringLiteral("镜湖疑案")};
    bar = new CustomTitleBar(std::move(inputs), nullptr, theme, host.get());
    column->addWidget(bar);
    column->addStretch(1);
    host->resize(1200, 600);
    host->show();
    host->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(host.get()));
    box = bar->searchBox();
    field = box->field();
  }
  void TearDown() override {
    host.reset();
    BrowsePageTest::TearDown();
  }

  void focusField() {
    field->setFocus(Qt::MouseFocusReason);
    QCoreApplication::processEvents();
  }
  void press(int key, bool repeat = false) {
    QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier, QString(), repeat);
    QApplication::sendEvent(field, &event);
  }
  // Each character as a key press with its text, as a keyboard would.
  void typeText(const QString& text) {
    for (const QChar character : text) {
      QTest::sendKeyEvent(QTest::Click, field, Qt::Key_unknown, QString(character),
                          Qt::NoModifier);
    }
  }
  int suggestRequests() const { return static_cast<int>(requestsTo("/api/search/suggest").size()); }
  // Types text into an emptied field and waits for its suggestions.
  void typeAndSettle(const QString& text) {
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Backspace);
    QTest::keyClicks(field, text);
    ASSERT_TRUE(waitFor([&] { return !box->isLoadingSuggestions(); }));
  }
  void answerFiveSuggestions() {
    Json list = Json::array();
    for (int index = 0; index < 5; ++index) {
      list.push_back(Json{{"name", "s" + std::to_string(index)}, {"type_name", "电影"}});
    }
    answer("/api/search/suggest", Json{{"suggestions", list}});
  }

  std::unique_ptr<QWidget> host;
  CustomTitleBar* bar = nullptr;
  TitleSearchBox* box = nullptr;
  QLineEdit* field = nullptr;
  QStringList searches;
  int historyClears = 0;
};

TEST_F(TitleSearchBoxTest, TheBoxIsCentredOverTheBarAndTheDropdownShowsRecentAndHotSearches) {
  EXPECT_EQ(box->width(), 420);
  EXPECT_EQ(box->x(), (1200 - 420) / 2);
  host->resize(600, 600);
  QCoreApplication::processEvents();
  EXPECT_EQ(box->width(), 280);

  focusField();
  ASSERT_TRUE(box->isDropdownOpen());
  SearchDropdown* dropdown = box->dropdown();
  ASSERT_NE(dropdown, nullptr);
  EXPECT_TRUE(dropdown->isVisible());
  EXPECT_EQ(dropdown->width(), 280 - 20);
  click(dropdown->findChild<QAbstractButton*>(QStringLiteral("searchHistoryClear")));
  EXPECT_EQ(historyClears, 1);
  EXPECT_TRUE(field->hasFocus());  // the dropdown takes no focus
  click(dropdown->findChild<QAbstractButton*>(QStringLiteral("searchHotChip1")));
  EXPECT_EQ(searches, QStringList{QStringLiteral("镜湖疑案")});
  EXPECT_EQ(field->text(), QStringLiteral("镜湖疑案"));
  EXPECT_FALSE(box->isDropdownOpen());
  EXPECT_FALSE(field->hasFocus());
}

TEST_F(TitleSearchBoxTest, TheDropdownIsAsHighAsTheChipsItShowsAtEachWidth) {
  focusField();
  ASSERT_TRUE(box->isDropdownOpen());
  for (const int hostWidth : {1200, 600}) {
    SCOPED_TRACE(hostWidth);
    host->resize(hostWidth, 600);
    field->setText(QStringLiteral("x"));
    field->clear();
    QCoreApplication::processEvents();
    SearchDropdown* dropdown = box->dropdown();
    ASSERT_NE(dropdown, nullptr);
    auto* lastChip = dropdown->findChild<QWidget*>(QStringLiteral("searchHotChip1"));
    ASSERT_NE(lastChip, nullptr);
    const int chipBottom = lastChip->mapTo(dropdown, QPoint(0, lastChip->height())).y();
    EXPECT_LE(chipBottom, dropdown->height());
    // No empty band under the last line of chips.
    EXPECT_LE(dropdown->height() - chipBottom, 40);
  }
}

// The hint beside an empty field is as wide as its text at the largest size in
// bold, in every family, between the field's text and the search button; in a
// box too narrow for it and the placeholder, it gives way.
TEST_F(TitleSearchBoxTest, TheEnterHintShowsWholeInEveryFamily) {
  field->clearFocus();
  QCoreApplication::processEvents();
  for (const Typography& typography : testing::largestBoldInEveryFamily()) {
    SCOPED_TRACE(testing::describeTypography(typography));
    ASSERT_TRUE(testing::useTypography(theme, typography));
    QCoreApplication::processEvents();
    const QRectF hint = box->hintRect();
    ASSERT_FALSE(hint.isEmpty());
    const QFont font = theme.theme().font(metrics::search::kHintTextSize, 500);
    EXPECT_GE(hint.width(), QFontMetricsF(font).horizontalAdvance(QStringLiteral("Enter 搜索")));
    EXPECT_LE(field->geometry().right(), hint.left());
    const auto* search = box->findChild<QWidget*>(QStringLiteral("searchButton"));
    ASSERT_NE(search, nullptr);
    EXPECT_LE(hint.right(), search->geometry().left());
    EXPECT_GE(hint.left() - field->geometry().left(),
              QFontMetricsF(field->font()).horizontalAdvance(field->placeholderText()) - 1);
  }
  host->resize(500, 600);
  QCoreApplication::processEvents();
  EXPECT_TRUE(box->hintRect().isEmpty());
  host->resize(1200, 600);
  QCoreApplication::processEvents();
  EXPECT_FALSE(box->hintRect().isEmpty());
  ASSERT_TRUE(testing::useTypography(theme, Typography{}));
}

TEST_F(TitleSearchBoxTest, QuickKeystrokesAskOnceForTheWholeText) {
  focusField();
  typeText(QStringLiteral("零点列"));
  EXPECT_TRUE(box->isLoadingSuggestions());
  ASSERT_TRUE(waitFor([&] { return !box->isLoadingSuggestions(); }));
  QTest::qWait(350);
  const auto requests = requestsTo("/api/search/suggest");
  ASSERT_EQ(requests.size(), 1);
  EXPECT_EQ(requests[0].queryValue(QStringLiteral("q")), QStringLiteral("零点列"));
  ASSERT_EQ(box->suggestions().size(), 1u);
  EXPECT_EQ(box->suggestions()[0]["name"], "零点列车");
  EXPECT_NE(box->dropdown()->findChild<QWidget*>(QStringLiteral("searchSuggestion0")), nullptr);

  // Blanks only: the recent and hot searches again, no request.
  field->selectAll();
  typeText(QStringLiteral("   "));
  EXPECT_TRUE(box->suggestions().empty());
  QTest::qWait(350);
  EXPECT_EQ(suggestRequests(), 1);
  EXPECT_NE(box->dropdown()->findChild<QWidget*>(QStringLiteral("searchHotHeading")), nullptr);
}

TEST_F(TitleSearchBoxTest, ALateReplyAfterASearchOrAClearChangesNothing) {
  router->setDelay("GET", QStringLiteral("/api/search/suggest"), 500ms);
  for (const bool viaClear : {false, true}) {
    focusField();
    const int before = suggestRequests();
    typeText(QStringLiteral("灯"));
    ASSERT_TRUE(waitFor([&] { return suggestRequests() == before + 1; }));  // on its way
    if (viaClear) {
      click(box->findChild<QAbstractButton*>(QStringLiteral("searchClearButton")));
      EXPECT_TRUE(field->text().isEmpty());
      EXPECT_TRUE(field->hasFocus());
    } else {
      QTest::keyClick(field, Qt::Key_Return);
      EXPECT_EQ(searches.back(), QStringLiteral("灯"));
    }
    QTest::qWait(800);
    EXPECT_TRUE(box->suggestions().empty()) << viaClear;
    EXPECT_EQ(box->highlighted(), -1);
    field->clear();
  }
}

TEST_F(TitleSearchBoxTest, ArrowsWrapAndEnterSearchesTheHighlightedOrTypedText) {
  answerFiveSuggestions();
  struct Case {
    const char* name;
    std::vector<int> keys;
    int highlighted;
    QString searched;  // after Enter
  };
  const Case cases[] = {
      {"down from none", {Qt::Key_Down}, 0, QStringLiteral("s0")},
      {"down from the fifth",
       {Qt::Key_Down, Qt::Key_Down, Qt::Key_Down, Qt::Key_Down, Qt::Key_Down, Qt::Key_Down},
       0,
       QStringLiteral("s0")},
      {"up from none", {Qt::Key_Up}, 4, QStringLiteral("s4")},
      {"up from the first", {Qt::Key_Down, Qt::Key_Up}, 4, QStringLiteral("s4")},
      {"down twice", {Qt::Key_Down, Qt::Key_Down}, 1, QStringLiteral("s1")},
      {"no highlight", {}, -1, QStringLiteral("s")},
  };
  for (const Case& test : cases) {
    focusField();
    typeAndSettle(QStringLiteral("s"));
    ASSERT_EQ(box->suggestions().size(), 5u) << test.name;
    for (int key : test.keys) press(key);
    EXPECT_EQ(box->highlighted(), test.highlighted) << test.name;
    press(Qt::Key_Down, true);  // a held key repeats: not counted
    EXPECT_EQ(box->highlighted(), test.highlighted) << test.name;
    QTest::keyClick(field, Qt::Key_Return);
    ASSERT_FALSE(searches.isEmpty()) << test.name;
    EXPECT_EQ(searches.back(), test.searched) << test.name;
    EXPECT_FALSE(box->isDropdownOpen()) << test.name;
  }
  const qsizetype count = searches.size();
  focusField();
  field->clear();
  typeText(QStringLiteral("  "));
  QTest::keyClick(field, Qt::Key_Return);
  EXPECT_EQ(searches.size(), count);  // a blank field searches nothing
}

TEST_F(TitleSearchBoxTest, AServerThatIgnoresTheLimitStillGivesEightSuggestions) {
  Json list = Json::array();
  for (int index = 0; index < 5000; ++index) {
    list.push_back(Json{{"name", "s" + std::to_string(index)}, {"type_name", "电影"}});
  }
  answer("/api/search/suggest", Json{{"suggestions", list}});
  focusField();
  typeAndSettle(QStringLiteral("s"));
  ASSERT_EQ(box->suggestions().size(), 8u);
  EXPECT_EQ(box->suggestions()[7]["name"], "s7");
  SearchDropdown* dropdown = box->dropdown();
  EXPECT_NE(dropdown->findChild<QWidget*>(QStringLiteral("searchSuggestion7")), nullptr);
  EXPECT_EQ(dropdown->findChild<QWidget*>(QStringLiteral("searchSuggestion8")), nullptr);

  // Moving the highlight keeps the rows.
  QWidget* first = dropdown->findChild<QWidget*>(QStringLiteral("searchSuggestion0"));
  for (int step = 0; step < 9; ++step) press(Qt::Key_Down);
  EXPECT_EQ(box->highlighted(), 0);
  EXPECT_EQ(dropdown->findChild<QWidget*>(QStringLiteral("searchSuggestion0")), first);
}

TEST_F(TitleSearchBoxTest, EscapeClosesTheDropdownAndKeepsTheFocusUntilTheNextEdit) {
  answerFiveSuggestions();
  focusField();
  typeAndSettle(QStringLiteral("s"));
  press(Qt::Key_Down);
  ASSERT_EQ(box->highlighted(), 0);
  press(Qt::Key_Escape);
  EXPECT_FALSE(box->isDropdownOpen());
  EXPECT_FALSE(box->dropdown()->isVisible());
  EXPECT_EQ(box->highlighted(), -1);
  EXPECT_TRUE(field->hasFocus());
  press(Qt::Key_Down);  // arrows alone do not open it
  EXPECT_FALSE(box->isDropdownOpen());
  EXPECT_EQ(box->highlighted(), -1);
  typeText(QStringLiteral("x"));
  EXPECT_TRUE(box->isDropdownOpen());
  EXPECT_TRUE(box->dropdown()->isVisible());
}

TEST_F(TitleSearchBoxTest, ANewQueryReplacesTheFieldWithoutAskingForSuggestions) {
  focusField();
  typeText(QStringLiteral("typed"));
  bar->setQuery(QStringLiteral("灯塔"));
  EXPECT_EQ(field->text(), QStringLiteral("灯塔"));
  bar->setQuery(QStringLiteral("灯塔"));
  typeText(QStringLiteral("x"));
  bar->setQuery(QStringLiteral("灯塔"));  // unchanged: what the user typed stays
  EXPECT_EQ(field->text(), QStringLiteral("灯塔x"));
  bar->setQuery(std::nullopt);
  EXPECT_TRUE(field->text().isEmpty());
  ASSERT_TRUE(waitFor([&] { return !box->isLoadingSuggestions(); }));
  // Only the typed texts asked ("typed" and "灯塔x").
  QTest::qWait(350);
  EXPECT_LE(suggestRequests(), 2);

  // A suggestion without a name searches nothing.
  answer("/api/search/suggest", Json{{"suggestions", Json::array({Json{{"type_name", "电影"}}})}});
  typeAndSettle(QStringLiteral("n"));
  const qsizetype count = searches.size();
  click(box->dropdown()->findChild<QAbstractButton*>(QStringLiteral("searchSuggestion0")));
  EXPECT_EQ(searches.size(), count);
}

}  // namespace
}  // namespace vorn
