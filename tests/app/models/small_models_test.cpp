#include <gtest/gtest.h>

#include "app/models/feedback_history_response.h"
#include "app/models/feedback_record_model.h"
#include "app/models/rotate_captcha_model.h"
#include "platform/core/errors.h"

namespace vorn {
namespace {

using Json = vorn::Json;

TEST(RotateCaptchaModelTest, TextsOrNullAreReadAndOtherKindsRefused) {
  const RotateCaptchaModel captcha = RotateCaptchaModel::fromJson(
      Json::parse(R"({"id":"c1","master_image":"iVBOR","thumb_image":null})"));
  EXPECT_EQ(captcha.id, "c1");
  EXPECT_EQ(captcha.masterImage, "iVBOR");
  EXPECT_EQ(captcha.thumbImage, "");

  for (const char* bad : {R"({"id":7})", R"({"master_image":["a"]})", R"([])"}) {
    EXPECT_THROW(RotateCaptchaModel::fromJson(Json::parse(bad)), platform::FormatError) << bad;
  }
}

QDateTime localFromUtcMs(qint64 ms) { return QDateTime::fromMSecsSinceEpoch(ms).toLocalTime(); }

TEST(FeedbackRecordModelTest, ServerValuesAreReadLeniently) {
  struct Case {
    const char* json;
    std::int64_t id;
    QString type;
    QString content;
    FeedbackStatus status;
    std::optional<QString> remark;
    bool hasReply;
    QDateTime created;
    QDateTime updated;
  };
  const QDateTime epoch = localFromUtcMs(0);
  const QDateTime created = localFromUtcMs(1704164400000);  // 2024-01-02T03:00:00Z
  const QDateTime updated = localFromUtcMs(1704168000000);  // 2024-01-02T04:00:00Z
  const Case cases[] = {
      {R"({"id":12.9,"feedback_type":"播放问题","content":"卡顿","status":"resolved","admin_remark":"已修复","created_at":"2024-01-02T03:00:00Z","updated_at":"2024-01-02T04:00:00Z"})",
       12, "播放问题", "卡顿", FeedbackStatus::resolved, "已修复", true, created, updated},
      {R"({"id":"34","feedback_type":null,"content":null,"status":null,"admin_remark":"   ","created_at":"2024-01-02T03:00:00Z"})",
       34, "其他问题", "", FeedbackStatus::pending, "   ", false, created, created},
      {R"({"id":"x","feedback_type":5,"status":"processing","created_at":"yesterday","updated_at":null})",
       0, "5", "", FeedbackStatus::processing, std::nullopt, false, epoch, epoch},
      {R"({"status":"done","updated_at":"2024-01-02T04:00:00Z"})", 0, "其他问题", "",
       FeedbackStatus::pending, std::nullopt, false, epoch, updated},
      {R"({"status":"closed"})", 0, "其他问题", "", FeedbackStatus::closed, std::nullopt, false,
       epoch, epoch},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    const FeedbackRecordModel record = FeedbackRecordModel::fromJson(Json::parse(c.json));
    EXPECT_EQ(record.id, c.id);
    EXPECT_EQ(record.feedbackType, c.type);
    EXPECT_EQ(record.content, c.content);
    EXPECT_EQ(record.status, c.status);
    EXPECT_EQ(record.adminRemark, c.remark);
    EXPECT_EQ(record.hasAdminReply(), c.hasReply);
    EXPECT_EQ(record.createdAt, c.created);
    EXPECT_EQ(record.updatedAt, c.updated);
  }
  EXPECT_EQ(feedbackStatusLabel(FeedbackStatus::processing), "处理中");
}

TEST(FeedbackHistoryResponseTest, OnlyMapsBecomeRecordsAndOnlyTrueMeansMore) {
  const FeedbackHistoryResponse page = FeedbackHistoryResponse::fromJson(
      Json::parse(R"({"items":[{"id":1},"skip",null,{"id":2}],"has_more":true})"));
  ASSERT_EQ(page.items.size(), 2u);
  EXPECT_EQ(page.items[1].id, 2);
  EXPECT_TRUE(page.hasMore);

  for (const char* data : {R"({"items":{},"has_more":1})", R"({"has_more":"true"})", "null"}) {
    const FeedbackHistoryResponse other = FeedbackHistoryResponse::fromJson(Json::parse(data));
    EXPECT_TRUE(other.items.empty()) << data;
    EXPECT_FALSE(other.hasMore) << data;
  }
}

}  // namespace
}  // namespace vorn
