// The favourites page against the demo account's favourites: the preloaded
// list at the first frame, the load, six columns built lazily, removal with
// its confirmation, a change of account, and a page that goes away with work
// still running.
#include "app/features/library/favorites_screen.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDateTime>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>

#include "app/features/library/favorite_tile.h"
#include "app/features/library/favorites_screen_rules.h"
#include "app/features/library/library_test_support.h"
#include "app/qstring_printer.h"
#include "app/services/preferences/desktop_preferences.h"
#include "app/services/session/auth_service.h"
#include "app/theme/browse_metrics.h"
#include "app/ui/lazy_poster_grid.h"
#include "app/ui/video_card.h"
#include "support/catalogue/catalogue_copies.h"
#include "support/wait_limit.h"

namespace vorn {
namespace {

namespace bm = metrics::browse;
using testing::expectValue;

constexpr const char* kItemPath = "/api/sync/favorites/item";

class FavoritesScreenTest : public testing::LibraryPageTest {
 protected:
  FavoritesScreen* openPage(const Json& initial = Json::array(), QSize size = {1100, 800}) {
    auto* page = new FavoritesScreen([this](const Json& video) { opened.push_back(video); },
                                     initial, services());
    page->resize(size);
    QObject::connect(page, &FavoritesScreen::snackBarRequested,
                     [this](const QString& text) { messages << text; });
    page->show();
    pages.emplace_back(page);
    return page;
  }

  void TearDown() override {
    pages.clear();
    LibraryPageTest::TearDown();
  }

  FavoritesScreen* loadedPage(std::size_t count, const Json& initial = Json::array()) {
    FavoritesScreen* page = openPage(initial);
    EXPECT_TRUE(waitFor([&] { return !page->isLoading() && page->cards().size() == count; }))
        << page->cards().size();
    return page;
  }

  static QStringList idsOf(const FavoritesScreen* page) {
    QStringList ids;
    for (const Json& card : page->cards()) ids << favorites_screen::cardId(card);
    return ids;
  }
  static FavoriteTile* tileOf(FavoritesScreen* page, const QString& id) {
    const QStringList ids = idsOf(page);
    return qobject_cast<FavoriteTile*>(page->posterGrid()->tile(int(ids.indexOf(id))));
  }
  static QString countText(const FavoritesScreen* page) {
    return child<QLabel>(page, QStringLiteral("favoritesCount"))->text();
  }
  void confirmRemoval(FavoritesScreen* page, const QString& id) {
    FavoriteTile* tile = tileOf(page, id);
    ASSERT_NE(tile, nullptr) << id.toStdString();
    tile->removeButton()->click();
    dialogButton(page, QStringLiteral("favoriteRemoveDialog"), "Confirm")->click();
  }
  // The guest's stored favourites.
  void storeGuestFavorites(const Json& entries) {
    const std::string key = owner().key(QStringLiteral("cloud_favorites")).toStdString();
    ASSERT_TRUE(expectValue(w->windows.main.preferences->set(key, Json(entries.dump()))));
  }
  static Json favorite(const QString& id, const char* extra = nullptr, const char* time = nullptr) {
    Json entry = {{"id", id.toStdString()}, {"title", "收藏 " + id.toStdString()},
                  {"favoriteOpAt", "2025-03-01T10:00:00.000Z"}};
    if (extra) entry[extra] = time;
    return entry;
  }

