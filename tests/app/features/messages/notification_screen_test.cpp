// The notification centre against the demo catalogue over the fake service,
// with the socket to the fake's notification peer; then inside the main window.
#include "app/features/messages/notification_screen.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QPointer>
#include <algorithm>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabBar>
#include <QTest>

#include "app/controllers/notification_controller.h"
#include "app/features/messages/notification_detail_screen.h"
#include "app/features/messages/notification_text_view.h"
#include "app/services/notifications/notification_service.h"
#include "app/stepped_timers.h"
#include "app/services/session/account_test_support.h"
#include "app/ui/pull_to_refresh.h"
#include "app/theme/theme_controller.h"
#include "app/ui/window_message.h"
#include "platform/async/fire_and_forget.h"
#include "platform/core/json.h"
#include "support/catalogue/notification_scripts.h"
#include <QAbstractButton>
#include <QFile>
#include <QTextEdit>
#include <map>
#include <ostream>
#include "app/features/shell/catalogue_shell_fixture.h"
#include "app/features/shell/main_screen.h"
#include "app/long_service_texts.h"
#include "app/services/session/auth_service.h"
#include "app/theme/theme_metrics.h"
#include "support/task_outcome.h"
#include "support/wait_limit.h"

namespace vorn {
namespace {

using namespace std::chrono_literals;
using Json = vorn::Json;
using testing::expectValue;
namespace scripts = testing::notification_scripts;

NotificationModel centreNotification(const char* id, NotificationType type, int minutesAgo,
                                     bool active = true) {
  return NotificationModel::fromJson(
      Json{{"id", id},
           {"type", wireText(type).toStdString()},
           {"title", id},
           {"created_at", QDateTime::currentDateTimeUtc()
                              .addSecs(-60LL * minutesAgo)
                              .toString(Qt::ISODate)
                              .toStdString()},
           {"is_active", active}});
}

TEST(NotificationMergeTest, InboxWinsInactiveDroppedNewestFirst) {
  std::vector<NotificationModel> global;
  for (int i = 0; i < 12; ++i) {
    global.push_back(centreNotification(QByteArray::number(i).constData(), NotificationType::system,
                                        10 + i * 10));
  }
  global.push_back(centreNotification("off", NotificationType::system, 1, false));
  global.push_back(centreNotification("shared", NotificationType::system, 500));
  auto inbox = std::vector<NotificationModel>{
      centreNotification("a", NotificationType::system, 5),
      centreNotification("b", NotificationType::system, 1000, false),
      NotificationModel::fromJson(Json{{"id", "shared"}, {"title", "收件箱版本"},
                                       {"created_at", "2000-01-01T00:00:00Z"}},
                                  true)};
  const auto merged = mergeGlobalAndInbox(global, inbox);
  ASSERT_EQ(merged.size(), 15u);
  EXPECT_EQ(merged.front().id(), QStringLiteral("a"));
  EXPECT_EQ(merged.back().id(), QStringLiteral("shared"));
  EXPECT_EQ(merged.back().title(), QStringLiteral("收件箱版本"));
  for (std::size_t i = 1; i < merged.size(); ++i) {
    EXPECT_GE(merged[i - 1].createdAt(), merged[i].createdAt());
  }
  EXPECT_TRUE(std::none_of(merged.begin(), merged.end(),
                           [](const NotificationModel& m) { return m.id() == QStringLiteral("off"); }));
}

TEST(NotificationScreenBadgeTest, CapsAtNinetyNinePlus) {
  EXPECT_EQ(NotificationScreen::badgeText(0), QString());
  EXPECT_EQ(NotificationScreen::badgeText(99), QStringLiteral("99"));
  EXPECT_EQ(NotificationScreen::badgeText(100), QStringLiteral("99+"));
}

QCoro::Task<std::optional<FeedbackHistoryResponse>> noFeedbackHistory(int) { co_return std::nullopt; }
QCoro::Task<Json> noVideoDetail(qint64) { co_return Json::object(); }

class NotificationScreenTest : public testing::CatalogueTest {
 protected:
  void SetUp() override {
    CatalogueTest::SetUp();
    notifications = std::make_unique<NotificationService>(main->client);
    controller = std::make_unique<NotificationController>(mainAuth(), *notifications, mainSocket());
    controller->start();
    QObject::connect(controller.get(), &NotificationController::dataRefreshTypeChanged,
                     [this] { refreshSignals += controller->dataRefreshType().has_value() ? 1 : 0; });
  }

  void TearDown() override {
    screen.reset();
    controller.reset();
    CatalogueTest::TearDown();
  }

