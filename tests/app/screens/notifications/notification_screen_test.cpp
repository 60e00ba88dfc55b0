// The notification centre against the demo catalogue over the fake service,
// with the socket to the fake's notification peer.
#include "app/screens/notifications/notification_screen.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QTabBar>
#include <QTest>

#include "app/controllers/notification_controller.h"
#include "app/services/notifications/notification_service.h"
#include "app/services/session/account_test_support.h"
#include "app/theme/theme_controller.h"
#include "app/widgets/window_message.h"
#include "platform/async/fire_and_forget.h"
#include "platform/core/json.h"

namespace vorn {
namespace {

using Json = vorn::Json;
using testing::expectValue;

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
        }};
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

  ThemeController theme;
  std::unique_ptr<NotificationService> notifications;
  std::unique_ptr<NotificationController> controller;
  std::unique_ptr<NotificationScreen> screen;
  int loginRequests = 0;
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

}  // namespace
}  // namespace vorn
