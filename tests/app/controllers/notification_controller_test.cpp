// The window's unread counts and data-change signal, fed by the notification
// socket (a real socket to the fake service's peer) and by the service's
// calls through the demo catalogue.
#include "app/controllers/notification_controller.h"

#include <gtest/gtest.h>

#include "app/services/notifications/notification_service.h"
#include "app/services/session/account_test_support.h"

namespace vorn {
namespace {

using namespace std::chrono_literals;
using Json = vorn::Json;
using testing::expectValue;
using testing::FakeReply;
using testing::RecordedRequest;

const QString kCountsPath = QStringLiteral("/api/user/notifications/unread-count");

class NotificationControllerTest : public testing::CatalogueTest {
 protected:
  void SetUp() override {
    CatalogueTest::SetUp();
    expectValue(mainAuth().login("demo", "demo123456"));
    ASSERT_TRUE(eventually([this] { return mainSocketIsOpen(); }));
    notifications = std::make_unique<NotificationService>(main->client);
    controller = std::make_unique<NotificationController>(mainAuth(), *notifications, mainSocket());
    QObject::connect(controller.get(), &NotificationController::countsChanged,
                     [this] { ++countChanges; });
    QObject::connect(controller.get(), &NotificationController::dataRefreshTypeChanged, [this] {
      refreshTypes.append(controller->dataRefreshType().value_or(QStringLiteral("(absent)")));
    });
    controller->start();
    controller->start();  // once only
    ASSERT_TRUE(eventually([this] { return !controller->counts().empty(); }));
  }

  void TearDown() override {
    controller.reset();
    CatalogueTest::TearDown();
  }

  // The counts after the socket frame and everything it started.
  void pushAndSettle(const QString& frame) {
    const qsizetype countRequests = sealed.innerRequestsTo(kCountsPath).size();
    const int changes = countChanges;
    socketPeer->pushRaw(frame);
    // A frame that changes something changes the counts once (directly, or
    // after the refresh it starts); give others time to show they do not.
    if (!eventually([&] { return countChanges > changes; }, std::chrono::milliseconds(500))) return;
    eventually([&] { return sealed.innerRequestsTo(kCountsPath).size() >= countRequests; });
  }

  UnreadCounts serverCounts() {
    return unreadCountsFromJson(catalogue->messages().unreadCounts(accountId("demo")));
  }