  std::vector<std::unique_ptr<FavoritesScreen>> pages;
  std::vector<Json> opened;
  QStringList messages;
};

const QStringList kDemoShown = {"1002", "1013", "1027", "1038", "1036", "1016", "1024", "1004"};

TEST_F(FavoritesScreenTest, ThePreloadedListCountsAtOnceAndTheLoadShowsTheDemosFavourites) {
  keepHeldRequestsWaiting();
  signInAsDemo();
  const auto sync = hold("GET", QString::fromLatin1(testing::kFavoritesPath));
  const Json initial = {favorite("a"), favorite("b"),
                        favorite("gone", "deleteOpAt", "2025-03-01T10:00:00.000Z")};
  FavoritesScreen* page = openPage(initial);
  EXPECT_EQ(countText(page), QStringLiteral("2 部作品"));
  EXPECT_TRUE(page->isLoading());
  EXPECT_TRUE(child(page, QStringLiteral("favoritesLoading"))->isVisible());
  EXPECT_FALSE(child<QAbstractButton>(page, QStringLiteral("favoritesRefreshButton"))->isEnabled());

  sync->open();
  ASSERT_TRUE(waitFor([&] { return !page->isLoading(); }));
  // The tombstoned 1009 stays away; 1027, removed and added again, shows.
  EXPECT_EQ(idsOf(page), kDemoShown);
  EXPECT_EQ(countText(page), QStringLiteral("8 部作品"));
  EXPECT_EQ(page->posterGrid()->columns(), 6);
  FavoriteTile* first = tileOf(page, QStringLiteral("1002"));
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->videoCard()->title(), QStringLiteral("第七盏灯塔"));
  EXPECT_EQ(first->videoCard()->remarks(), QStringLiteral("正片"));
  EXPECT_TRUE(waitFor([&] { return first->videoCard()->hasPoster(); }));
  EXPECT_TRUE(messages.isEmpty());
}

TEST_F(FavoritesScreenTest, LargePostersAreHeldAtTheCardsPosterBox) {
  signInAsDemo();
  serveLargePosters({"1002", "1013"});
  FavoritesScreen* page = loadedPage(8);
  for (const char* id : {"1002", "1013"}) {
    const VideoCard* card = tileOf(page, QString::fromLatin1(id))->videoCard();
    ASSERT_TRUE(waitFor([&] { return card->hasPoster(); }, testing::kWaitLimitMs)) << id;
    EXPECT_EQ(card->poster().size(), devicePixelsOf(*card, card->posterRect().size())) << id;
  }
}

TEST_F(FavoritesScreenTest, AConfirmedRemovalDropsTheCardAndCancellingSendsNothing) {
  signInAsDemo();
  FavoritesScreen* page = loadedPage(8);
  tileOf(page, QStringLiteral("1013"))->removeButton()->click();
  dialogButton(page, QStringLiteral("favoriteRemoveDialog"), "Cancel")->click();
  QTest::qWait(100);
  EXPECT_EQ(requestsTo(kItemPath), 0);

  confirmRemoval(page, QStringLiteral("1013"));
  ASSERT_TRUE(waitFor([&] { return !messages.isEmpty(); }));
  EXPECT_EQ(messages, QStringList{QStringLiteral("已移除收藏")});
  EXPECT_FALSE(idsOf(page).contains(QStringLiteral("1013")));
  EXPECT_EQ(countText(page), QStringLiteral("7 部作品"));
  EXPECT_EQ(requestsTo(kItemPath), 1);
}

TEST_F(FavoritesScreenTest, ARefusedOrGuestRemovalKeepsTheCardSilently) {
  for (const bool signedIn : {false, true}) {  // the guest first: no tokens left behind
    restart();
    freshDemo();
    messages.clear();
    if (signedIn) {
      signInAsDemo();
      refuse("DELETE", QString::fromLatin1(kItemPath));
    } else {
      storeGuestFavorites(Json::array({favorite("g1"), favorite("g2")}));
    }
    FavoritesScreen* page = loadedPage(signedIn ? 8 : 2);
    const QString id = signedIn ? QStringLiteral("1013") : QStringLiteral("g1");
    confirmRemoval(page, id);
    QTest::qWait(300);
    EXPECT_TRUE(idsOf(page).contains(id)) << signedIn;
    EXPECT_TRUE(messages.isEmpty()) << signedIn;
    EXPECT_EQ(requestsTo(kItemPath), signedIn ? 1 : 0) << signedIn;
    pages.clear();
  }
}

TEST_F(FavoritesScreenTest, ARemovalThatEndsDuringALoadIsNotUndoneByIt) {
  keepHeldRequestsWaiting();
  signInAsDemo();
  FavoritesScreen* page = loadedPage(8);
  const auto removal = hold("DELETE", QString::fromLatin1(kItemPath));
  confirmRemoval(page, QStringLiteral("1036"));
  ASSERT_TRUE(waitFor([&] { return requestsTo(kItemPath) == 1; }));
  child<QAbstractButton>(page, QStringLiteral("favoritesRefreshButton"))->click();
  EXPECT_TRUE(page->isLoading());
  removal->open();
  ASSERT_TRUE(waitFor([&] { return !page->isLoading() && !messages.isEmpty(); }));
  QTest::qWait(100);
  EXPECT_FALSE(idsOf(page).contains(QStringLiteral("1036")));
  EXPECT_EQ(page->cards().size(), 7u);
}

TEST_F(FavoritesScreenTest, TwoThousandFavouritesBuildOnlyTheTilesNearTheViewInSixColumns) {
  Json many = Json::array();
  for (int n = 0; n < 2000; ++n) many.push_back(favorite(QString::number(n)));
  storeGuestFavorites(many);
  FavoritesScreen* page = loadedPage(2000, many);
  EXPECT_LT(page->posterGrid()->builtCount(), 60);
  for (const int width : {1024, 2560}) {
    page->resize(width, 900);
    QTest::qWait(20);
    EXPECT_EQ(page->posterGrid()->columns(), 6) << width;
    FavoriteTile* first = tileOf(page, QStringLiteral("0"));
    FavoriteTile* second = tileOf(page, QStringLiteral("1"));
    FavoriteTile* below = tileOf(page, QStringLiteral("6"));
    ASSERT_TRUE(first && second && below);
    EXPECT_EQ(second->x() - first->geometry().right() - 1, 16) << width;
    EXPECT_EQ(below->y() - first->geometry().bottom() - 1, 20) << width;
    EXPECT_NEAR(double(first->width()) / first->height(), 0.7, 0.01) << width;
  }
}

TEST_F(FavoritesScreenTest, SigningOutWhileShownDropsTheAccountsCards) {
  signInAsDemo();
  FavoritesScreen* page = loadedPage(8);
  tileOf(page, QStringLiteral("1002"))->removeButton()->click();  // a question left open
  expectValue(w->windows.main.auth->logout());
  ASSERT_TRUE(waitFor([&] { return !page->isLoading() && page->cards().empty(); }));
  EXPECT_EQ(countText(page), QStringLiteral("0 部作品"));
  EXPECT_TRUE(child(page, QStringLiteral("favoritesEmpty"))->isVisible());
  auto* dialog = child(page, QStringLiteral("favoriteRemoveDialog"));
  EXPECT_TRUE(dialog == nullptr || !dialog->isVisible());
  EXPECT_EQ(requestsTo(kItemPath), 0);
}

TEST_F(FavoritesScreenTest, ARemovalEndingAfterASignOutLeavesTheGuestsCardsAlone) {
  keepHeldRequestsWaiting();
  // The guest keeps a card with the same id as the demo's one under removal.
  storeGuestFavorites(Json::array({favorite("1013"), favorite("g2")}));
  signInAsDemo();
  FavoritesScreen* page = loadedPage(8);
  const auto removal = hold("DELETE", QString::fromLatin1(kItemPath));
  confirmRemoval(page, QStringLiteral("1013"));
  ASSERT_TRUE(waitFor([&] { return requestsTo(kItemPath) == 1; }));
  expectValue(w->windows.main.auth->logout());
  ASSERT_TRUE(waitFor([&] { return !page->isLoading() && page->cards().size() == 2; }));
  removal->open();
  QTest::qWait(300);
  EXPECT_EQ(idsOf(page), (QStringList{QStringLiteral("1013"), QStringLiteral("g2")}));
  EXPECT_EQ(countText(page), QStringLiteral("2 部作品"));
  EXPECT_TRUE(messages.isEmpty());
}

TEST_F(FavoritesScreenTest, APageGoneWithWorkUnderWayOrADialogOpenSaysAndSendsNothing) {
  keepHeldRequestsWaiting();
  enum class Pending { sync, removal, dialog };
  for (const Pending pending : {Pending::sync, Pending::removal, Pending::dialog}) {
    restart();
    freshDemo();
    signInAsDemo();
    messages.clear();
    const qsizetype removals = requestsTo(kItemPath);
    std::shared_ptr<testing::ReplyGate> gate;
    if (pending == Pending::sync) {
      gate = hold("GET", QString::fromLatin1(testing::kFavoritesPath));
      openPage();
      ASSERT_TRUE(waitFor([&] { return requestsTo(testing::kFavoritesPath) > 0; }));
    } else {
      FavoritesScreen* page = loadedPage(8);
      if (pending == Pending::removal) {
        gate = hold("DELETE", QString::fromLatin1(kItemPath));
        confirmRemoval(page, QStringLiteral("1013"));
        ASSERT_TRUE(waitFor([&] { return requestsTo(kItemPath) == removals + 1; }));
      } else {
        tileOf(page, QStringLiteral("1013"))->removeButton()->click();
      }
    }
    pages.clear();
    if (gate) gate->open();
    QTest::qWait(300);
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_EQ(requestsTo(kItemPath) - removals, pending == Pending::removal ? 1 : 0);
  }
}

TEST_F(FavoritesScreenTest, ATappedCardReachesOnOpenVideoWithItsCardMap) {
  signInAsDemo();
  FavoritesScreen* page = loadedPage(8);
  FavoriteTile* tile = tileOf(page, QStringLiteral("1038"));
  QTest::mouseClick(tile->videoCard(), Qt::LeftButton, {}, QPoint(10, 10));
  ASSERT_EQ(opened.size(), 1u);
  const Json expected = {{"id", "1038"},
                         {"vod_id", "1038"},
                         {"vod_name", "山海小药铺"},
                         {"title", "山海小药铺"},
                         {"vod_pic", (service.baseUrl() + "/posters/1038.png").toStdString()},
                         {"poster", (service.baseUrl() + "/posters/1038.png").toStdString()},
                         {"type_name", "动漫"},
                         {"remarks", "全20集"}};
  EXPECT_EQ(opened.front(), expected);
}

// The demo account's favourites grown to a real service's count: more than
// one page of the service's 500, so the synchronisation reads a second page,
// and a grid of eighty rows. The guest keeps a long list of its own.
//
// Only the favourites grow: the rest of a catalogue of 60 copies (every video
// with its sources and episodes, channels, messages) takes seconds to build
// and tens of seconds on a busy machine, and these pages never read it.
class FavoritesAtScaleTest : public FavoritesScreenTest {
 protected:
  static constexpr int kCopies = 60;                // 540 entries, 60 of them removed ones
  static constexpr std::size_t kDemoCards = 480;
  static constexpr std::size_t kGuestCards = 300;
  // Every load here synchronises the whole list: two pages read, 540 entries
  // merged, stored and sent back, then read again. That takes a sanitized
  // build about 2 s on a machine half busy with other work, and longer when
  // all of its cores are; the 4 s of the small lists' waits are too short.
  static constexpr int kLoadLimitMs = 30000;