  void open() {
    NotificationScreenServices services{
        {mainAuth(), *notifications, *controller, theme}, [this] {
          return NotificationDetailServices{mainAuth(), *controller, theme, &noFeedbackHistory,
                                            &noVideoDetail, {}, {}, platform::UrlOpener()};
        },
        timers.source()};
    screen = std::make_unique<NotificationScreen>(
        std::move(services), [](Json) {}, [this]() -> QCoro::Task<void> {
          ++loginRequests;
          co_return;
        });
    screen->resize(1000, 700);
    screen->show();
  }

  QString labelText(const char* name) const {
    auto* label = screen->findChild<QLabel*>(QString::fromUtf8(name));
    return label ? label->text() : QStringLiteral("(none)");
  }

  // List requests of one kind so far ("type" of the inbox; the global list has none).
  QList<testing::RecordedRequest> listRequests(const QString& type) const {
    QList<testing::RecordedRequest> found;
    for (const auto& request : sealed.innerRequestsTo(scripts::kInboxListPath)) {
      if (request.queryValue(QStringLiteral("type")) == type) found << request;
    }
    return found;
  }

  NotificationTabList* showTab(int tab) {
    screen->findChild<QTabBar*>(QStringLiteral("notificationTabs"))->setCurrentIndex(tab);
    return screen->list(tab);
  }

  QPushButton* card(int tab, int index) const {
    return screen->list(tab)->findChild<QPushButton*>(QStringLiteral("notificationCard%1").arg(index));
  }

  QScrollBar* scrollBar(int tab) const {
    return screen->list(tab)->findChild<QScrollArea*>()->verticalScrollBar();
  }

  void signInWithSocket() {
    expectValue(mainAuth().login("demo", "demo123456"));
    ASSERT_TRUE(eventually([this] { return mainSocketIsOpen(); }));
  }

  // Pushes a reply signal and waits until the controller has passed it on.
  void signal(const char* type) {
    const int before = refreshSignals;
    socketPeer->push(QString::fromUtf8(type));
    ASSERT_TRUE(eventually([&] { return refreshSignals > before; }));
  }

