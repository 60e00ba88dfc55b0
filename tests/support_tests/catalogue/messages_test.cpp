// Comments and their reply notifications, notifications' read marks, feedback.
#include "support_tests/catalogue/catalogue_fixture.h"

namespace vorn::testing {
namespace {

using Json = vorn::Json;

class MessagesTest : public CatalogueTest {
 protected:
  void SetUp() override {
    catalogue().events().setListener([this](qint64 userId, const QString& type, const Json&) {
      events_.append(QStringLiteral("%1:%2").arg(userId).arg(type));
    });
  }
  QStringList events_;
};

TEST_F(MessagesTest, RepliesNotifyTheAuthorTheyAnswer) {
  // viewer1 (101) has no password in the sample data: give one to sign in.
  Account& viewer = catalogue().accounts().addAccount("replier", "reply-pass", "回复者");
  const QString replier = signIn("replier", "reply-pass");
  const QString demo = signIn();

  const Result root =
      call("POST", "/api/comments", Json{{"video_id", 1020}, {"content", "  星港好看  "}}, demo);
  ASSERT_EQ(root.code(), 0);
  EXPECT_EQ(root.data()["content"], "星港好看");
  const qint64 rootId = root.data()["id"];

  const Result reply =
      call("POST", "/api/comments",
           Json{{"video_id", "1020"}, {"content", "同意"}, {"parent_id", rootId}}, replier);
  ASSERT_EQ(reply.code(), 0);
  EXPECT_EQ(reply.data()["parent_id"], rootId);
  EXPECT_TRUE(events_.contains("1:comment_reply"));
  EXPECT_TRUE(events_.contains("1:unread_count"));

  const Json inbox =
      call("GET", "/api/user/notifications?page=1&page_size=20&type=comment_reply", nullptr, demo)
          .data()["items"];
  ASSERT_FALSE(inbox.empty());
  EXPECT_EQ(inbox[0]["title"], "回复者 回复了你的评论");
  const Json extra = Json::parse(inbox[0]["extra_data"].get<std::string>());
  EXPECT_EQ(extra["video_id"], 1020);
  EXPECT_EQ(extra["comment_id"], reply.data()["id"]);
  EXPECT_EQ(extra["parent_comment_id"], rootId);

  // A reply to a reply stays under the root and notifies the reply's author.
  events_.clear();
  const Result nested = call("POST", "/api/comments",
                             Json{{"video_id", 1020},
                                  {"content", "+1"},
                                  {"parent_id", reply.data()["id"]},
                                  {"reply_to_comment_id", reply.data()["id"]}},
                             demo);
  EXPECT_EQ(nested.data()["parent_id"], rootId);
  EXPECT_EQ(nested.data()["reply_to_nickname"], "回复者");
  EXPECT_TRUE(events_.contains(QStringLiteral("%1:comment_reply").arg(viewer.id)));

  const Json page = call("GET", "/api/comments?video_id=1020&page=1&limit=20&sort=newest").data();
  EXPECT_EQ(page["comments"][0]["id"], rootId);
  EXPECT_EQ(page["comments"][0]["replies_count"], 2);
  const Json replies =
      call("GET", QStringLiteral("/api/comments/%1/replies?page=1&limit=10").arg(rootId)).data();
  EXPECT_EQ(replies["replies"].size(), 2u);
}

TEST_F(MessagesTest, CommentRefusals) {
  const QString demo = signIn();
  struct Case {
    Json body;
    int status;
  };
  const std::vector<Case> cases = {
      {Json{{"video_id", 1001}, {"content", "   "}}, 422},
      {Json{{"video_id", 1001}, {"content", std::string(501 * 3, 'a')}}, 422},
      {Json{{"video_id", 99999}, {"content", "hi"}}, 404},
      {Json{{"video_id", 1001}, {"content", "hi"}, {"parent_id", 99999}}, 404},
      // Comment 1 belongs to another video.
      {Json{{"video_id", 1044}, {"content", "hi"}, {"parent_id", 1}}, 422},
  };
  for (const Case& entry : cases) {
    SCOPED_TRACE(entry.body.dump().substr(0, 80));
    EXPECT_EQ(call("POST", "/api/comments", entry.body, demo).status, entry.status);
  }
  EXPECT_EQ(call("GET", "/api/comments?video_id=99999").status, 404);
  EXPECT_EQ(call("GET", "/api/comments").status, 422);
  EXPECT_EQ(call("GET", "/api/comments/99999/replies").status, 404);
}

TEST_F(MessagesTest, LikesCountOncePerUserAndHottestFollowsThem) {
  const QString demo = signIn();
  const QString vip = signIn("vip", "vip123456");
  const Json before =
      call("GET", "/api/comments?video_id=1001&sort=newest", nullptr, demo).data()["comments"];
  const Json& last = before.back();
  const qint64 id = last["id"];
  const qint64 likes = last["likes_count"];

  EXPECT_EQ(call("POST", QStringLiteral("/api/comments/%1/like").arg(id), nullptr, demo)
                .data()["likes_count"],
            likes + 1);
  EXPECT_EQ(call("POST", QStringLiteral("/api/comments/%1/like").arg(id), nullptr, demo)
                .data()["likes_count"],
            likes + 1);
  EXPECT_EQ(call("POST", QStringLiteral("/api/comments/%1/like").arg(id), nullptr, vip)
                .data()["likes_count"],
            likes + 2);
  EXPECT_EQ(call("DELETE", QStringLiteral("/api/comments/%1/like").arg(id), nullptr, demo)
                .data()["likes_count"],
            likes + 1);
  EXPECT_EQ(call("POST", "/api/comments/99999/like", nullptr, demo).status, 404);

  const Json hottest =
      call("GET", "/api/comments?video_id=1001&sort=hottest", nullptr, vip).data()["comments"];
  for (std::size_t i = 1; i < hottest.size(); ++i) {
    EXPECT_GE(hottest[i - 1]["likes_count"].get<qint64>(), hottest[i]["likes_count"].get<qint64>());
  }
  bool likedSeen = false;
  for (const Json& comment : hottest) {
    if (comment["id"] == id) likedSeen = comment["is_liked"] == true;
  }
  EXPECT_TRUE(likedSeen);
}

TEST_F(MessagesTest, ReadMarksAreKeptPerAccountAndCounted) {
  const QString demo = signIn();
  const QString vip = signIn("vip", "vip123456");
  const Json counts = call("GET", "/api/user/notifications/unread-count", nullptr, demo).data();
  // Four active global notices (one is switched off), two inbox replies.
  EXPECT_EQ(counts["system"], 2);
  EXPECT_EQ(counts["update"], 2);
  EXPECT_EQ(counts["feedback_reply"], 1);
  EXPECT_EQ(counts["comment_reply"], 1);
  EXPECT_EQ(counts["total"], 6);

  ASSERT_EQ(call("PUT", "/api/notifications/1/read", nullptr, demo).code(), 0);
  ASSERT_EQ(call("PUT", "/api/user/notifications/1002/read", nullptr, demo).code(), 0);
  EXPECT_EQ(call("PUT", "/api/notifications/999/read", nullptr, demo).status, 404);
  EXPECT_EQ(call("PUT", "/api/user/notifications/1/read", nullptr, demo).status, 404)
      << "a global notice is not in the inbox";

  const Json after = call("GET", "/api/user/notifications/unread-count", nullptr, demo).data();
  EXPECT_EQ(after["system"], 1);
  EXPECT_EQ(after["comment_reply"], 0);
  EXPECT_EQ(call("GET", "/api/user/notifications/unread-count", nullptr, vip).data()["system"], 2);

  const Json global =
      call("GET", "/api/notifications?page=1&page_size=20", nullptr, demo).data()["notifications"];
  for (const Json& notice : global) {
    EXPECT_EQ(notice["is_read"], notice["id"] == 1) << notice.dump();
  }

  EXPECT_EQ(call("PUT", "/api/notifications/read-all?type=update", nullptr, demo).data()["marked"],
            2);
  EXPECT_EQ(call("GET", "/api/user/notifications/unread-count", nullptr, demo).data()["update"], 0);
}

TEST_F(MessagesTest, FeedbackIsCheckedStoredAndAnswered) {
  const QString demo = signIn();
  struct Case {
    Json body;
    const char* msg;
  };
  const std::vector<Case> refused = {
      {Json{{"feedback_type", "其他问题"}, {"content", "  "}}, "请填写反馈内容"},
      {Json{{"feedback_type", "其他问题"}, {"content", "ok"}, {"contact", "not-an-address"}},
       "请输入有效的邮箱地址"},
  };
  for (const Case& entry : refused) {
    const Result result = call("POST", "/api/feedback/submit", entry.body, demo);
    EXPECT_EQ(result.status, 422);
    EXPECT_EQ(result.msg(), QString::fromUtf8(entry.msg));
  }

  const Result sent = call("POST", "/api/feedback/submit",
                           Json{{"feedback_type", "发现BUG"},
                                {"content", "进度条偶尔跳回开头"},
                                {"contact", "someone@example.com"},
                                {"device_info", Json{{"client", "desktop"}}}},
                           demo);
  ASSERT_EQ(sent.code(), 0);
  const qint64 id = sent.data()["id"];
  const Json history =
      call("GET", "/api/user/feedback/history?page=1&page_size=50", nullptr, demo).data();
  ASSERT_EQ(history["items"][0]["id"], id);
  EXPECT_EQ(history["items"][0]["status"], "pending");
  EXPECT_EQ(history["items"][0]["admin_remark"], nullptr);

  ASSERT_TRUE(catalogue().messages().answerFeedback(id, "resolved", "已在下个版本修复"));
  const Json answered = call("GET", "/api/user/feedback/history", nullptr, demo).data()["items"][0];
  EXPECT_EQ(answered["status"], "resolved");
  EXPECT_EQ(answered["admin_remark"], "已在下个版本修复");
  EXPECT_TRUE(events_.contains("1:feedback_reply"));
  const Json inbox =
      call("GET", "/api/user/notifications?type=feedback_reply", nullptr, demo).data()["items"][0];
  EXPECT_EQ(Json::parse(inbox["extra_data"].get<std::string>())["feedback_id"], id);

  // Guests may send feedback; it shows in no account's history.
  EXPECT_EQ(call("POST", "/api/feedback/submit", Json{{"content", "来自游客"}}).code(), 0);
}

TEST_F(MessagesTest, FeedbackIsLimitedToFiveInTenMinutes) {
  const QString demo = signIn();
  for (int i = 0; i < 5; ++i) {
    ASSERT_EQ(
        call("POST", "/api/feedback/submit", Json{{"content", "第" + std::to_string(i)}}, demo)
            .code(),
        0);
  }
  const Result limited = call("POST", "/api/feedback/submit", Json{{"content", "再来"}}, demo);
  EXPECT_EQ(limited.status, 429);
  EXPECT_EQ(limited.msg(), QStringLiteral("提交频率过高，请稍后再试"));
  catalogue().clock().advance(std::chrono::minutes(10));
  EXPECT_EQ(call("POST", "/api/feedback/submit", Json{{"content", "再来"}}, demo).code(), 0);
}

TEST_F(MessagesTest, CustomPagesForMembersShowOnlyWhenSignedIn) {
  const auto titles = [this](const QString& token) {
    QStringList result;
    const Result reply = call("GET", "/api/desktop/custom-pages", nullptr, token);
    for (const Json& page : reply.data()) {
      result.append(QString::fromStdString(page["title"].get<std::string>()));
      EXPECT_FALSE(page.contains("audience"));
    }
    return result;
  };
  EXPECT_FALSE(titles({}).contains(QStringLiteral("会员权益")));
  EXPECT_TRUE(titles(signIn()).contains(QStringLiteral("会员权益")));
}

}  // namespace
}  // namespace vorn::testing