  void SetUp() override {
    FavoritesScreenTest::SetUp();
    growDemoFavourites();
    Json guest = Json::array();
    for (std::size_t n = 0; n < kGuestCards; ++n) guest.push_back(favorite(QStringLiteral("g%1").arg(n)));
    storeGuestFavorites(guest);
  }

  // Copy k of each of the demo's favourites, as a catalogue of kCopies copies
  // holds them: the id of the video's copy, its title, and times k x 20 days
  // older. A removed favourite's copies are removed ones too.
  void growDemoFavourites() {
    const QList<Json> samples = catalogue->sync().favourites(demoId());
    ASSERT_EQ(samples.size(), 9);
    Json copies = Json::array();
    for (int copy = 1; copy < kCopies; ++copy) {
      for (const Json& sample : samples) {
        const qint64 id = std::stoll(sample.value("id", std::string()));
        const testing::ContentLibrary::Video* video = catalogue->content().video(id);
        ASSERT_NE(video, nullptr) << id;
        Json made = sample;
        made["id"] = std::to_string(id + copy * testing::catalogue_copies::kIdStep);
        made["title"] = testing::catalogue_copies::copyTitle(
            sample.value("title", std::string()), video->record.value("type_id", qint64(0)), copy);
        for (const char* key : {"dateAdded", "favoriteOpAt", "deleteOpAt", "deletedAt"}) {
          if (!made.contains(key)) continue;
          const QDateTime time = QDateTime::fromString(
              QString::fromStdString(made[key].get<std::string>()), Qt::ISODateWithMs);
          made[key] = time.addDays(-20 * copy).toUTC().toString(Qt::ISODateWithMs).toStdString();
        }
        copies.push_back(std::move(made));
      }
    }
    const auto taken = catalogue->sync().mergeFavourites(demoId(), copies);
    ASSERT_EQ(std::get<int>(taken), int(copies.size()));
  }