  ThemeController theme;
  testing::SteppedTimers timers;
  std::unique_ptr<NotificationService> notifications;
  std::unique_ptr<NotificationController> controller;
  std::unique_ptr<NotificationScreen> screen;
  int loginRequests = 0;
  int refreshSignals = 0;
};

TEST_F(NotificationScreenTest, GuestSeesTheSignInPromptThenTheListsAfterSigningIn) {
  open();
  auto* login = screen->findChild<QPushButton*>(QStringLiteral("notificationLoginButton"));
  ASSERT_NE(login, nullptr);
  QTest::mouseClick(login, Qt::LeftButton);
  EXPECT_EQ(loginRequests, 1);
  EXPECT_EQ(screen->list(0), nullptr);

  expectValue(mainAuth().login("demo", "demo123456"));
  ASSERT_TRUE(eventually([this] { return screen->list(0) && !screen->list(0)->items().empty(); }));
  EXPECT_EQ(screen->list(0)->items().front().title(), QStringLiteral("夜航船 回复了你的评论"));
  ASSERT_TRUE(eventually([this] { return labelText("notificationBadge0") == QStringLiteral("1"); }));
  EXPECT_TRUE(labelText("notificationUnreadLine").startsWith(QStringLiteral("有 ")));
}

// Only a category with unread messages shows a badge, a count of nothing
// from the start included (the demo's VIP member has comment and feedback
// replies all read).
TEST_F(NotificationScreenTest, OnlyCategoriesWithUnreadMessagesShowABadge) {
  expectValue(mainAuth().login("vip", "vip123456"));
  open();
  expectValue(controller->fetchUnreadCounts());
  ASSERT_GT(controller->totalUnread(), 0);
  QCoreApplication::processEvents();
  const NotificationType kinds[] = {NotificationType::commentReply, NotificationType::feedbackReply,
                                    NotificationType::system, NotificationType::update};
  int withNone = 0;
  for (int tab = 0; tab < 4; ++tab) {
    auto* badge = screen->findChild<QLabel*>(QStringLiteral("notificationBadge%1").arg(tab));
    ASSERT_NE(badge, nullptr) << tab;
    const qint64 count = controller->countFor(kinds[tab]);
    withNone += count <= 0 ? 1 : 0;
    EXPECT_EQ(badge->isVisibleTo(screen.get()), count > 0) << tab << ": " << count;
    if (count > 0) EXPECT_FALSE(badge->text().isEmpty()) << tab;
  }
  EXPECT_GT(withNone, 0);
}

TEST_F(NotificationScreenTest, ASessionChangeThatKeepsTheUserSignedInKeepsTheCentre) {
  expectValue(mainAuth().login("demo", "demo123456"));
  open();
  NotificationTabList* system = showTab(2);
  ASSERT_TRUE(eventually([&] { return !system->isLoading() && !system->items().empty(); }));
  NotificationTabList* comments = showTab(0);
  ASSERT_TRUE(eventually([&] { return !comments->items().empty(); }));
  QTest::mouseClick(card(0, 0), Qt::LeftButton);
  ASSERT_TRUE(eventually([this] { return screen->detail() != nullptr; }));
  const QPointer<NotificationDetailScreen> detail = screen->detail();
  const QPointer<QTabBar> tabs = screen->findChild<QTabBar*>(QStringLiteral("notificationTabs"));
  const qsizetype commentLoads = listRequests(QStringLiteral("comment_reply")).size();

  // The tokens renewed in silence, then a new avatar.
  const testing::TokenPair renewed = catalogue->accounts().issueTokens(accountId("demo"));
  expectValue(mainAuth().saveTokens(renewed.accessToken, renewed.refreshToken));
  expectValue(mainAuth().updateAvatar(QStringLiteral("https://img.example/new.png")));
  ASSERT_TRUE(eventually([&] {
    return listRequests(QStringLiteral("comment_reply")).size() >= commentLoads + 2;
  }));
  EXPECT_FALSE(tabs.isNull());
  EXPECT_EQ(screen->currentTab(), 0);
  EXPECT_EQ(screen->list(0), comments);
  EXPECT_EQ(screen->list(2), system);
  EXPECT_FALSE(detail.isNull());
  EXPECT_EQ(screen->detail(), detail);

  // A sign-out switches to the guest view.
  expectValue(mainAuth().logout());
  ASSERT_TRUE(eventually([this] {
    return screen->findChild<QWidget*>(QStringLiteral("notificationGuestView")) != nullptr;
  }));
  EXPECT_EQ(screen->list(0), nullptr);
  EXPECT_EQ(screen->detail(), nullptr);
}

TEST_F(NotificationScreenTest, SystemTabMergesActiveNoticesAndTapMarksReadThenOpensTheDetail) {
  expectValue(mainAuth().login("demo", "demo123456"));
  open();
  auto* tabs = screen->findChild<QTabBar*>(QStringLiteral("notificationTabs"));
  tabs->setCurrentIndex(2);
  ASSERT_TRUE(eventually([this] { return screen->list(2) && !screen->list(2)->isLoading(); }));
  const auto& items = screen->list(2)->items();
  ASSERT_EQ(items.size(), 2u);  // the inactive notice is left out
  EXPECT_FALSE(screen->list(2)->hasMore());

  tabs->setCurrentIndex(0);
  ASSERT_TRUE(eventually([this] { return !screen->list(0)->items().empty(); }));
  const qsizetype before = sealed.innerRequestsTo(QStringLiteral("/api/user/notifications/1002/read")).size();
  auto* card = screen->list(0)->findChild<QPushButton*>(QStringLiteral("notificationCard0"));
  ASSERT_NE(card, nullptr);
  EXPECT_TRUE(card->property("unread").toBool());
  QTest::mouseClick(card, Qt::LeftButton);
  ASSERT_TRUE(eventually([this] { return screen->detail() != nullptr; }));
  EXPECT_TRUE(screen->list(0)->items().front().isRead());
  EXPECT_EQ(sealed.innerRequestsTo(QStringLiteral("/api/user/notifications/1002/read")).size(),
            before + 1);
}

TEST_F(NotificationScreenTest, MarkCurrentTabReadSendsNothingAtZeroElseMarksAll) {
  expectValue(mainAuth().login("demo", "demo123456"));
  open();
  platform::fireAndForget(controller->fetchUnreadCounts());
  ASSERT_TRUE(eventually([this] { return controller->countFor(NotificationType::commentReply) == 1; }));
  ASSERT_TRUE(eventually([this] { return !screen->list(0)->items().empty(); }));
  auto* button = screen->findChild<QPushButton*>(QStringLiteral("notificationMarkTabRead"));
  ASSERT_TRUE(button->isEnabled());
  QTest::mouseClick(button, Qt::LeftButton);
  ASSERT_TRUE(eventually([this] {
    return currentWindowMessage(screen.get()) == QStringLiteral("当前分类消息已全部标记为已读");
  }));
  EXPECT_TRUE(screen->list(0)->items().front().isRead());
}

TEST_F(NotificationScreenTest, SignOutDuringALoadShowsTheGuestViewAndDropsTheResult) {
  expectValue(mainAuth().login("demo", "demo123456"));
  open();
  ASSERT_NE(screen->list(0), nullptr);
  EXPECT_TRUE(screen->list(0)->isLoading());
  expectValue(mainAuth().logout());
  ASSERT_TRUE(eventually([this] {
    return screen->findChild<QWidget*>(QStringLiteral("notificationGuestView")) != nullptr;
  }));
  EXPECT_EQ(screen->list(0), nullptr);
  // The screen and its timers go while requests are pending.
  screen.reset();
  QTest::qWait(50);
}

TEST_F(NotificationScreenTest, ReplySignalsReloadEachKindOnce250MsAfterItsLastSignal) {
  signInWithSocket();
  open();
  showTab(1);
  ASSERT_TRUE(eventually([this] {
    return !screen->list(0)->isLoading() && !screen->list(1)->isLoading();
  }));
  const auto feedbackBefore = listRequests(QStringLiteral("feedback_reply")).size();
  const auto commentBefore = listRequests(QStringLiteral("comment_reply")).size();

  for (int index = 0; index < 5; ++index) {
    if (index == 2) signal("comment_reply");
    signal("feedback_reply");
    timers.advance(50);
  }
  // The last feedback signal came at 200 ms, the comment signal at 100 ms.
  EXPECT_EQ(timers.pending(), 2);
  timers.advance(99);  // 349 ms: the comment timer (due at 350) still waits
  EXPECT_EQ(listRequests(QStringLiteral("comment_reply")).size(), commentBefore);
  timers.advance(1);
  ASSERT_TRUE(eventually([&] {
    return listRequests(QStringLiteral("comment_reply")).size() == commentBefore + 1;
  }));
  timers.advance(99);  // 449 ms: one short of 250 ms after the last feedback signal
  QTest::qWait(30);
  EXPECT_EQ(listRequests(QStringLiteral("feedback_reply")).size(), feedbackBefore);
  timers.advance(1);
  ASSERT_TRUE(eventually([&] {
    return listRequests(QStringLiteral("feedback_reply")).size() == feedbackBefore + 1;
  }));
  const auto reload = listRequests(QStringLiteral("feedback_reply")).last();
  EXPECT_EQ(reload.queryValue(QStringLiteral("page")), QStringLiteral("1"));
  EXPECT_EQ(timers.pending(), 0);
  for (const qint64 wait : timers.waits()) EXPECT_EQ(wait, NotificationScreen::kRefreshDelayMs);
  QTest::qWait(30);
  EXPECT_EQ(listRequests(QStringLiteral("feedback_reply")).size(), feedbackBefore + 1);
  EXPECT_EQ(listRequests(QStringLiteral("comment_reply")).size(), commentBefore + 1);
}

TEST_F(NotificationScreenTest, ScrollingNearTheEndLoadsTheNextPage) {
  scripts::serveInboxList(*router, QStringLiteral("comment_reply"), 45);
  expectValue(mainAuth().login("demo", "demo123456"));
  open();
  NotificationTabList* list = screen->list(0);
  ASSERT_TRUE(eventually([list] { return list->items().size() == 20u && !list->isLoading(); }));
  EXPECT_TRUE(list->hasMore());
  QScrollBar* bar = scrollBar(0);
  ASSERT_TRUE(eventually([bar] { return bar->maximum() > NotificationTabList::kEndlessScrollMargin; }));
  QTest::qWait(30);
  // Laid out, the first page leaves more than 300 px below: nothing more yet.
  EXPECT_EQ(listRequests(QStringLiteral("comment_reply")).size(), 1);
  bar->setValue(bar->maximum() - NotificationTabList::kEndlessScrollMargin);  // exactly 300 left
  QTest::qWait(30);
  EXPECT_EQ(listRequests(QStringLiteral("comment_reply")).size(), 1);
  bar->setValue(bar->maximum() - NotificationTabList::kEndlessScrollMargin + 1);
  ASSERT_TRUE(eventually([list] { return list->items().size() == 40u && !list->isLoading(); }));
  EXPECT_EQ(listRequests(QStringLiteral("comment_reply")).last().queryValue(QStringLiteral("page")),
            QStringLiteral("2"));
  EXPECT_EQ(list->items()[20].id(), QStringLiteral("comment_reply-21"));

  const int pageOneMaximum = bar->maximum();
  ASSERT_TRUE(eventually([bar, pageOneMaximum] { return bar->maximum() > pageOneMaximum; }));
  bar->setValue(bar->maximum());
  ASSERT_TRUE(eventually([list] { return list->items().size() == 45u && !list->isLoading(); }));
  EXPECT_FALSE(list->hasMore());
  bar->setValue(0);
  bar->setValue(bar->maximum());
  QTest::qWait(30);
  EXPECT_EQ(listRequests(QStringLiteral("comment_reply")).size(), 3);
}

// Endless scrolling appends the next page's cards to the ones shown, and a tap
// restyles only the tapped card: every card keeps its widget.
TEST_F(NotificationScreenTest, ANextPageAppendsCardsAndATapRestylesOnlyItsCard) {
  scripts::serveInboxList(*router, QStringLiteral("comment_reply"), 45);
  expectValue(mainAuth().login("demo", "demo123456"));
  open();
  NotificationTabList* list = screen->list(0);
  const auto shownCards = [this](int count) {
    std::vector<QPushButton*> cards;
    for (int index = 0; index < count; ++index) cards.push_back(card(0, index));
    return cards;
  };
  ASSERT_TRUE(eventually([list] { return list->items().size() == 20u && !list->isLoading(); }));
  const std::vector<QPushButton*> firstPage = shownCards(20);
  QScrollBar* bar = scrollBar(0);
  ASSERT_TRUE(eventually([bar] { return bar->maximum() > NotificationTabList::kEndlessScrollMargin; }));
  bar->setValue(bar->maximum());
  ASSERT_TRUE(eventually([list] { return list->items().size() == 40u && !list->isLoading(); }));
  const std::vector<QPushButton*> twoPages = shownCards(40);
  EXPECT_TRUE(std::equal(firstPage.begin(), firstPage.end(), twoPages.begin()));
  EXPECT_EQ(std::count(twoPages.begin(), twoPages.end(), nullptr), 0);

  QPointer<QPushButton> tapped = twoPages[3];
  ASSERT_TRUE(tapped->property("unread").toBool());
  QTest::mouseClick(tapped, Qt::LeftButton);
  ASSERT_TRUE(eventually([list] { return list->items()[3].isRead(); }));
  QTest::qWait(20);
  EXPECT_EQ(shownCards(40), twoPages);
  ASSERT_FALSE(tapped.isNull());
  EXPECT_FALSE(tapped->property("unread").toBool());
  EXPECT_TRUE(twoPages[4]->property("unread").toBool());
}

TEST_F(NotificationScreenTest, PullingWhileALoadRunsSendsNothing) {
  keepHeldRequestsWaiting();
  expectValue(mainAuth().login("demo", "demo123456"));
  const auto gate = scripts::holdInboxLists(*router);
  open();
  NotificationTabList* list = screen->list(0);
  ASSERT_TRUE(eventually([this] { return listRequests(QStringLiteral("comment_reply")).size() == 1; }));
  ASSERT_TRUE(list->isLoading());
  auto* spinner = list->findChild<QWidget*>(QStringLiteral("notificationListLoading"));
  ASSERT_NE(spinner, nullptr);
  EXPECT_TRUE(spinner->isVisible());
  list->findChild<PullToRefreshArea*>()->pull();
  QTest::qWait(30);
  EXPECT_EQ(listRequests(QStringLiteral("comment_reply")).size(), 1);

  gate->open();
  ASSERT_TRUE(eventually([list] { return !list->isLoading() && !list->items().empty(); }));
  router->release("GET", scripts::kInboxListPath);
  list->findChild<PullToRefreshArea*>()->pull();
  ASSERT_TRUE(eventually([this] { return listRequests(QStringLiteral("comment_reply")).size() == 2; }));
}

TEST_F(NotificationScreenTest, TappingAReadItemSendsNoMarkAndOpensAtOnce) {
  expectValue(mainAuth().login("demo", "demo123456"));
  open();
  ASSERT_TRUE(eventually([this] { return !screen->list(0)->items().empty(); }));
  const QString path = QStringLiteral("/api/user/notifications/1002/read");
  QTest::mouseClick(card(0, 0), Qt::LeftButton);
  ASSERT_TRUE(eventually([this] { return screen->detail() != nullptr; }));
  ASSERT_EQ(sealed.innerRequestsTo(path).size(), 1);
  EXPECT_FALSE(card(0, 0)->property("unread").toBool());

  QTest::mouseClick(screen->detail()->findChild<QPushButton*>(QStringLiteral("notificationDetailBack")),
                    Qt::LeftButton);
  ASSERT_EQ(screen->detail(), nullptr);
  QTest::mouseClick(card(0, 0), Qt::LeftButton);
  // No request to wait for: the detail is there before the event loop turns.
  ASSERT_NE(screen->detail(), nullptr);
  EXPECT_EQ(screen->detail()->notification().id(), QStringLiteral("1002"));
  QTest::qWait(30);
  EXPECT_EQ(sealed.innerRequestsTo(path).size(), 1);
}

TEST_F(NotificationScreenTest, AFailedGlobalMarkStillShowsTheItemRead) {
  expectValue(mainAuth().login("demo", "demo123456"));
  scripts::failReadMarks(*router, 500);
  open();
  NotificationTabList* list = showTab(2);
  ASSERT_TRUE(eventually([list] { return !list->isLoading() && !list->items().empty(); }));
  const NotificationModel first = list->items().front();
  ASSERT_FALSE(first.isRead());
  ASSERT_FALSE(first.isUserInbox());
  QTest::mouseClick(card(2, 0), Qt::LeftButton);
  ASSERT_TRUE(eventually([this] { return screen->detail() != nullptr; }));
  EXPECT_EQ(sealed.innerRequestsTo(QStringLiteral("/api/notifications/%1/read").arg(first.id())).size(), 1);
  EXPECT_TRUE(list->items().front().isRead());
}

TEST_F(NotificationScreenTest, MarkCategoryReadFollowsTheCurrentTabAndSendsNothingAtZero) {
  expectValue(mainAuth().login("demo", "demo123456"));
  scripts::serveUnreadCounts(*router, Json{{"comment_reply", 3}, {"feedback_reply", 0}});
  open();
  platform::fireAndForget(controller->fetchUnreadCounts());
  ASSERT_TRUE(eventually([this] { return controller->countFor(NotificationType::commentReply) == 3; }));
  auto* button = screen->findChild<QPushButton*>(QStringLiteral("notificationMarkTabRead"));
  EXPECT_TRUE(button->isEnabled());
  showTab(1);
  EXPECT_FALSE(button->isEnabled());
  QTest::mouseClick(button, Qt::LeftButton);
  QTest::qWait(30);
  EXPECT_TRUE(sealed.innerRequestsTo(scripts::kInboxReadAllPath).isEmpty());
  EXPECT_TRUE(currentWindowMessage(screen.get()).isEmpty());

  showTab(0);
  scripts::failReadMarks(*router, 500);
  QTest::mouseClick(button, Qt::LeftButton);
  ASSERT_TRUE(eventually([this] { return sealed.innerRequestsTo(scripts::kInboxReadAllPath).size() == 1; }));
  QTest::qWait(30);
  EXPECT_TRUE(currentWindowMessage(screen.get()).isEmpty());
}

TEST_F(NotificationScreenTest, ClosingWithTimersAndRequestsPendingCancelsThem) {
  keepHeldRequestsWaiting();
  signInWithSocket();
  const auto gate = scripts::holdInboxLists(*router);
  open();
  signal("feedback_reply");
  signal("comment_reply");
  ASSERT_EQ(timers.pending(), 2);
  screen.reset();
  EXPECT_EQ(timers.pending(), 0);
  timers.advance(1000);
  gate->open();
  QTest::qWait(50);
}

TEST_F(NotificationScreenTest, AFloodOfReplyMessagesReloadsOnceAndFetchesTheCountsTwice) {
  signInWithSocket();
  open();
  ASSERT_TRUE(eventually([this] { return !screen->list(0)->isLoading(); }));
  QTest::qWait(50);
  const auto countsBefore = sealed.innerRequestsTo(scripts::kInboxCountPath).size();
  const auto commentBefore = listRequests(QStringLiteral("comment_reply")).size();

  constexpr int kMessages = 2000;
  const int signalsBefore = refreshSignals;
  for (int i = 0; i < kMessages; ++i) socketPeer->push(QStringLiteral("comment_reply"));
  ASSERT_TRUE(eventually([&] { return refreshSignals == signalsBefore + kMessages; }, 20s));
  timers.advance(NotificationScreen::kRefreshDelayMs);
  ASSERT_TRUE(eventually([&] {
    return listRequests(QStringLiteral("comment_reply")).size() == commentBefore + 1;
  }));
  // The second count fetch may reach the service after the list's reload.
  ASSERT_TRUE(eventually(
      [&] { return sealed.innerRequestsTo(scripts::kInboxCountPath).size() >= countsBefore + 2; }));
  QTest::qWait(100);
  EXPECT_EQ(sealed.innerRequestsTo(scripts::kInboxCountPath).size(), countsBefore + 2);
  EXPECT_EQ(listRequests(QStringLiteral("comment_reply")).size(), commentBefore + 1);
}

}  // namespace
}  // namespace vorn