  std::unique_ptr<NotificationService> notifications;
  std::unique_ptr<NotificationController> controller;
  int countChanges = 0;
  QStringList refreshTypes;
};

TEST_F(NotificationControllerTest, SocketFramesReplaceOrRefreshTheCounts) {
  EXPECT_EQ(controller->counts(), serverCounts());

  pushAndSettle(R"({"type":"unread_count","data":{"counts":{"update":"2"}}})");
  EXPECT_EQ(controller->counts(), (UnreadCounts{{"update", 2}})) << "replaced as a whole";
  EXPECT_EQ(controller->totalUnread(), 2);

  const qsizetype fetches = sealed.innerRequestsTo(kCountsPath).size();
  pushAndSettle(R"({"type":"unread_count"})");
  EXPECT_EQ(sealed.innerRequestsTo(kCountsPath).size(), fetches + 1);
  EXPECT_EQ(controller->counts(), serverCounts());

  pushAndSettle(R"({"type":"unread_count","data":{"counts":[1]}})");
  EXPECT_EQ(sealed.innerRequestsTo(kCountsPath).size(), fetches + 2);

  const int changes = countChanges;
  pushAndSettle(R"({"type":"system_notice","data":{"counts":{"update":9}}})");
  EXPECT_EQ(countChanges, changes);
  EXPECT_TRUE(refreshTypes.isEmpty());
}

TEST_F(NotificationControllerTest, RepliesSignalTheirKindEvenTwiceInARow) {
  const qsizetype fetches = sealed.innerRequestsTo(kCountsPath).size();
  pushAndSettle(R"({"type":"comment_reply","data":{}})");
  pushAndSettle(R"({"type":"comment_reply","data":{}})");
  pushAndSettle(R"({"type":"feedback_reply"})");
  EXPECT_EQ(refreshTypes, QStringList({"(absent)", "comment_reply", "(absent)", "comment_reply",
                                       "(absent)", "feedback_reply"}));
  EXPECT_EQ(controller->dataRefreshType(), QStringLiteral("feedback_reply"));
  EXPECT_TRUE(
      eventually([&] { return sealed.innerRequestsTo(kCountsPath).size() == fetches + 3; }));

  // What the catalogue announces for a new reply reaches the controller too.
  refreshTypes.clear();
  catalogue->messages().addToInbox(accountId("demo"), "comment_reply", "t", "c", 1, nullptr);
  EXPECT_TRUE(eventually([&] { return refreshTypes.contains("comment_reply"); }));
  EXPECT_TRUE(
      eventually([&] { return controller->countFor(NotificationType::commentReply) == 2; }));
}

TEST_F(NotificationControllerTest, TotalIsTheServiceTotalElseTheSum) {
  router->setOverride(
      "GET", kCountsPath,
      FakeReply::json(
          {{"code", 0}, {"data", {{"update", "3"}, {"system", nullptr}, {"total", 7.9}}}}));
  expectValue(controller->fetchUnreadCounts());
  EXPECT_EQ(controller->totalUnread(), 7);
  EXPECT_EQ(controller->countFor(NotificationType::update), 3);
  EXPECT_EQ(controller->countFor(NotificationType::system), 0);
  EXPECT_EQ(controller->countFor(NotificationType::feedbackReply), 0);

  router->setOverride(
      "GET", kCountsPath,
      FakeReply::json({{"code", 0}, {"data", {{"update", 3}, {"comment_reply", 4}}}}));
  expectValue(controller->fetchUnreadCounts());
  EXPECT_EQ(controller->totalUnread(), 7);

  // A failed refresh keeps the badge; signing out clears it.
  router->setOverride("GET", kCountsPath, FakeReply::json({{"code", 500}}, 500));
  expectValue(controller->fetchUnreadCounts());
  EXPECT_EQ(controller->totalUnread(), 7);
  expectValue(mainAuth().logout());
  expectValue(controller->fetchUnreadCounts());
  EXPECT_TRUE(controller->counts().empty());
  EXPECT_FALSE(expectValue(controller->markAllRead(NotificationType::system)));
}

TEST_F(NotificationControllerTest, MarkAllReadAsksBothListsForNoticesAndTheInboxForReplies) {
  const QString global = QStringLiteral("/api/notifications/read-all");
  const QString inbox = QStringLiteral("/api/user/notifications/read-all");
  router->setOverride("PUT", global, FakeReply::json({{"code", 500}}, 500));
  const qsizetype fetches = sealed.innerRequestsTo(kCountsPath).size();
  EXPECT_TRUE(expectValue(controller->markAllRead(NotificationType::system)));
  EXPECT_EQ(sealed.innerRequestsTo(global).size(), 1);
  EXPECT_EQ(sealed.innerRequestsTo(inbox).size(), 1);
  EXPECT_EQ(sealed.innerRequestsTo(kCountsPath).size(), fetches + 1);
  EXPECT_EQ(controller->counts(), serverCounts());

  router->setOverride("PUT", inbox, FakeReply::json({{"code", 500}}, 500));
  EXPECT_FALSE(expectValue(controller->markAllRead(NotificationType::update)));
  EXPECT_EQ(sealed.innerRequestsTo(global).size(), 2) << "both calls, always";
  EXPECT_EQ(sealed.innerRequestsTo(kCountsPath).size(), fetches + 1);

  router->clearOverride("PUT", inbox);
  EXPECT_TRUE(expectValue(controller->markAllRead(NotificationType::commentReply)));
  EXPECT_EQ(sealed.innerRequestsTo(global).size(), 2) << "replies live in the inbox only";
  EXPECT_EQ(sealed.innerRequestsTo(inbox).last().query.toString(), "type=comment_reply");
  EXPECT_EQ(controller->countFor(NotificationType::commentReply), 0);
}

TEST_F(NotificationControllerTest, MarkReadUsesTheListTheNotificationCameFrom) {
  const auto inboxItem = NotificationModel::fromJson(Json({{"id", 1001}}), true);
  const auto globalItem = NotificationModel::fromJson(Json({{"id", 3}}));
  const qsizetype fetches = sealed.innerRequestsTo(kCountsPath).size();
  expectValue(controller->markRead(inboxItem));
  expectValue(controller->markRead(globalItem));
  EXPECT_EQ(sealed.innerRequestsTo("/api/user/notifications/1001/read").size(), 1);
  EXPECT_EQ(sealed.innerRequestsTo("/api/notifications/3/read").size(), 1);
  EXPECT_TRUE(
      eventually([&] { return sealed.innerRequestsTo(kCountsPath).size() == fetches + 2; }));
  EXPECT_TRUE(eventually([&] { return controller->counts() == serverCounts(); }));
  EXPECT_EQ(controller->countFor(NotificationType::feedbackReply), 0);

  // A failed mark refreshes nothing.
  expectValue(controller->markRead(NotificationModel::fromJson(Json({{"id", "missing"}}), true)));
  QTest::qWait(100);
  EXPECT_EQ(sealed.innerRequestsTo(kCountsPath).size(), fetches + 2);
}

TEST_F(NotificationControllerTest, AFloodOfMessagesHasOneCountFetchInFlightAndOneQueued) {
  const qsizetype fetches = sealed.innerRequestsTo(kCountsPath).size();
  const int changes = countChanges;
  constexpr int kMessages = 2000;
  for (int i = 0; i < kMessages; ++i) {
    socketPeer->pushRaw(i % 2 == 0 ? R"({"type":"comment_reply"})" : R"({"type":"unread_count"})");
  }
  // Each reply is heard twice: absent, then its kind.
  ASSERT_TRUE(eventually([&] { return refreshTypes.size() == kMessages; }, 20s));
  // The fetch started by the first message, and one more after the last.
  ASSERT_TRUE(eventually([&] { return countChanges >= changes + 2; }));
  QTest::qWait(100);
  EXPECT_EQ(sealed.innerRequestsTo(kCountsPath).size(), fetches + 2);
  EXPECT_EQ(controller->counts(), serverCounts());

  // Once both are done, the next message fetches again.
  pushAndSettle(R"({"type":"unread_count"})");
  EXPECT_EQ(sealed.innerRequestsTo(kCountsPath).size(), fetches + 3);
}

}  // namespace
}  // namespace vorn
