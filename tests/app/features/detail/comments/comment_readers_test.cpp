#include "app/features/detail/comments/comment_readers.h"

#include <gtest/gtest.h>

#include "platform/core/json.h"

namespace vorn {
namespace {

using namespace comment_readers;

Json readerJson(const char* text) { return Json::parse(text); }

TEST(CommentReadersTest, ReadFirstPresentKeyAndParseNumbersFromText) {
  const Json comment = readerJson(R"({"id": "17", "parentId": "3", "likeCount": "x",
      "likeCount2": 1, "likesCount": "12", "reply_count": 4, "isLiked": true,
      "createdAt": "昨天", "content": "好看"})");
  EXPECT_EQ(commentId(comment), 17);
  EXPECT_EQ(commentParentId(comment), 3);
  EXPECT_EQ(commentCount(comment, "likes_count"), 12);
  EXPECT_EQ(commentCount(comment, "replies_count"), 4);
  EXPECT_TRUE(commentIsLiked(comment));
  EXPECT_EQ(commentCreatedAt(comment), "昨天");
  EXPECT_EQ(commentContent(comment), "好看");

  // Null parents are skipped; a parent that is not an integer is a root.
  EXPECT_EQ(commentParentId(readerJson(R"({"parent_id": null, "parentCommentId": 9})")), 9);
  EXPECT_EQ(commentParentId(readerJson(R"({"parent_id": "abc", "parentId": 9})")), 0);
  EXPECT_EQ(commentId(readerJson(R"({"id": 1.5})")), 0);
  EXPECT_EQ(commentCount(readerJson(R"({"likes_count": "n/a", "like_count": 7})"), "likes_count"), 7);
  EXPECT_FALSE(commentIsLiked(readerJson(R"({"is_liked": 1})")));
  EXPECT_EQ(commentReplies(readerJson(R"({"replies": [1, {"id": 2}, "x"]})")).size(), 1u);
  EXPECT_TRUE(commentReplies(readerJson(R"({"replies": {"id": 2}})")).empty());
}

TEST(CommentReadersTest, NamesAndAvatars) {
  struct Case {
    const char* comment;
    const char* name;
  };
  const Case cases[] = {
      {R"({"user": {"nickname": "  小满 ", "name": "x"}})", "小满"},
      {R"({"user": {"nickname": " ", "name": " 阿土 "}})", " 阿土 "},
      {R"({"user": {"nickname": ""}})", "用户"},
      {R"({"user": "x", "nickname": ""})", ""},
      {R"({"nickname": "138-1234-5678"})", "138****5678"},
      {R"({})", "用户"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(commentUserName(readerJson(c.comment)), QString::fromUtf8(c.name)) << c.comment;
  }
  EXPECT_EQ(commentReplyTargetName(readerJson(R"({"replyToNickname": " 13912345678 "})")),
            "139****5678");
  EXPECT_EQ(commentReplyTargetName(readerJson(R"({})")), "");

  const Json top = readerJson(R"({"avatar": "//img/a.png"})");
  EXPECT_EQ(commentAvatarUrl(top), "//img/a.png");
  EXPECT_EQ(commentUserAvatarUrl(top), "");
  EXPECT_EQ(commentAvatarUrl(readerJson(R"({"user": {"avatar": "u.png"}, "avatar": "a.png"})")),
            "u.png");
  EXPECT_EQ(avatarFallbackLetter(QStringLiteral("小满")), "小");
  EXPECT_EQ(avatarFallbackLetter(QString()), "访");
  // A character outside the basic plane gives its first UTF-16 unit.
  EXPECT_EQ(avatarFallbackLetter(QStringLiteral("😀x")).size(), 1);
}

TEST(CommentReadersTest, MasksMobileNumbersOnly) {
  struct Case {
    const char* input;
    const char* shown;
  };
  const Case cases[] = {
      {"138-1234-5678", "138****5678"},
      {"+86 138 1234 5678", "+86138****5678"},
      {"8613812345678", "86138****5678"},
      {"12812345678", "12812345678"},
      {"小满", "小满"},
      {"138 1234 567", "138 1234 567"},
      {"+8613912345678", "+86139****5678"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(maskPhoneNumber(QString::fromUtf8(c.input)), QString::fromUtf8(c.shown)) << c.input;
  }
}

// Each case: the flat list, then the roots as "id:reply ids" lines.
TEST(CommentReadersTest, ThreadsAFlatList) {
  struct Case {
    const char* what;
    const char* flat;
    std::vector<std::string> roots;
  };
  const Case cases[] = {
      {"replies under their roots, in list order",
       R"([{"id": 1}, {"id": 2, "parent_id": 1}, {"id": 3}, {"id": 4, "parent_id": 1}])",
       {"1:2,4", "3:"}},
      {"a reply whose parent is on an earlier page is dropped",
       R"([{"id": 5, "parent_id": 1}, {"id": 6}])", {"6:"}},
      {"a root that comes twice is shown twice; the later one holds the replies",
       R"([{"id": 1}, {"id": 1}, {"id": 2, "parent_id": 1}])", {"1:", "1:2"}},
      {"a reply to a reply hangs under that reply, not shown on the root",
       R"([{"id": 1}, {"id": 2, "parent_id": 1}, {"id": 3, "parent_id": 2}])", {"1:2"}},
      {"a reply already held is not appended again",
       R"([{"id": 1, "replies": [{"id": 2, "parent_id": 1}, 7]}, {"id": 2, "parent_id": 1},
          {"id": 8, "parent_id": 1}])",
       {"1:2,8"}},
  };
  for (const Case& c : cases) {
    const Json roots = organizeComments(Json::parse(c.flat));
    std::vector<std::string> shown;
    for (const Json& root : roots) {
      std::string line = std::to_string(commentId(root)) + ":";
      const Json replies = root.value("replies", Json::array());
      for (std::size_t index = 0; index < replies.size(); ++index) {
        if (index > 0) line += ",";
        line += std::to_string(commentId(replies[index]));
      }
      shown.push_back(line);
    }
    EXPECT_EQ(shown, c.roots) << c.what;
  }
}

}  // namespace
}  // namespace vorn