// The message centre and its detail pages inside the main window, against the
// demo catalogue: every text follows a live change of the font settings, and
// service texts of any length leave the window's minimum size and the detail
// page's layout as they were.
namespace vorn {
namespace {

using testing::waitUntil;

// The tabs as the centre orders them, and the detail pages the demo's first
// card of each opens: a comment reply, a feedback reply (with its thread), a
// system notice and an update notice (with its button).
constexpr int kCommentTab = 0;
constexpr int kFeedbackTab = 1;
constexpr int kSystemTab = 2;
constexpr int kUpdateTab = 3;

class MessagesPageWindowTest : public testing::CatalogueShellFixture {
 protected:
  // The main window at its minimum size, signed in as the demo user, on the
  // message centre.
  void openCentre() {
    const int main = openMainWindow();
    screen = qobject_cast<MainScreen*>(rootOf(main)->homePage());
    ASSERT_TRUE(waitUntil([&] { return screen->isStartupReady(); }));
    theme = &rootOf(main)->theme();
    window = rootOf(main)->window();
    window->resize(metrics::kMainWindowMinimumWidth, metrics::kMainWindowMinimumHeight);
    ASSERT_NO_FATAL_FAILURE(signInAsDemo(main, screen));
    screen->selectNavItem(MainScreen::kMessagesIndex);
    centre = screen->page(MainScreen::kMessagesIndex);
    ASSERT_NE(centre, nullptr);
    ASSERT_TRUE(waitUntil([&] { return card(); }, testing::kWaitLimitMs));
  }

