// The notification record, its kind and the unread counts as the service's
// values are read.
#include "app/models/notification_model.h"

#include <gtest/gtest.h>

#include "app/models/unread_counts.h"
#include "app/qstring_printer.h"

namespace vorn {
namespace {

using Json = vorn::Json;

TEST(NotificationTypeTest, NumbersAreTruncatedAndTextsComparedExactly) {
  struct Case {
    const char* type;
    NotificationType expected;
  };
  const Case cases[] = {
      {"2", NotificationType::feedbackReply},
      {"1.9", NotificationType::update},
      {"3", NotificationType::commentReply},
      {"0", NotificationType::system},
      {"4", NotificationType::system},
      {"-1", NotificationType::system},
      {R"("2")", NotificationType::system},
      {R"("1")", NotificationType::system},
      {R"("update")", NotificationType::update},
      {R"("Update")", NotificationType::system},
      {R"("feedback_reply")", NotificationType::feedbackReply},
      {R"("comment_reply")", NotificationType::commentReply},
      {"null", NotificationType::system},
      {"true", NotificationType::system},
      {"[3]", NotificationType::system},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(parseNotificationType(Json::parse(c.type)), c.expected) << c.type;
  }
  EXPECT_EQ(wireText(NotificationType::feedbackReply), "feedback_reply");
  EXPECT_EQ(static_cast<int>(NotificationType::commentReply), 3);
}

TEST(NotificationModelTest, ServerMapsAreReadLeniently) {
  const NotificationModel full = NotificationModel::fromJson(Json::parse(R"({
      "id": 42, "title": "标题", "content": null, "type": "comment_reply",
      "created_at": null, "createdAt": "2024-03-01T08:00:00Z",
      "action_data": {"video_id": 7}, "is_active": 0, "is_read": 1,
      "ref_id": [1, 2], "extra_data": "{\"a\":1}", "is_user_inbox": true})"));
  EXPECT_EQ(full.id(), "42");
  EXPECT_EQ(full.title(), "标题");
  EXPECT_EQ(full.content(), "");
  EXPECT_EQ(full.type(), NotificationType::commentReply);
  EXPECT_EQ(full.createdAt(), QDateTime::fromMSecsSinceEpoch(1709280000000).toLocalTime());
  EXPECT_EQ(full.createdAt().timeSpec(), Qt::LocalTime);
  EXPECT_EQ(full.actionData(), Json::parse(R"({"video_id": 7})"));
  EXPECT_FALSE(full.isActive());
  EXPECT_TRUE(full.isRead());
  EXPECT_EQ(full.refId(), Json::parse("[1, 2]"));
  EXPECT_EQ(full.extraData(), Json("{\"a\":1}"));
  EXPECT_TRUE(full.isUserInbox());

  const QDateTime before = QDateTime::currentDateTime();
  const NotificationModel bare = NotificationModel::fromJson(
      Json::parse(R"({"is_read": "1", "action_data": [1], "is_user_inbox": 1})"));
  EXPECT_EQ(bare.id(), "");
  EXPECT_TRUE(bare.isActive());
  EXPECT_FALSE(bare.isRead());
  EXPECT_FALSE(bare.actionData());
  EXPECT_FALSE(bare.isUserInbox());
  EXPECT_TRUE(bare.refId().is_null());
  EXPECT_GE(bare.createdAt(), before);
  EXPECT_EQ(bare.formattedTime(), "刚刚");

  EXPECT_TRUE(NotificationModel::fromJson(Json::parse(R"({"is_active": false})")).isActive() ==
              false);
  EXPECT_TRUE(NotificationModel::fromJson(Json::object(), true).isUserInbox());
  const NotificationModel unreadable = NotificationModel::fromJson(
      Json::parse(R"({"created_at": "yesterday", "createdAt": "2024-03-01T08:00:00Z"})"));
  EXPECT_GE(unreadable.createdAt(), before);
}

TEST(NotificationModelTest, CopyWithMarksReadAndKeepsTheRest) {
  const NotificationModel model = NotificationModel::fromJson(
      Json::parse(R"({"id": "a", "type": 1, "ref_id": 9, "created_at": "2024-01-01T00:00:00Z"})"),
      true);
  const NotificationModel read = model.copyWith();
  EXPECT_FALSE(model.isRead());
  EXPECT_TRUE(read.isRead());
  EXPECT_EQ(read.id(), "a");
  EXPECT_EQ(read.type(), NotificationType::update);
  EXPECT_EQ(read.refId(), Json(9));
  EXPECT_EQ(read.createdAt(), model.createdAt());
  EXPECT_TRUE(read.isUserInbox());
}

TEST(NotificationModelTest, FormattedTimeCountsWholeUnitsElapsed) {
  const NotificationModel model =
      NotificationModel::fromJson(Json::parse(R"({"created_at": "2024-01-01T00:00:00Z"})"));
  const QDateTime created = model.createdAt();
  struct Case {
    qint64 seconds;
    const char* text;
  };
  const qint64 minute = 60;
  const qint64 hour = 60 * minute;
  const qint64 day = 24 * hour;
  const Case cases[] = {
      {-5 * day, "刚刚"},
      {0, "刚刚"},
      {59, "刚刚"},
      {minute, "1分钟前"},
      {59 * minute + 59, "59分钟前"},
      {hour, "1小时前"},
      {day - 1, "23小时前"},
      {day, "1天前"},
      {30 * day, "30天前"},
      {31 * day, "1个月前"},
      {365 * day, "12个月前"},
      {366 * day, "1年前"},
      {800 * day, "2年前"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(model.formattedTime(created.addSecs(c.seconds)), QString::fromUtf8(c.text))
        << c.seconds;
  }
}

TEST(UnreadCountsTest, EntriesAreConvertedOneByOne) {
  const UnreadCounts counts = unreadCountsFromJson(Json::parse(
      R"({"update": "3", "system": null, "total": 7.9, "comment_reply": "x", "feedback_reply": -2.5})"));
  const UnreadCounts expected = {
      {"update", 3}, {"system", 0}, {"total", 7}, {"comment_reply", 0}, {"feedback_reply", -2}};
  EXPECT_EQ(counts, expected);
  EXPECT_TRUE(unreadCountsFromJson(Json::parse("[1, 2]")).empty());
}

}  // namespace
}  // namespace vorn