  FavoritesScreen* loadedAtScale(std::size_t count) {
    FavoritesScreen* page = openPage();
    EXPECT_TRUE(
        waitFor([&] { return !page->isLoading() && page->cards().size() == count; }, kLoadLimitMs))
        << page->cards().size();
    return page;
  }

  static QScrollArea* gridArea(const FavoritesScreen* page) {
    return child<QScrollArea>(page, QStringLiteral("favoritesGrid"));
  }
  static QScrollBar* scrollBar(const FavoritesScreen* page) {
    return gridArea(page)->verticalScrollBar();
  }

  // What the grid shows wrong, if anything: every tile built shows the card
  // of its index, and every card whose place reaches into the view is built.
  static QString gridProblem(FavoritesScreen* page) {
    const LazyPosterGrid* grid = page->posterGrid();
    const Json& cards = page->cards();
    if (grid->count() != static_cast<int>(cards.size())) {
      return QStringLiteral("the grid holds %1 cards, the page %2").arg(grid->count()).arg(cards.size());
    }
    if (cards.empty()) return QString();
    if (!gridArea(page)->isVisible()) return QStringLiteral("the grid is not shown");
    const int top = scrollBar(page)->value();
    const int bottom = top + gridArea(page)->viewport()->height();
    int built = 0;
    int pitch = 0;
    for (int index = 0; index < grid->count(); ++index) {
      auto* tile = qobject_cast<FavoriteTile*>(grid->tile(index));
      if (tile == nullptr) continue;
      ++built;
      pitch = tile->height() + 20;
      const QString title = QString::fromStdString(cards[static_cast<size_t>(index)].value("vod_name", ""));
      if (tile->videoCard()->title() != title || tile->isHidden()) {
        return QStringLiteral("tile %1 shows %2 instead of %3").arg(index).arg(tile->videoCard()->title(), title);
      }
    }
    if (built == 0) return QStringLiteral("no tile is built");
    const int columns = FavoritesScreen::kColumns;
    const int rows = (grid->count() + columns - 1) / columns;
    for (int row = std::max(0, top / pitch - 1); row < rows && row * pitch < bottom; ++row) {
      if (row * pitch + pitch - 20 <= top) continue;
      for (int index = row * columns; index < std::min(grid->count(), (row + 1) * columns); ++index) {
        if (grid->tile(index) == nullptr) return QStringLiteral("tile %1 in view is not built").arg(index);
      }
    }
    return QString();
  }
  void expectTheGridFollowsTheCards(FavoritesScreen* page) {
    QString problem;
    EXPECT_TRUE(waitFor([&] { return (problem = gridProblem(page)).isEmpty(); })) << problem.toStdString();
  }

