// The notification calls against the fake service with the demo catalogue
// behind the sealed transport: neutral results for every failure, the list
// shapes each call reads, the mark calls judged by the status alone and ids
// sent as one path segment.
#include "app/services/notifications/notification_service.h"

#include <gtest/gtest.h>

#include "app/services/session/account_test_support.h"

namespace vorn {
namespace {

using Json = vorn::Json;
using testing::expectValue;
using testing::FakeReply;
using testing::RecordedRequest;

Json okEnvelope(Json data) { return {{"code", 0}, {"msg", "ok"}, {"data", std::move(data)}}; }

std::vector<QString> idsOf(const std::vector<NotificationModel>& notifications) {
  std::vector<QString> ids;
  for (const NotificationModel& notification : notifications) ids.push_back(notification.id());
  return ids;
}

class NotificationServiceTest : public testing::CatalogueTest {
 protected:
  void SetUp() override {
    CatalogueTest::SetUp();
    expectValue(mainAuth().login("demo", "demo123456"));
    service_ = std::make_unique<NotificationService>(main->client);
  }

  QList<RecordedRequest> innerRequests(const QString& path) { return sealed.innerRequestsTo(path); }

  std::unique_ptr<NotificationService> service_;
  NotificationService& notifications() { return *service_; }
};

TEST_F(NotificationServiceTest, UnreadCountsAreConvertedAndEveryFailureGivesNone) {
  const QString path = QStringLiteral("/api/user/notifications/unread-count");
  router->setOverride(
      "GET", path,
      FakeReply::json(okEnvelope({{"update", "3"}, {"system", nullptr}, {"total", 7.9}})));
  const UnreadCounts expected = {{"update", 3}, {"system", 0}, {"total", 7}};
  EXPECT_EQ(expectValue(notifications().getUnreadCounts()), expected);

  const FakeReply failures[] = {
      FakeReply::json({{"code", 1}, {"data", {{"update", 1}}}}),
      FakeReply::json({{"code", "0"}, {"data", {{"update", 1}}}}),
      FakeReply::json(okEnvelope(Json::array({1}))),
      FakeReply::text("not json"),
      FakeReply::json(okEnvelope({{"update", 1}}), 503),
      FakeReply::dropped(),
  };
  for (const FakeReply& reply : failures) {
    router->setOverride("GET", path, reply);
    EXPECT_TRUE(expectValue(notifications().getUnreadCounts()).empty());
  }

  // The catalogue's own counts for the demo user.
  router->clearOverride("GET", path);
  const UnreadCounts counts = expectValue(notifications().getUnreadCounts());
  EXPECT_EQ(counts.at("comment_reply"), 1);
  EXPECT_EQ(counts.at("feedback_reply"), 1);
  EXPECT_GT(counts.at("total"), 2);
}

TEST_F(NotificationServiceTest, TheGlobalListKeepsOnlyTheAskedKindInServerOrder) {
  const Json items = Json::parse(R"([
      {"id": 1, "type": "system"}, {"id": 2, "type": 1}, "not a map",
      {"id": 3, "type": "comment_reply"}, {"id": 4, "type": "update"}, {"id": 5}])");
  const QString path = QStringLiteral("/api/notifications");
  struct Case {
    const char* name;
    Json data;
    std::vector<QString> updates;
  };
  const Case cases[] = {
      {"data is the list", items, {"2", "4"}},
      {"under notifications, preferred",
       {{"items", Json::array()}, {"notifications", items}},
       {"2", "4"}},
      {"under items", {{"items", items}}, {"2", "4"}},
      {"no list", {{"list", items}}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    router->setOverride("GET", path, FakeReply::json(okEnvelope(c.data)));
    const auto updates = expectValue(notifications().getNotifications(2, NotificationType::update));
    EXPECT_EQ(idsOf(updates), c.updates);
    for (const NotificationModel& update : updates) EXPECT_FALSE(update.isUserInbox());
  }
  const RecordedRequest request = innerRequests(path).last();
  EXPECT_EQ(request.query.toString(), "page=2&page_size=20");

  router->setOverride("GET", path, FakeReply::json({{"code", 9}, {"data", items}}));
  EXPECT_TRUE(expectValue(notifications().getNotifications(1, NotificationType::system)).empty());

  // The catalogue's list: system notices, inactive ones included.
  router->clearOverride("GET", path);
  EXPECT_EQ(idsOf(expectValue(notifications().getNotifications(1, NotificationType::system))),
            (std::vector<QString>{"2", "1", "5"}));
}

TEST_F(NotificationServiceTest, TheInboxDecodesExtraDataTextAndFiltersNothing) {
  const QString path = QStringLiteral("/api/user/notifications");
  // Nested too deep for the reader: kept as the text it is.
  const std::string deep = std::string(100'000, '[') + std::string(100'000, ']');
  Json items = Json::parse(R"([
      {"id": "a", "type": "comment_reply", "extra_data": "{\"video_id\": 7}"},
      {"id": "b", "type": "system", "extra_data": "not json"},
      {"id": "c", "extra_data": ""},
      {"id": "d", "extra_data": [1]},
      {"id": "e", "extra_data": "12"}])");
  items.push_back({{"id", "f"}, {"extra_data", deep}});
  router->setOverride("GET", path,
                      FakeReply::json(okEnvelope({{"notifications", Json::array()}, {"items", items}})));
  const auto inbox = expectValue(notifications().getUserNotifications(3, "comment_reply"));
  ASSERT_EQ(inbox.size(), 6U);
  EXPECT_EQ(inbox[5].extraData(), deep);
  EXPECT_EQ(inbox[0].extraData(), Json({{"video_id", 7}}));
  EXPECT_EQ(inbox[1].extraData(), "not json");
  EXPECT_EQ(inbox[2].extraData(), "");
  EXPECT_EQ(inbox[3].extraData(), Json::array({1}));
  EXPECT_EQ(inbox[4].extraData(), 12);
  EXPECT_EQ(inbox[1].type(), NotificationType::system);
  for (const NotificationModel& item : inbox) EXPECT_TRUE(item.isUserInbox());
  EXPECT_EQ(innerRequests(path).last().query.toString(), "page=3&page_size=20&type=comment_reply");

  router->clearOverride("GET", path);
  const auto replies = expectValue(notifications().getUserNotifications(1, "comment_reply"));
  ASSERT_EQ(replies.size(), 1U);
  EXPECT_EQ(replies[0].id(), "1002");
  EXPECT_EQ(replies[0].extraData()["comment_id"], 112);
}

TEST_F(NotificationServiceTest, MarkCallsAreJudgedByTheStatusAlone) {
  struct Call {
    const char* name;
    QString route;
    std::function<QCoro::Task<bool>(NotificationService&)> mark;
    bool everyStatusIsAReply;
  };
  const Call calls[] = {
      {"markGlobalRead", "/api/notifications/{id}/read",
       [](NotificationService& service) { return service.markGlobalRead("7"); }, true},
      {"markRead", "/api/user/notifications/{id}/read",
       [](NotificationService& service) { return service.markRead("7"); }, false},
      {"markAllGlobalRead", "/api/notifications/read-all",
       [](NotificationService& service) { return service.markAllGlobalRead("update"); }, true},
      {"markAllRead", "/api/user/notifications/read-all",
       [](NotificationService& service) { return service.markAllRead("update"); }, false},
  };
  struct Reply {
    FakeReply reply;
    bool marked;
  };
  const Reply replies[] = {
      {FakeReply::json({{"code", 0}}), true},
      {FakeReply::json({{"code", 4040}, {"msg", "no"}}), true},
      {testing::SealedTransportPeer::unsealed(FakeReply::text("done")), true},
      {FakeReply::json({{"code", 0}}, 404), false},
      {FakeReply::json({{"code", 0}}, 500), false},
      {FakeReply::dropped(), false},
  };
  for (const Call& call : calls) {
    SCOPED_TRACE(call.name);
    for (const Reply& reply : replies) {
      router->setOverride("PUT", call.route, reply.reply);
      EXPECT_EQ(expectValue(call.mark(notifications())), reply.marked) << reply.reply.status;
    }
    router->clearOverride("PUT", call.route);
  }
  EXPECT_EQ(innerRequests("/api/notifications/read-all").last().query.toString(), "type=update");
}

TEST_F(NotificationServiceTest, AnIdIsOnePathSegment) {
  QStringList marked;
  router->setOverride("PUT", "/api/user/notifications/{id}/read",
                      [&marked](const RecordedRequest& request) {
                        marked.append(request.path);
                        return FakeReply::json({{"code", 0}});
                      });
  EXPECT_TRUE(expectValue(notifications().markRead("../../user/password?x=1")));
  EXPECT_TRUE(expectValue(notifications().markRead("a b#c")));
  EXPECT_EQ(marked, QStringList({"/api/user/notifications/..%2F..%2Fuser%2Fpassword%3Fx%3D1/read",
                                 "/api/user/notifications/a%20b%23c/read"}));
  router->clearOverride("PUT", "/api/user/notifications/{id}/read");

  // The catalogue reads the segment back as the id.
  EXPECT_TRUE(expectValue(notifications().markRead("1002")));
  EXPECT_FALSE(expectValue(notifications().markRead("1002/read")));
  EXPECT_EQ(expectValue(notifications().getUnreadCounts()).at("comment_reply"), 0);
}

}  // namespace
}  // namespace vorn
