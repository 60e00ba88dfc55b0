// The watch history page against the demo account's synchronised history:
// the local list first, the synced one after, changes made elsewhere in the
// window, deletion and clearing with their confirmations, a change of
// account, and a page that goes away with work still running.
#include "app/features/library/history_screen.h"

#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QPointer>

#include "app/qstring_printer.h"
#include "app/features/library/history_entry_card.h"
#include "app/features/library/library_page_parts.h"
#include "app/features/library/library_test_support.h"
#include "app/ui/paint_recorder.h"
#include "app/services/session/auth_service.h"

namespace vorn {
namespace {

using testing::expectValue;
using testing::historyEntry;
using testing::valueOf;

constexpr const char* kClearPath = "/api/sync/watch_history/clear";

class HistoryScreenTest : public testing::LibraryPageTest {
 protected:
  // A shown page whose messages and opened videos are recorded.
  HistoryScreen* openPage() {
    auto* page = new HistoryScreen([this](const Json& video) { opened.push_back(video); },
                                   services());
    page->resize(1100, 800);
    QObject::connect(page, &HistoryScreen::snackBarRequested,
                     [this](const QString& text) { messages << text; });
    page->show();
    pages.emplace_back(page);
    return page;
  }

  void TearDown() override {
    pages.clear();
    LibraryPageTest::TearDown();
  }

  // The page after its load ended with `count` entries.
  HistoryScreen* loadedPage(std::size_t count) {
    HistoryScreen* page = openPage();
    EXPECT_TRUE(waitFor([&] { return !page->isLoading() && page->history().size() == count; }))
        << page->history().size();
    return page;
  }

  static HistoryEntryCard* cardOf(HistoryScreen* page, const QString& videoId) {
    for (HistoryEntryCard* card : page->entryCards()) {
      if (card->videoId() == videoId) return card;
    }
    return nullptr;
  }
  static QString textOf(const QWidget* card, const char* name) {
    auto* label = child<QLabel>(card, QString::fromLatin1(name));
    return label ? label->text() : QStringLiteral("<none>");
  }
  static bool dialogOpen(const QWidget* host, const QString& name) {
    auto* dialog = child(host, name);
    return dialog != nullptr && dialog->isVisible();
  }