  // The first card of the tab shown.
  QAbstractButton* card() const {
    for (auto* found : centre->findChildren<QAbstractButton*>(QStringLiteral("notificationCard0"))) {
      if (found->isVisible()) return found;
    }
    return nullptr;
  }

  // The first card of `tab`, tapped: its detail page, once it shows.
  NotificationDetailScreen* openDetail(int tab) {
    centre->findChild<QTabBar*>(QStringLiteral("notificationTabs"))->setCurrentIndex(tab);
    if (!waitUntil([&] { return card(); }, 5000)) return nullptr;
    QTest::mouseClick(card(), Qt::LeftButton);
    NotificationDetailScreen* detail = nullptr;
    waitUntil([&] {
      detail = centre->findChild<NotificationDetailScreen*>();
      return detail && detail->isVisible() &&
             (tab != kFeedbackTab || (!detail->isLoadingFeedback() && detail->feedbackRecord()));
    }, 30000);
    QTest::qWait(20);
    return detail;
  }

  void closeDetail() {
    if (auto* back = centre->findChild<QAbstractButton*>(QStringLiteral("notificationDetailBack"))) {
      back->click();
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  MainScreen* screen = nullptr;
  ThemeController* theme = nullptr;
  QWidget* window = nullptr;
  QWidget* centre = nullptr;
};

// ---- Fonts ----

struct ShownText {
  QPointer<QWidget> widget;
  std::string name;
  int pixelSize = 0;
  int weight = 0;
};

// Every widget under `page` that shows a text of its own: labels with a text,
// buttons with a text, tab bars and text views.
std::vector<ShownText> shownTexts(QWidget* page) {
  std::vector<ShownText> found;
  for (QWidget* widget : page->findChildren<QWidget*>()) {
    if (!widget->isVisibleTo(page)) continue;
    QString text;
    if (auto* label = qobject_cast<QLabel*>(widget)) text = label->text();
    if (auto* button = qobject_cast<QAbstractButton*>(widget)) text = button->text();
    if (auto* bar = qobject_cast<QTabBar*>(widget)) text = bar->tabText(0);
    if (auto* view = qobject_cast<QTextEdit*>(widget)) text = view->toPlainText();
    if (text.isEmpty()) continue;
    found.push_back({widget,
                     (widget->objectName() + QStringLiteral(" \"") + text.left(12) + QLatin1Char('"'))
                         .toStdString(),
                     widget->font().pixelSize(), widget->font().weight()});
  }
  return found;
}

// Each text of `before` (taken at the standard size and weight) now shows at
// `typography`'s size and weight.
void expectTextsFollow(const std::vector<ShownText>& before, const Typography& typography,
                       const std::string& where) {
  for (const ShownText& text : before) {
    if (!text.widget) continue;
    const QFont font = text.widget->font();
    EXPECT_NEAR(font.pixelSize(), text.pixelSize * typography.textScale, 1.0)
        << where << ": " << text.name;
    EXPECT_EQ(font.weight(), AppTheme::fontWeightFor(text.weight, typography.weight))
        << where << ": " << text.name;
  }
}

TEST_F(MessagesPageWindowTest, EveryTextFollowsALiveChangeOfTheFontSettings) {
  openCentre();
  const Typography standard{};
  const Typography largest{DesktopFontFamily::system, DesktopFontWeight::bold,
                           infoOf(DesktopFontScale::extraLarge).factor};
  const auto check = [&](QWidget* page, const std::string& where) {
    const std::vector<ShownText> before = shownTexts(page);
    ASSERT_GE(before.size(), 4u) << where;
    theme->setTypography(largest);
    QCoreApplication::processEvents();
    expectTextsFollow(before, largest, where + " made larger and bold");
    theme->setTypography(standard);
    QCoreApplication::processEvents();
    expectTextsFollow(before, standard, where + " back to standard");
  };
  check(centre, "the centre");
  for (const int tab : {kCommentTab, kFeedbackTab, kSystemTab, kUpdateTab}) {
    NotificationDetailScreen* detail = openDetail(tab);
    ASSERT_NE(detail, nullptr) << tab;
    check(detail, "the detail page of tab " + std::to_string(tab));
    closeDetail();
  }
}

// ---- Long service texts ----

// What a detail page's layout comes to: the window's and the page's minimum
// widths and where the page's parts stand.
struct DetailLayout {
  int windowMinimumWidth = 0;
  int pageMinimumWidth = 0;
  std::map<std::string, QRect> parts;

  bool operator==(const DetailLayout&) const = default;
};

std::ostream& operator<<(std::ostream& out, const DetailLayout& layout) {
  out << "window " << layout.windowMinimumWidth << ", page " << layout.pageMinimumWidth;
  for (const auto& [name, rect] : layout.parts) {
    out << ", " << name << " x " << rect.x() << " w " << rect.width();
  }
  return out;
}

// The scroll areas under `page` whose content is wider than their view.
QStringList overflowingScrollAreas(QWidget* page) {
  QStringList found;
  for (auto* area : page->findChildren<QScrollArea*>()) {
    QWidget* content = area->widget();
    if (!content || !area->isVisible() || content->width() <= area->viewport()->width()) continue;
    found << area->objectName() + QStringLiteral(": ") +
                 testing::widgetsWiderThan(content, area->viewport()->width()).join(QStringLiteral(", "));
  }
  return found;
}

// One case a long text: each opens the window and every tab's detail page
// twice, which is a lot of layout for one test's time.
class MessagesLongTextTest : public MessagesPageWindowTest,
                             public ::testing::WithParamInterface<testing::LongServiceText> {
 protected:
  // The detail page of each tab's first card, as laid out in the window at its
  // minimum size; the horizontal place of each part (the heights follow the
  // texts' lines).
  std::map<int, DetailLayout> detailLayouts() {
    std::map<int, DetailLayout> layouts;
    for (const int tab : {kCommentTab, kFeedbackTab, kSystemTab, kUpdateTab}) {
      NotificationDetailScreen* detail = openDetail(tab);
      EXPECT_NE(detail, nullptr) << tab;
      if (!detail) continue;
      EXPECT_LE(detail->minimumSizeHint().width(), window->width())
          << "tab " << tab << " is made wide by:\n"
          << testing::widgetsWiderThan(detail, window->width()).join(QLatin1Char('\n')).toStdString();
      const QStringList overflowing = overflowingScrollAreas(detail);
      EXPECT_TRUE(overflowing.isEmpty()) << "tab " << tab << ":\n"
                                         << overflowing.join(QLatin1Char('\n')).toStdString();
      // The same view width with short and long texts: a scroll bar that long
      // texts bring narrows the view, not the page's layout.
      auto* scroll = detail->findChild<QScrollArea*>(QStringLiteral("notificationDetailScroll"));
      scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
      QCoreApplication::processEvents();
      DetailLayout layout;
      layout.windowMinimumWidth = window->minimumSizeHint().width();
      layout.pageMinimumWidth = detail->minimumSizeHint().width();
      for (const char* name :
           {"notificationDetailTitle", "notificationDetailContent", "notificationDetailContentBox",
            "notificationDetailTime", "notificationFeedbackSummary", "notificationFeedbackType",
            "notificationMyFeedbackText", "notificationOfficialReplyText", "notificationReplyComment",
            "notificationOpenVideo", "notificationOpenUpdate"}) {
        QWidget* part = detail->findChild<QWidget*>(QString::fromLatin1(name));
        if (!part || !part->isVisible()) continue;
        const QRect placed(part->mapTo(detail, QPoint()), part->size());
        layout.parts[name] = QRect(placed.x(), 0, placed.width(), 1);
      }
      layouts[tab] = layout;
      if (auto* content =
              detail->findChild<NotificationTextView*>(QStringLiteral("notificationDetailContent"))) {
        contents[tab] = content->plainContent();
      }
      closeDetail();
    }
    return layouts;
  }

  std::map<int, QString> contents;  // the content each detail page showed
};

TEST_P(MessagesLongTextTest, DetailPagesKeepTheirLayoutWithLongTexts) {
  const Json demo = demoDocument();
  serveCatalogue(demo);
  openCentre();
  const std::map<int, DetailLayout> expected = detailLayouts();
  ASSERT_EQ(expected.size(), 4u);
  ASSERT_TRUE(expected.at(kFeedbackTab).parts.count("notificationFeedbackType"));
  registry().closeAll();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

  const testing::LongServiceText& text = GetParam();
  serveCatalogue(testing::withLongMessageTexts(demo, text.text));
  openCentre();
  const std::map<int, DetailLayout> layouts = detailLayouts();
  for (const auto& [tab, layout] : expected) {
    EXPECT_EQ(layouts.count(tab) ? layouts.at(tab) : DetailLayout{}, layout) << "tab " << tab;
  }
  // The content is shown whole, as plain text.
  EXPECT_EQ(contents[kSystemTab], text.text);
}

INSTANTIATE_TEST_SUITE_P(LongTexts, MessagesLongTextTest, ::testing::ValuesIn(testing::longServiceTexts()), testing::longServiceTextCase);

}  // namespace
}  // namespace vorn