  // Down to the last row.
  void scrollToTheEnd(FavoritesScreen* page) {
    QScrollBar* bar = scrollBar(page);
    ASSERT_TRUE(waitFor([&] { return bar->maximum() > 0; }));
    bar->setValue(bar->maximum());
    expectTheGridFollowsTheCards(page);
    ASSERT_GT(bar->value(), 0);
  }

  // Two notches of the wheel upwards over the grid at its top.
  static void pullDown(FavoritesScreen* page) {
    QWidget* viewport = gridArea(page)->viewport();
    const QPointF at(viewport->width() / 2.0, 40);
    for (int notch = 0; notch < 2; ++notch) {
      QWheelEvent wheel(at, viewport->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton,
                        Qt::NoModifier, Qt::NoScrollPhase, false);
      QApplication::sendEvent(viewport, &wheel);
    }
  }

  qint64 demoId() { return catalogue->accounts().accountByName(QStringLiteral("demo"))->id; }
  QString serviceNow() { return catalogue->clock().now().toString(Qt::ISODateWithMs); }
};

TEST_F(FavoritesAtScaleTest, EveryWayTheListChangesAfterScrollingFarDownShowsTheNewList) {
  signInAsDemo();
  FavoritesScreen* page = loadedAtScale(kDemoCards);
  ASSERT_EQ(page->cards().size(), kDemoCards);
  // The service's second page was read: its cards end the list.
  QStringList pagesRead;
  for (const RecordedRequest& request : requests(testing::kFavoritesPath)) {
    if (request.method == "GET") pagesRead << request.query.queryItemValue(QStringLiteral("page"));
  }
  ASSERT_EQ(pagesRead, (QStringList{QStringLiteral("1"), QStringLiteral("2")}));
  const QString lastId = idsOf(page).last();
  const QString newId = QStringLiteral("7700001");
  struct Change {
    const char* what;
    std::function<void()> make;
    std::size_t cards;
    bool fromTheTop;  // a load shows its list from the top; a removal leaves the view where it was
  };
  const Change changes[] = {
      {"header refresh",
       [&] { child<QAbstractButton>(page, QStringLiteral("favoritesRefreshButton"))->click(); },
       kDemoCards, true},
      {"pull at the top, scrolled back up",
       [&] {
         scrollBar(page)->setValue(0);
         pullDown(page);
         EXPECT_TRUE(page->isLoading());
       },
       kDemoCards, true},
      {"removal of a card in view",
       [&] {
         confirmRemoval(page, lastId);
         ASSERT_TRUE(waitFor([&] { return !messages.isEmpty(); }, kLoadLimitMs));
         EXPECT_FALSE(idsOf(page).contains(lastId));
       },
       kDemoCards - 1, false},
      {"another device's changes, then a refresh",
       [&] {
         const Json added = {{"id", newId.toStdString()}, {"title", "新的收藏"},
                             {"favoriteOpAt", serviceNow().toStdString()},
                             {"dateAdded", serviceNow().toStdString()}};
         ASSERT_TRUE(std::holds_alternative<int>(catalogue->sync().mergeFavourites(demoId(), Json::array({added}))));
         const QString gone = idsOf(page)[200];
         ASSERT_FALSE(catalogue->sync().removeFavourite(
             demoId(), {{"id", gone.toStdString()}, {"deleteOpAt", serviceNow().toStdString()}}));
         child<QAbstractButton>(page, QStringLiteral("favoritesRefreshButton"))->click();
         ASSERT_TRUE(waitFor([&] { return !page->isLoading(); }, kLoadLimitMs));
         EXPECT_TRUE(idsOf(page).contains(newId));
         EXPECT_FALSE(idsOf(page).contains(gone));
       },
       kDemoCards - 1, true},
      {"sign-out", [&] { expectValue(w->windows.main.auth->logout()); }, kGuestCards, true},
      {"sign-in", [&] { signInAsDemo(); }, kDemoCards - 1, true},
  };
  for (const Change& change : changes) {
    SCOPED_TRACE(change.what);
    scrollToTheEnd(page);
    const int before = scrollBar(page)->value();
    change.make();
    ASSERT_TRUE(waitFor([&] { return !page->isLoading() && page->cards().size() == change.cards; },
                        kLoadLimitMs))
        << page->cards().size();
    EXPECT_EQ(countText(page), QStringLiteral("%1 部作品").arg(change.cards));
    expectTheGridFollowsTheCards(page);
    if (change.fromTheTop) {
      EXPECT_EQ(scrollBar(page)->value(), 0);
      EXPECT_NE(page->posterGrid()->tile(0), nullptr);
    } else {
      EXPECT_EQ(scrollBar(page)->value(), std::min(before, scrollBar(page)->maximum()));
    }
  }
}

// Removed with the mouse, as a person does: the pressed × holds the keyboard
// focus through the confirmation, and the list is rebuilt under it. The view
// stays where it was, at the top as much as further down.
TEST_F(FavoritesAtScaleTest, ACardRemovedWithTheMouseLeavesTheViewWhereItWas) {
  signInAsDemo();
  FavoritesScreen* page = loadedAtScale(kDemoCards);
  ASSERT_EQ(page->cards().size(), kDemoCards);
  page->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(page));
  QScrollBar* bar = scrollBar(page);
  ASSERT_TRUE(waitFor([&] { return bar->maximum() > 0; }));
  const int pitch = page->posterGrid()->tile(0)->height() + bm::kFavoritesRowGap;
  struct Case {
    const char* where;
    int row;  // the first row in view, whose first card goes
  };
  for (const Case c : {Case{"at the top", 0}, Case{"one row down", 1}, Case{"further down", 12}}) {
    SCOPED_TRACE(c.where);
    bar->setValue(c.row * pitch);
    expectTheGridFollowsTheCards(page);
    const int before = bar->value();
    const std::size_t count = page->cards().size();
    const QString id = idsOf(page)[c.row * FavoritesScreen::kColumns];
    FavoriteTile* tile = tileOf(page, id);
    ASSERT_NE(tile, nullptr);
    QTest::mouseClick(tile->removeButton(), Qt::LeftButton);
    QAbstractButton* confirm = dialogButton(page, QStringLiteral("favoriteRemoveDialog"), "Confirm");
    ASSERT_NE(confirm, nullptr);
    QTest::mouseClick(confirm, Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return page->cards().size() == count - 1; }, kLoadLimitMs));
    EXPECT_FALSE(idsOf(page).contains(id));
    expectTheGridFollowsTheCards(page);
    EXPECT_EQ(bar->value(), before);
    // Nor did the keys wander off to another card.
    QWidget* focused = QApplication::focusWidget();
    EXPECT_FALSE(focused != nullptr && page->isAncestorOf(focused)) << focused->objectName().toStdString();
  }
}

}  // namespace
}  // namespace vorn