  std::vector<std::unique_ptr<HistoryScreen>> pages;
  std::vector<Json> opened;
  QStringList messages;
};

TEST_F(HistoryScreenTest, TheDemosLocalListShowsFirstThenTheSyncedHistoryWithItsLabels) {
  keepHeldRequestsWaiting();
  const AuthSession demo = signInAsDemo();
  expectValue(mainMemory().addToHistory(historyEntry(QStringLiteral("local-1")), demo));
  const auto sync = hold("GET", QString::fromLatin1(testing::kPagePath));

  HistoryScreen* page = openPage();
  ASSERT_TRUE(waitFor([&] { return !page->isLoading() && page->history().size() == 1; }));
  EXPECT_EQ(page->entryCards().front()->view().title, QStringLiteral("影片 local-1"));
  EXPECT_FALSE(child(page, QStringLiteral("historyClearButton"))->isHidden());

  sync->open();
  // The service's history replaces the local entry, which was never uploaded.
  ASSERT_TRUE(waitFor([&] { return page->history().size() == 12; }));
  EXPECT_EQ(child<QLabel>(page, QStringLiteral("historyCount"))->text(), QStringLiteral("12 条记录"));
  EXPECT_EQ(cardOf(page, QStringLiteral("local-1")), nullptr);
  HistoryEntryCard* first = page->entryCards().front();
  EXPECT_EQ(first->videoId(), QStringLiteral("1013"));
  EXPECT_EQ(textOf(first, "historyEntryTitle"), QStringLiteral("长街灯火"));
  EXPECT_EQ(textOf(first, "historyEntryEpisode"), QStringLiteral("第4集"));
  EXPECT_EQ(textOf(first, "historyEntryProgress"), QStringLiteral("22:00 / 45:00 · 49%"));
  EXPECT_NEAR(child<HistoryProgressBar>(first, QStringLiteral("historyEntryProgressBar"))->fraction(),
              1320.0 / 2700.0, 1e-9);
  EXPECT_TRUE(textOf(first, "historyEntryWatched").startsWith(QStringLiteral("今天 ")));
  EXPECT_TRUE(waitFor([&] { return first->hasPosterImage(); }));
  EXPECT_TRUE(testing::repaintsWithoutScaling(*child(first, QStringLiteral("historyEntryPoster"))));
  EXPECT_TRUE(textOf(cardOf(page, QStringLiteral("1035")), "historyEntryWatched")
                  .startsWith(QStringLiteral("昨天 ")));
  EXPECT_EQ(textOf(cardOf(page, QStringLiteral("1037")), "historyEntryWatched"),
            QStringLiteral("4天前"));
  // A position without a duration: no bar; a film without an episode: no chip.
  HistoryEntryCard* noDuration = cardOf(page, QStringLiteral("1037"));
  EXPECT_EQ(textOf(noDuration, "historyEntryProgress"), QStringLiteral("观看至 5:00"));
  EXPECT_EQ(child(noDuration, QStringLiteral("historyEntryProgressBar")), nullptr);
  EXPECT_EQ(child(cardOf(page, QStringLiteral("1007")), QStringLiteral("historyEntryEpisode")),
            nullptr);
  EXPECT_TRUE(messages.isEmpty());
}

TEST_F(HistoryScreenTest, LargePostersAreHeldAtTheFramesSizeOnly) {
  signInAsDemo();
  const QStringList large = {"1013", "1035", "1037"};
  serveLargePosters(large);
  HistoryScreen* page = loadedPage(12);
  const auto posters = [&] {
    int shown = 0;
    for (HistoryEntryCard* card : page->entryCards()) shown += card->hasPosterImage() ? 1 : 0;
    return shown;
  };
  ASSERT_TRUE(waitFor([&] { return posters() == 12; }, 30000)) << posters();
  qint64 held = 0;
  for (const QString& id : large) {
    HistoryEntryCard* card = cardOf(page, id);
    const QWidget* frame = child(card, QStringLiteral("historyEntryPoster"));
    EXPECT_EQ(card->posterImage().size(), devicePixelsOf(*frame, frame->size())) << id.toStdString();
  }
  for (HistoryEntryCard* card : page->entryCards()) held += card->posterImage().sizeInBytes();
  EXPECT_EQ(images.pictureBytes(), held);
}

TEST_F(HistoryScreenTest, AFailedSyncOrAGuestShowsTheLocalListSilently) {
  struct Case {
    const char* name;
    bool signedIn;
  };
  // The guest first: the signed-in case leaves its tokens in the store.
  for (const Case& test : {Case{"guest", false}, Case{"sync fails", true}}) {
    restart();
    const AuthSession owner = test.signedIn ? signInAsDemo() : this->owner();
    if (test.signedIn) {
      router->setOverride("GET", QString::fromLatin1(testing::kPagePath),
                          testing::api_reply::failure(500, 500, QStringLiteral("服务器内部错误")));
    }
    expectValue(mainMemory().addToHistory(historyEntry(QStringLiteral("mine")), owner));
    const qsizetype before = requestsTo(testing::kPagePath);
    HistoryScreen* page = loadedPage(1);
    QTest::qWait(100);
    EXPECT_EQ(page->history().size(), 1u) << test.name;
    EXPECT_EQ(page->entryCards().front()->videoId(), QStringLiteral("mine")) << test.name;
    EXPECT_TRUE(messages.isEmpty()) << test.name;
    if (!test.signedIn) {
      EXPECT_EQ(requestsTo(testing::kPagePath), before) << test.name;
    }
    router->clearOverrides();
    pages.clear();
  }
}

TEST_F(HistoryScreenTest, AnEntryRelayedFromThePlayerWindowShowsWithoutAReload) {
  const AuthSession demo = signInAsDemo();
  HistoryScreen* page = loadedPage(12);
  const qsizetype syncs = requestsTo(testing::kPagePath);
  HistoryEntryFields fields = historyEntry(QStringLiteral("from-player"));
  fields.title = QStringLiteral("播放窗口的影片");
  expectValue(playerMemory().addToHistory(fields, demo));
  ASSERT_TRUE(waitFor([&] { return cardOf(page, QStringLiteral("from-player")) != nullptr; }));
  EXPECT_EQ(page->history().size(), 13u);
  EXPECT_FALSE(page->isLoading());
  EXPECT_EQ(requestsTo(testing::kPagePath), syncs);
}

// 雾港来信 at 49:40 of a 15 s stream, from the service's history or saved by
// the player window: its card reads as watched to the end, never beyond.
TEST_F(HistoryScreenTest, AnEntryPastItsMediasEndShowsAtMostAHundredPercent) {
  struct Case {
    const char* label;
    bool fromService;
  };
  const Case cases[] = {{"the service's history", true}, {"a save of the player window", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const AuthSession demo = signInAsDemo();
    expectValue(mainMemory().clearHistory(demo));
    if (c.fromService) {
      // Later than the demo's own item of the video, which it replaces.
      Json item = CloudSyncTest::serverItem(QStringLiteral("1001"));
      item["lastWatchTime"] =
          QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs).toStdString();
      item["progress"] = 2980;
      item["duration"] = 15;
      ASSERT_FALSE(catalogue->sync().putHistory(userIds.at(QStringLiteral("demo")), item));
    } else {
      // Kept within the duration when it is stored.
      expectValue(playerMemory().addToHistory(
          historyEntry(QStringLiteral("1001"), 0, 0, 2'980'000, 15'000), demo));
      Json stored;
      for (const Json& entry : valueOf(mainMemory().getHistory(demo))) {
        if (entry.value("videoId", "") == "1001") stored = entry;
      }
      EXPECT_EQ(stored.value("positionMs", Json()), Json(15'000));
    }
    HistoryScreen* page = openPage();
    ASSERT_TRUE(waitFor([&] { return !page->isLoading() && cardOf(page, QStringLiteral("1001")); }));
    HistoryEntryCard* card = cardOf(page, QStringLiteral("1001"));
    EXPECT_EQ(textOf(card, "historyEntryProgress"), QStringLiteral("0:15 / 0:15 · 100%"));
    EXPECT_DOUBLE_EQ(
        child<HistoryProgressBar>(card, QStringLiteral("historyEntryProgressBar"))->fraction(), 1.0);
    pages.clear();
  }
}

// A full history (100 entries) and changes relayed from the player window: a
// saved position rebuilds its own card only, a new entry adds one card and
// the oldest entry it pushes out takes its card away; every other card stays
// the same widget, in list order.
TEST_F(HistoryScreenTest, AHistoryChangeTouchesOnlyTheCardsOfTheEntriesItChanged) {
  const AuthSession guest = owner();
  for (int index = 0; index < 100; ++index) {
    expectValue(mainMemory().addToHistory(historyEntry(QStringLiteral("v%1").arg(index)), guest));
  }
  HistoryScreen* page = loadedPage(100);
  const std::vector<HistoryEntryCard*> before = page->entryCards();
  ASSERT_EQ(before.size(), 100u);
  const auto keptCards = [&](const QString& changedId) {
    std::vector<HistoryEntryCard*> kept;
    for (HistoryEntryCard* card : before) {
      if (card->videoId() != changedId) kept.push_back(card);
    }
    return kept;
  };
  const auto cardsExcept = [&](const QString& videoId) {
    std::vector<HistoryEntryCard*> others;
    for (HistoryEntryCard* card : page->entryCards()) {
      if (card->videoId() != videoId) others.push_back(card);
    }
    return others;
  };

  // A position saved while v40 plays: it moves to the head with its progress.
  HistoryEntryCard* old40 = cardOf(page, QStringLiteral("v40"));
  expectValue(playerMemory().addToHistory(historyEntry(QStringLiteral("v40"), 0, 0, 65'000, 130'000),
                                          guest));
  ASSERT_TRUE(waitFor([&] { return page->entryCards().front()->videoId() == QStringLiteral("v40"); }));
  HistoryEntryCard* new40 = page->entryCards().front();
  EXPECT_NE(new40, old40);
  EXPECT_EQ(textOf(new40, "historyEntryProgress"), QStringLiteral("1:05 / 2:10 · 50%"));
  EXPECT_EQ(page->entryCards().size(), 100u);
  EXPECT_EQ(cardsExcept(QStringLiteral("v40")), keptCards(QStringLiteral("v40")));

  // A new entry: one card more at the head, the oldest (v0) gone with its card.
  const std::vector<HistoryEntryCard*> afterSave = page->entryCards();
  QPointer<HistoryEntryCard> oldest = cardOf(page, QStringLiteral("v0"));
  ASSERT_FALSE(oldest.isNull());
  expectValue(playerMemory().addToHistory(historyEntry(QStringLiteral("fresh")), guest));
  ASSERT_TRUE(waitFor([&] { return page->entryCards().front()->videoId() == QStringLiteral("fresh"); }));
  EXPECT_EQ(page->entryCards().size(), 100u);
  EXPECT_EQ(cardOf(page, QStringLiteral("v0")), nullptr);
  const std::vector<HistoryEntryCard*> expected(afterSave.begin(), afterSave.end() - 1);
  EXPECT_EQ(std::vector<HistoryEntryCard*>(page->entryCards().begin() + 1, page->entryCards().end()),
            expected);
  ASSERT_TRUE(waitFor([&] { return oldest.isNull(); }));
  // The column shows the cards in list order.
  auto* column = page->findChild<QWidget*>(QStringLiteral("historyEntries"))->layout();
  for (int row = 0; row < 100; ++row) {
    EXPECT_EQ(column->itemAt(row)->widget(), page->entryCards()[static_cast<std::size_t>(row)]);
  }
}

// New tokens of the same sign-in (the refresh a progress upload may run
// into) are no change of account: the list, its cards and the service stay.
TEST_F(HistoryScreenTest, ATokenRefreshKeepsTheListAndItsCards) {
  // With the user id stored, as a sign-in stores it, the account is that id
  // whatever the tokens.
  signInAsDemo();
  testing::storePreference(*w->windows.main.preferences, "auth_user_id",
                           Json(QString::number(userIds[QStringLiteral("demo")]).toStdString()));
  expectValue(w->windows.main.auth->reloadFromStorage(true));
  HistoryScreen* page = loadedPage(12);
  const std::vector<HistoryEntryCard*> cards = page->entryCards();
  const qsizetype syncs = requestsTo(testing::kPagePath);

  const testing::TokenPair renewed =
      catalogue->accounts().issueTokens(userIds[QStringLiteral("demo")]);
  const int version = w->windows.main.auth->authStateVersion();
  expectValue(w->windows.main.auth->saveTokens(renewed.accessToken, renewed.refreshToken));
  ASSERT_GT(w->windows.main.auth->authStateVersion(), version);
  EXPECT_FALSE(page->isLoading());
  EXPECT_EQ(page->entryCards(), cards);
  QTest::qWait(50);
  EXPECT_EQ(requestsTo(testing::kPagePath), syncs);

  // Signing out is a change of account.
  ASSERT_TRUE(
      valueOf(w->windows.main.auth->clearSessionIfCurrent(w->windows.main.auth->currentSession())));
  EXPECT_TRUE(waitFor([&] { return page->entryCards().empty(); }));
}

// A card kept across changes of the list shows its watched time as of the
// latest change, not as of when it was built.
TEST_F(HistoryScreenTest, AKeptCardsWatchedTimeFollowsTheClock) {
  const AuthSession guest = owner();
  expectValue(mainMemory().addToHistory(historyEntry(QStringLiteral("kept")), guest));
  const Json stored = expectValue(mainMemory().getHistory(guest));
  ASSERT_EQ(stored.size(), 1u);
  const QDateTime watched =
      QDateTime::fromMSecsSinceEpoch(stored[0]["watchedAt"].get<qint64>()).toLocalTime();
  QDateTime now = watched.addSecs(60);
  LibraryServices clocked = services();
  clocked.now = [&now] { return now; };
  pages.emplace_back(new HistoryScreen([](const Json&) {}, clocked));
  HistoryScreen* page = pages.back().get();
  page->show();
  ASSERT_TRUE(waitFor([&] { return !page->isLoading() && cardOf(page, QStringLiteral("kept")); }));
  HistoryEntryCard* kept = cardOf(page, QStringLiteral("kept"));
  const QString clock = watched.toString(QStringLiteral("HH:mm"));
  EXPECT_EQ(textOf(kept, "historyEntryWatched"), QStringLiteral("今天 ") + clock);

  const struct {
    qint64 laterDays;
    QString label;
  } steps[] = {
      {1, QStringLiteral("昨天 ") + clock},
      {3, QStringLiteral("3天前")},
      {7, QStringLiteral("%1-%2").arg(watched.date().month()).arg(watched.date().day())},
  };
  int changes = 0;
  for (const auto& step : steps) {
    SCOPED_TRACE(step.laterDays);
    now = watched.addSecs(60).addDays(step.laterDays);
    // Another entry changes the list; the kept card stays the same widget.
    const QString other = QStringLiteral("other-%1").arg(++changes);
    expectValue(playerMemory().addToHistory(historyEntry(other), guest));
    ASSERT_TRUE(waitFor([&] { return cardOf(page, other) != nullptr; }));
    EXPECT_EQ(cardOf(page, QStringLiteral("kept")), kept);
    EXPECT_EQ(textOf(kept, "historyEntryWatched"), step.label);
  }
}

TEST_F(HistoryScreenTest, CancellingOrDismissingEitherDialogSendsNothing) {
  signInAsDemo();
  HistoryScreen* page = loadedPage(12);
  const QString deleteDialog = QStringLiteral("historyDeleteDialog");
  const QString clearDialog = QStringLiteral("historyClearDialog");

  click(child(cardOf(page, QStringLiteral("1013")), QStringLiteral("historyEntryDelete")));
  ASSERT_TRUE(dialogOpen(page, deleteDialog));
  EXPECT_EQ(child<QLabel>(page, deleteDialog + QStringLiteral("Text"))->text(),
            QStringLiteral("确定删除“长街灯火”的观看记录吗？"));
  dialogButton(page, deleteDialog, "Cancel")->click();
  QTest::qWait(50);
  click(child(cardOf(page, QStringLiteral("1013")), QStringLiteral("historyEntryDelete")));
  ASSERT_TRUE(dialogOpen(page, deleteDialog));
  QTest::keyClick(child(page, deleteDialog), Qt::Key_Escape);
  QTest::qWait(50);
  child<QAbstractButton>(page, QStringLiteral("historyClearButton"))->click();
  ASSERT_TRUE(dialogOpen(page, clearDialog));
  dialogButton(page, clearDialog, "Cancel")->click();
  QTest::qWait(200);

  EXPECT_EQ(requestsTo(testing::kItemPath), 0);
  EXPECT_EQ(requestsTo(kClearPath), 0);
  EXPECT_EQ(page->history().size(), 12u);
  EXPECT_TRUE(messages.isEmpty());
}

TEST_F(HistoryScreenTest, AHeldDeletionShowsItsRingIgnoresASecondTapAndOutlivesAReload) {
  keepHeldRequestsWaiting();
  signInAsDemo();
  HistoryScreen* page = loadedPage(12);
  // The service keeps the entry until it answers, so a reload still lists it.
  router->setOverride("DELETE", QString::fromLatin1(testing::kItemPath),
                      testing::api_reply::ok());
  const auto gate = hold("DELETE", QString::fromLatin1(testing::kItemPath));
  const QString dialog = QStringLiteral("historyDeleteDialog");
  click(child(cardOf(page, QStringLiteral("1013")), QStringLiteral("historyEntryDelete")));
  dialogButton(page, dialog, "Confirm")->click();
  ASSERT_TRUE(waitFor([&] { return page->deletingIds().contains(QStringLiteral("1013")); }));
  HistoryEntryCard* card = cardOf(page, QStringLiteral("1013"));
  EXPECT_FALSE(child(card, QStringLiteral("historyEntryDeleting"))->isHidden());
  EXPECT_TRUE(child(card, QStringLiteral("historyEntryDelete"))->isHidden());
  page->_deleteHistoryItem(card->entry());  // a second tap
  QTest::qWait(20);
  EXPECT_FALSE(dialogOpen(page, dialog));

  // A reload (its synchronisation waits behind the deletion): the entry under
  // deletion keeps its ring.
  child<QAbstractButton>(page, QStringLiteral("historyRefreshButton"))->click();
  ASSERT_TRUE(waitFor([&] { return !page->isLoading(); }));
  card = cardOf(page, QStringLiteral("1013"));
  ASSERT_NE(card, nullptr);
  EXPECT_FALSE(child(card, QStringLiteral("historyEntryDeleting"))->isHidden());
  EXPECT_TRUE(child(card, QStringLiteral("historyEntryDelete"))->isHidden());

  gate->open();
  ASSERT_TRUE(waitFor([&] { return messages.size() == 1; }));
  EXPECT_EQ(messages.front(), QStringLiteral("已删除观看记录"));
  EXPECT_EQ(cardOf(page, QStringLiteral("1013")), nullptr);
  EXPECT_TRUE(page->deletingIds().isEmpty());
  EXPECT_EQ(requestsTo(testing::kItemPath), 1);
}

TEST_F(HistoryScreenTest, DeletingAndClearingSayWhatHappenedAndARefusalChangesNothing) {
  struct Case {
    const char* name;
    bool clear;
    bool refused;
    std::size_t left;
    const char* message;
  };
  const Case cases[] = {
      {"delete", false, false, 11, "已删除观看记录"},
      {"refused delete", false, true, 12, "删除失败，请稍后重试"},
      {"clear", true, false, 0, "已清空观看历史"},
      {"refused clear", true, true, 12, "清空失败，请稍后重试"},
  };
  for (const Case& test : cases) {
    restart();
    freshDemo();
    signInAsDemo();
    const QString path = QString::fromLatin1(test.clear ? kClearPath : testing::kItemPath);
    if (test.refused) refuse("DELETE", path);
    messages.clear();
    HistoryScreen* page = loadedPage(12);
    const QString dialog = test.clear ? QStringLiteral("historyClearDialog")
                                      : QStringLiteral("historyDeleteDialog");
    if (test.clear) {
      child<QAbstractButton>(page, QStringLiteral("historyClearButton"))->click();
    } else {
      click(child(cardOf(page, QStringLiteral("1001")), QStringLiteral("historyEntryDelete")));
    }
    dialogButton(page, dialog, "Confirm")->click();
    ASSERT_TRUE(waitFor([&] { return !messages.isEmpty(); })) << test.name;
    EXPECT_EQ(messages, QStringList{QString::fromUtf8(test.message)}) << test.name;
    EXPECT_EQ(page->history().size(), test.left) << test.name;
    EXPECT_EQ(valueOf(mainMemory().getHistory()).size(), test.left) << test.name;
    if (test.left == 0) {
      EXPECT_TRUE(child(page, QStringLiteral("historyEmpty"))->isVisible()) << test.name;
      EXPECT_TRUE(child(page, QStringLiteral("historyClearButton"))->isHidden()) << test.name;
    }
    pages.clear();
  }
}

TEST_F(HistoryScreenTest, SigningOutWhileShownDropsTheAccountsEntriesAndSendsNothingForThem) {
  signInAsDemo();
  HistoryScreen* page = loadedPage(12);
  // A question asked for the demo's entry, still open at the sign-out.
  click(child(cardOf(page, QStringLiteral("1013")), QStringLiteral("historyEntryDelete")));
  QAbstractButton* confirm = dialogButton(page, QStringLiteral("historyDeleteDialog"), "Confirm");
  ASSERT_NE(confirm, nullptr);
  expectValue(w->windows.main.auth->logout());
  ASSERT_TRUE(waitFor([&] { return !page->isLoading() && page->history().empty(); }));
  EXPECT_TRUE(child(page, QStringLiteral("historyEmpty"))->isVisible());
  EXPECT_FALSE(dialogOpen(page, QStringLiteral("historyDeleteDialog")));
  QTest::qWait(100);
  EXPECT_EQ(requestsTo(testing::kItemPath), 0);
  EXPECT_TRUE(messages.isEmpty());
}

TEST_F(HistoryScreenTest, ADeletionOrClearingEndingAfterASignOutSaysNothing) {
  keepHeldRequestsWaiting();
  for (const bool clear : {false, true}) {
    restart();
    freshDemo();
    signInAsDemo();
    messages.clear();
    HistoryScreen* page = loadedPage(12);
    const QString path = QString::fromLatin1(clear ? kClearPath : testing::kItemPath);
    const auto gate = hold("DELETE", path);
    if (clear) {
      child<QAbstractButton>(page, QStringLiteral("historyClearButton"))->click();
      dialogButton(page, QStringLiteral("historyClearDialog"), "Confirm")->click();
    } else {
      click(child(cardOf(page, QStringLiteral("1013")), QStringLiteral("historyEntryDelete")));
      dialogButton(page, QStringLiteral("historyDeleteDialog"), "Confirm")->click();
    }
    ASSERT_TRUE(waitFor([&] { return requestsTo(path.toLatin1().constData()) == 1; })) << clear;
    expectValue(w->windows.main.auth->logout());
    ASSERT_TRUE(waitFor([&] { return !page->isLoading() && page->history().empty(); })) << clear;
    gate->open();
    QTest::qWait(300);
    EXPECT_TRUE(messages.isEmpty()) << clear;
    EXPECT_TRUE(page->deletingIds().isEmpty()) << clear;
    EXPECT_TRUE(child(page, QStringLiteral("historyEmpty"))->isVisible()) << clear;
    pages.clear();
  }
}

TEST_F(HistoryScreenTest, APageGoneWithWorkUnderWayOrADialogOpenSaysAndSendsNothing) {
  keepHeldRequestsWaiting();
  enum class Pending { sync, deletion, dialog };
  for (const Pending pending : {Pending::sync, Pending::deletion, Pending::dialog}) {
    restart();
    freshDemo();
    signInAsDemo();
    messages.clear();
    const qsizetype deletions = requestsTo(testing::kItemPath);
    std::shared_ptr<testing::ReplyGate> gate;
    HistoryScreen* page = nullptr;
    if (pending == Pending::sync) {
      gate = hold("GET", QString::fromLatin1(testing::kPagePath));
      page = openPage();
      ASSERT_TRUE(waitFor([&] { return requestsTo(testing::kPagePath) > 0; }));
    } else {
      page = loadedPage(12);
      if (pending == Pending::deletion) gate = hold("DELETE", QString::fromLatin1(testing::kItemPath));
      click(child(cardOf(page, QStringLiteral("1013")), QStringLiteral("historyEntryDelete")));
      if (pending == Pending::deletion) {
        dialogButton(page, QStringLiteral("historyDeleteDialog"), "Confirm")->click();
        ASSERT_TRUE(waitFor([&] { return requestsTo(testing::kItemPath) == deletions + 1; }));
      }
    }
    pages.clear();  // the page goes
    if (gate) gate->open();
    QTest::qWait(300);
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_EQ(requestsTo(testing::kItemPath) - deletions, pending == Pending::deletion ? 1 : 0);
  }
}

TEST_F(HistoryScreenTest, ATappedEntryReachesOnOpenVideoWithItsShownTitleAndPoster) {
  const AuthSession demo = signInAsDemo();
  HistoryScreen* page = loadedPage(12);
  HistoryEntryCard* card = cardOf(page, QStringLiteral("1035"));
  QTest::mouseClick(card, Qt::LeftButton, {}, QPoint(card->width() / 2, 8));
  ASSERT_EQ(opened.size(), 1u);
  Json expected = card->entry();
  expected["title"] = "纸鹤旅团";
  expected["poster"] = (service.baseUrl() + QStringLiteral("/posters/1035.png")).toStdString();
  EXPECT_EQ(opened.front(), expected);
  EXPECT_EQ(opened.front()["videoId"], "1035");
}

}  // namespace
}  // namespace vorn
