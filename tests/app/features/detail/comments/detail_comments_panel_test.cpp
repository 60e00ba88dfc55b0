#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>

#include "app/drawn_colours.h"
#include "app/features/detail/comments/comment_like_button.h"
#include "app/features/detail/comments/comment_readers.h"
#include "app/features/detail/comments/comment_text_field.h"
#include "app/plain_text_expectations.h"
#include "app/theme/app_theme.h"
#include "app/theme/detail_metrics.h"
#include "app/typography_sweep.h"
#include "app/utils/safe_error.h"
#include "comments_test_support.h"
#include "platform/async/fire_and_forget.h"

namespace vorn::testing {
namespace {

using comment_readers::commentCount;
using comment_readers::commentId;
using Composer = DetailCommentsController::Composer;
using platform::fireAndForget;

QString networkFailureText() {
  return safeErrorKindDefaultMessage(SafeErrorKind::network) + QStringLiteral("（NET-001）");
}

// The id of the demo thread with many replies: the newest root of the video.
qint64 newestRootId(const DetailScreenState& state) { return commentId(state.comments[0]); }

TEST_F(DetailCommentsTest, PagesAndPostsAgainstTheCatalogue) {
  signIn();
  QWidget* panel = makePanel();
  run(controller->loadComments());
  settle();
  const int total = state.commentTotal;
  ASSERT_GE(total, 25);
  EXPECT_EQ(shownItems(panel), 20);
  EXPECT_EQ(textOf(panel, "commentTotal"), QString::number(total) + " 条讨论");

  click(child(panel, "commentsLoadMore"));
  ASSERT_TRUE(eventually([&] {
    settle();
    return shownItems(panel) == total;
  }));
  EXPECT_EQ(child(panel, "commentsLoadMore"), nullptr);

  // A new comment: the message, the comment first after the reload, one more.
  auto* input = child<QPlainTextEdit>(panel, "commentInput");
  input->setPlainText("  好看  ");
  click(child(panel, "commentSubmit"));
  ASSERT_TRUE(eventually([&] { return !state.isSubmittingComment; }));
  settle();
  EXPECT_EQ(snack(), "评论发布成功");
  EXPECT_EQ(input->toPlainText(), "");
  EXPECT_EQ(state.commentTotal, total + 1);
  EXPECT_EQ(textOf(item(panel, 0), "commentContent"), "好看");
  EXPECT_EQ(shownItems(panel), 20);
}

TEST_F(DetailCommentsTest, ARepliedReplyNamesItsAuthorAndLikesReachTheService) {
  signIn();
  QWidget* panel = makePanel();
  run(controller->loadComments());
  settle();

  // A reply to the first reply of the long thread reads "回复" + its author.
  const Json thread = state.comments[0];
  const qint64 threadId = commentId(thread);
  const Json firstReply = comment_readers::commentReplies(thread)[0];
  const QString answered = comment_readers::commentUserName(firstReply);
  controller->startReply(thread, firstReply);
  settle();
  auto* replyInput = child<QPlainTextEdit>(panel, "inlineReplyInput");
  ASSERT_NE(replyInput, nullptr);
  EXPECT_EQ(textOf(panel, "inlineReplyTarget"), "回复 " + answered);
  replyInput->setPlainText("同意楼上");
  click(child(panel, "inlineReplySubmit"));
  ASSERT_TRUE(eventually([&] { return !state.isSubmittingComment; }));
  EXPECT_FALSE(state.replyParentId);
  settle();
  ASSERT_EQ(commentId(state.comments[0]), threadId);
  click(child(item(panel, 0), "commentExpand"));
  ASSERT_TRUE(eventually([&] { return state.replyPages.value(threadId) == 1; }));
  run(controller->loadMoreReplies(threadId));
  settle();
  bool found = false;
  for (QLabel* text : panel->findChildren<QLabel*>("replyText")) {
    if (!text->text().contains("同意楼上")) continue;
    found = true;
    EXPECT_TRUE(text->text().contains(("回复" + answered + "：").toHtmlEscaped()))
        << text->text().toStdString();
  }
  EXPECT_TRUE(found);

  // Like and unlike: the next load returns the changed count.
  run(controller->loadComments());
  settle();
  const qint64 likes = commentCount(state.comments[2], "likes_count");
  const qint64 likedId = commentId(state.comments[2]);
  const auto likers = [&] { return catalogue->comments().comment(likedId)->likedBy.size(); };
  click(child(item(panel, 2), "commentLike"));
  EXPECT_EQ(commentCount(state.comments[2], "likes_count"), likes + 1);
  ASSERT_TRUE(eventually([&] { return likers() == 1; }));
  run(controller->loadComments());
  EXPECT_EQ(commentCount(state.comments[2], "likes_count"), likes + 1);
  EXPECT_TRUE(comment_readers::commentIsLiked(state.comments[2]));
  settle();
  click(child(item(panel, 2), "commentLike"));
  ASSERT_TRUE(eventually([&] { return likers() == 0; }));
  run(controller->loadComments());
  EXPECT_EQ(commentCount(state.comments[2], "likes_count"), likes);
  EXPECT_EQ(sealed.innerRequestsTo("/api/comments/" + QString::number(likedId) + "/like")[1].method, "DELETE");
}

TEST_F(DetailCommentsTest, RepliesExpandMergeAndReportFailures) {
  signIn();
  Json root = {{"id", 900}, {"content", "根"}, {"replies_count", 5},
               {"replies", Json::array({{{"id", 901}, {"parent_id", 900}, {"content", "一"}}})}};
  Json page = {{"comments", Json::array({root})}, {"current_page", 1}, {"last_page", 1},
               {"total", 1}};
  answerComments(FakeReply::json(ok(page)));
  Json replies = Json::array();
  for (int id = 901; id <= 905; ++id) replies.push_back({{"id", id}, {"parent_id", 900}, {"content", "r"}});
  router->setOverride("GET", "/api/comments/{id}/replies",
                      FakeReply::json(ok({{"replies", replies}, {"current_page", 1}, {"last_page", 3}})));
  QWidget* panel = makePanel();
  run(controller->loadComments());
  settle();
  EXPECT_EQ(textOf(panel, "commentExpand"), "展开更多回复 · 共5条");
  EXPECT_EQ(panel->findChildren<QWidget*>(QRegularExpression("^commentReplyItem_")).size(), 1);

  click(child(panel, "commentExpand"));
  ASSERT_TRUE(eventually([&] { return state.replyPages.value(900) == 1; }));
  settle();
  EXPECT_EQ(sealed.innerRequestsTo("/api/comments/900/replies")[0].queryValue("page"), "1");
  EXPECT_EQ(comment_readers::commentReplies(state.comments[0]).size(), 5u);
  EXPECT_EQ(panel->findChildren<QWidget*>(QRegularExpression("^commentReplyItem_")).size(), 5);
  EXPECT_EQ(child(panel, "commentExpand"), nullptr);
  EXPECT_EQ(textOf(panel, "commentLoadMoreReplies"), "加载更多回复");

  // A failing further page: its text with "，点击重试"; the held replies stay.
  router->setOverride("GET", "/api/comments/{id}/replies",
                      FakeReply::json({{"code", 500}, {"msg", "服务繁忙"}}));
  settle();
  click(child(panel, "commentLoadMoreReplies"));
  ASSERT_TRUE(eventually([&] { return state.replyErrors.contains(900); }));
  settle();
  EXPECT_EQ(textOf(panel, "commentReplyError"), networkFailureText() + "，点击重试");
  EXPECT_EQ(sealed.innerRequestsTo("/api/comments/900/replies").back().queryValue("page"), "2");
  EXPECT_EQ(comment_readers::commentReplies(state.comments[0]).size(), 5u);
}

TEST_F(DetailCommentsTest, AnOrderChangeDropsTheLateResultOfTheOldOrder) {
  keepHeldRequestsWaiting();
  auto gate = std::make_shared<ReplyGate>();
  router->setOverride("GET", "/api/comments", [this, gate](const RecordedRequest& request) {
    const QString sort = request.queryValue("sort");
    FakeReply reply = FakeReply::json(ok(catalogue->comments().page(kBusyVideo, sort, 1, 20, 0)));
    if (sort == "newest") reply.gate = gate;
    return reply;
  });
  makeController();
  fireAndForget(controller->loadComments());
  ASSERT_TRUE(eventually([&] { return commentRequests() == 1; }));
  controller->chooseSort("hottest");
  ASSERT_TRUE(eventually([&] { return !state.isLoadingComments; }));
  const Json hottest = state.comments;
  gate->open();
  QTest::qWait(100);
  EXPECT_EQ(state.comments, hottest);
  EXPECT_FALSE(state.isLoadingComments);
  EXPECT_GE(commentCount(state.comments[0], "likes_count"), commentCount(state.comments[1], "likes_count"));
}

// In the light theme with bold text, where both orders are drawn in the same
// weight, the current order's chip stands out as a selected filter chip does:
// its text in the accent on a light fill of it. The other order stays a plain
// text in the secondary colour.
TEST_F(DetailCommentsTest, TheCurrentOrderChipIsDrawnInTheAccent) {
  theme.setMode(ThemeMode::light);
  theme.setTypography({DesktopFontFamily::system, DesktopFontWeight::bold,
                       infoOf(DesktopFontScale::standard).factor});
  AppTheme::applyToWindow(host.get(), theme.theme());
  QWidget* panel = makePanel();
  run(controller->loadComments());
  settle();
  const QColor accent = QColor::fromRgba(AppTheme::kAccent);
  const QColor secondary = theme.theme().colors.textSecondary;
  // The colours a chip drew over the panel, and the panel's own beside it.
  const auto drawn = [panel](QWidget* chip) {
    return panel->grab(QRect(chip->mapTo(panel, QPoint()), chip->size())).toImage();
  };
  const auto nearest = [](const QImage& image, const QColor& colour) {
    int gap = 3 * 255;
    for (int y = 0; y < image.height(); ++y) {
      for (int x = 0; x < image.width(); ++x)
        gap = std::min(gap, colourGap(image.pixelColor(x, y), colour));
    }
    return gap;
  };
  for (const QString sort : {QStringLiteral("newest"), QStringLiteral("hottest")}) {
    SCOPED_TRACE(sort.toStdString());
    controller->chooseSort(sort);
    ASSERT_TRUE(eventually([&] { return !state.isLoadingComments && state.commentSort == sort; }));
    settle();
    auto* hottest = child<QPushButton>(panel, "commentSortHottest");
    auto* newest = child<QPushButton>(panel, "commentSortNewest");
    ASSERT_TRUE(hottest && newest);
    QPushButton* current = sort == QStringLiteral("hottest") ? hottest : newest;
    QPushButton* other = current == hottest ? newest : hottest;
    // In the panel's margin, before the first chip.
    const QColor ground = panel->grab().toImage().pixelColor(hottest->mapTo(panel, QPoint()) +
                                                             QPoint(-4, hottest->height() / 2));

    const QImage chosen = drawn(current);
    QColor expectedFill = accent;
    const double tint = detail_metrics::kSortChipTint;
    expectedFill.setRgbF(ground.redF() + (accent.redF() - ground.redF()) * tint,
                         ground.greenF() + (accent.greenF() - ground.greenF()) * tint,
                         ground.blueF() + (accent.blueF() - ground.blueF()) * tint);
    const QColor fill = chosen.pixelColor(4, chosen.height() / 2);
    EXPECT_LT(colourGap(fill, expectedFill), 12)
        << fill.name().toStdString() << " for " << expectedFill.name().toStdString();
    EXPECT_LT(nearest(chosen, accent), 40) << "the current order's text is in the accent";

    const QImage plain = drawn(other);
    EXPECT_LT(colourGap(plain.pixelColor(4, plain.height() / 2), ground), 6);
    EXPECT_LT(nearest(plain, secondary), 40);
    EXPECT_GT(nearest(plain, accent), 100) << "the other order shows no accent";
  }
}

TEST_F(DetailCommentsTest, PostingRefusesWhatIsNotSent) {
  struct Case {
    const char* what;
    QString text;
    bool signedIn;
    const char* message;
    bool sent;
  };
  const QString plane2 = QString::fromUcs4(U"😀");
  const Case cases[] = {
      {"empty", "   \n ", true, "请输入评论内容", false},
      {"500 units", QString(500, QChar(u'好')), true, "评论发布成功", true},
      {"501 units with characters outside the basic plane", plane2 + QString(499, QChar(u'a')),
       true, "评论内容不能超过500个字符", false},
      {"signed out", "好看", false, "登录后才能发表评论", false},
  };
  for (const Case& c : cases) {
    if (c.signedIn && !controller) signIn();
    if (!c.signedIn) expectValue(mainAuth().logout());
    makeController();
    const int before = commentRequests();
    const int logins = *loginCalls;
    controller->setDraft(Composer::main, c.text);
    QString message;
    auto connection = QObject::connect(controller.get(), &DetailCommentsController::messageRequested,
                                       [&](const QString& text) { if (message.isEmpty()) message = text; });
    run(controller->submitComment());
    EXPECT_EQ(message, c.message) << c.what;
    EXPECT_EQ(commentRequests() > before, c.sent) << c.what;
    EXPECT_EQ(*loginCalls - logins, c.signedIn ? 0 : 1) << c.what;
    QObject::disconnect(connection);
  }
}

TEST_F(DetailCommentsTest, LikesReadIsLikedAloneAndRestoreOnlyWhereTheCommentStands) {
  keepHeldRequestsWaiting();
  signIn();
  Json page = {{"comments", Json::array({{{"id", 1}, {"isLiked", true}, {"likes_count", 3}},
                                         {{"id", 2}, {"likes_count", 0}, {"is_liked", true}}})},
               {"total", 2}};
  answerComments(FakeReply::json(ok(page)));
  router->setOverride("POST", "/api/comments/{id}/like", FakeReply::json(ok()));
  router->setOverride("DELETE", "/api/comments/{id}/like", FakeReply::json(ok()));
  QWidget* panel = makePanel();
  run(controller->loadComments());
  settle();
  EXPECT_EQ(state.commentPage, 1);
  EXPECT_EQ(state.commentLastPage, 1);
  EXPECT_EQ(child(panel, "commentsLoadMore"), nullptr);
  auto* like = qobject_cast<CommentLikeButton*>(child(item(panel, 0), "commentLike"));
  ASSERT_NE(like, nullptr);
  EXPECT_TRUE(like->liked());

  run(controller->toggleCommentLike(0));
  EXPECT_EQ(sealed.innerRequestsTo("/api/comments/1/like").back().method, "POST");
  EXPECT_EQ(commentCount(state.comments[0], "likes_count"), 4);
  // Unlike at 0 stays at 0.
  run(controller->toggleCommentLike(1));
  EXPECT_EQ(sealed.innerRequestsTo("/api/comments/2/like").back().method, "DELETE");
  EXPECT_EQ(commentCount(state.comments[1], "likes_count"), 0);

  // A like that fails after a refresh shrank the list restores nothing.
  auto gate = std::make_shared<ReplyGate>();
  FakeReply refused = FakeReply::json({{"code", 1}, {"msg", "x"}});
  refused.gate = gate;
  router->setOverride("POST", "/api/comments/{id}/like", refused);
  fireAndForget(controller->toggleCommentLike(1));
  answerComments(FakeReply::json(ok({{"comments", Json::array({{{"id", 7}}})}})));
  run(controller->loadComments());
  gate->open();
  ASSERT_TRUE(eventually([&] { return !snack().isEmpty(); }));
  EXPECT_EQ(state.comments.size(), 1u);
  EXPECT_EQ(commentId(state.comments[0]), 7);
  EXPECT_EQ(snack(), networkFailureText());
}

TEST_F(DetailCommentsTest, FailuresShowTheSafeNetworkText) {
  const QString shown = networkFailureText();
  const FakeReply replies[] = {
      FakeReply::json({{"code", 1}, {"msg", "评论已关闭"}}),
      FakeReply::json({{"code", 1}, {"message", "评论已关闭"}}),
      FakeReply::json({{"code", 1}, {"data", {{"error", "评论已关闭"}}}}),
      FakeReply::json({{"code", 1}}),
      FakeReply::text("<html>oops</html>"),
  };
  QWidget* panel = makePanel();
  for (const FakeReply& reply : replies) {
    answerComments(reply);
    run(controller->loadComments());
    settle();
    EXPECT_EQ(textOf(panel, "commentsErrorText"), shown);
    ASSERT_NE(child(panel, "commentsReload"), nullptr);
  }
  // A failing next page keeps the list and says so in a message.
  answerComments(FakeReply::json(ok({{"comments", Json::array({{{"id", 1}}})}, {"last_page", 2}})));
  run(controller->loadComments());
  answerComments(FakeReply::json({{"code", 1}}));
  run(controller->loadComments(false));
  EXPECT_EQ(snack(), shown);
  EXPECT_EQ(state.comments.size(), 1u);
  EXPECT_FALSE(state.commentsError);
}

TEST_F(DetailCommentsTest, TheTeaserShowsPopularCommentsOrThePrompt) {
  makeController();
  auto* teaser = new DiscussionTeaser(*controller, theme, nullptr, host.get());
  teaser->show();
  Json popular = Json::array();
  for (int id = 1; id <= 12; ++id) popular.push_back({{"id", id}, {"content", "热评"}, {"avatar", "a.png"}});
  answerComments(FakeReply::json(ok({{"comments", popular}})));
  run(controller->loadPopularComments(videoId));
  settle();
  EXPECT_EQ(sealed.innerRequestsTo("/api/comments").back().queryValue("sort"), "hottest");
  EXPECT_EQ(sealed.innerRequestsTo("/api/comments").back().queryValue("limit"), "8");
  EXPECT_EQ(teaser->kind(), DiscussionTeaser::Kind::popularPreview);
  EXPECT_EQ(teaser->findChildren<QWidget*>(QRegularExpression("^popularCommentRow_")).size(), 8);

  click(child(teaser, "popularCommentRow_0"));
  EXPECT_EQ(discussionTabCalls, 1);
  EXPECT_EQ(state.commentSort, "hottest");
  ASSERT_TRUE(eventually([&] { return !state.isLoadingComments; }));

  answerComments(FakeReply::json({{"code", 1}}));
  run(controller->loadPopularComments(videoId));
  settle();
  EXPECT_NE(child(teaser, "popularCommentsRetry"), nullptr);

  answerComments(FakeReply::json(ok({{"comments", Json::array()}, {"total", 0}})));
  run(controller->loadPopularComments(videoId));
  run(controller->loadComments());
  settle();
  EXPECT_EQ(teaser->kind(), DiscussionTeaser::Kind::emptyPrompt);
  click(child(teaser, "emptyDiscussionGo"));
  EXPECT_EQ(discussionTabCalls, 2);
}

TEST_F(DetailCommentsTest, SignedOutRepliesAndLikesAskForSignIn) {
  QWidget* panel = makePanel();
  run(controller->loadComments());
  settle();
  const int before = commentRequests();
  click(child(item(panel, 0), "commentReply"));
  EXPECT_EQ(snack(), "登录后才能回复评论");
  click(child(item(panel, 0), "commentLike"));
  EXPECT_EQ(snack(), "登录后才能点赞评论");
  QTest::qWait(20);
  EXPECT_EQ(*loginCalls, 2);
  EXPECT_EQ(commentRequests(), before);
  EXPECT_TRUE(sealed.innerRequestsTo("/api/comments/" + QString::number(newestRootId(state)) + "/like").isEmpty());
  EXPECT_FALSE(state.replyParentId);
}

}  // namespace
}  // namespace vorn::testing

namespace vorn::testing {
namespace {

TEST_F(DetailCommentsTest, ARefusedPostKeepsTheTextAndTheReplyTarget) {
  signIn();
  QWidget* panel = makePanel();
  run(controller->loadComments());
  settle();
  router->setOverride("POST", "/api/comments", FakeReply::json({{"code", 1}, {"msg", "评论过于频繁"}}));
  controller->startReply(state.comments[0]);
  settle();
  child<QPlainTextEdit>(panel, "inlineReplyInput")->setPlainText("再说一句");
  // The main composer posts to the reply target too.
  child<QPlainTextEdit>(panel, "commentInput")->setPlainText("主评论");
  run(controller->submitComment());
  EXPECT_EQ(snack(), safeErrorKindDefaultMessage(SafeErrorKind::network) + "（NET-001）");
  const RecordedRequest post = sealed.innerRequestsTo("/api/comments").back();
  EXPECT_EQ(post.method, "POST");
  const Json body = Json::parse(post.body.toStdString());
  EXPECT_EQ(body["parent_id"], commentId(state.comments[0]));
  EXPECT_EQ(body["content"], "主评论");
  EXPECT_FALSE(body.contains("reply_to_comment_id"));
  EXPECT_EQ(controller->draft(Composer::main), "主评论");
  EXPECT_EQ(controller->draft(Composer::reply), "再说一句");
  EXPECT_EQ(state.replyParentId, commentId(state.comments[0]));
  EXPECT_FALSE(state.isSubmittingComment);
}

TEST_F(DetailCommentsTest, TheFieldStopsAtFiveHundredPerceivedCharacters) {
  CommentTextField field("hint", 500);
  const QString plane2 = QString::fromUcs4(U"😀");
  field.setPlainText(plane2 + QString(499, QChar(u'a')));
  EXPECT_EQ(field.toPlainText().size(), 501);  // admitted: 500 characters, 501 units
  field.setPlainText(plane2 + QString(500, QChar(u'a')));
  EXPECT_EQ(CommentTextField::perceivedLength(field.toPlainText()), 500);
  EXPECT_TRUE(field.toPlainText().startsWith(plane2));
}

TEST_F(DetailCommentsTest, NamesCommentsAndReplyTargetsShowAsWritten) {
  QWidget* panel = makePanel();
  auto* teaser = new DiscussionTeaser(*controller, theme, nullptr, host.get());
  teaser->show();
  for (const QString& text : kMarkupTexts) {
    SCOPED_TRACE(text.toStdString());
    const std::string written = text.toStdString();
    const Json reply = {{"id", 2},   {"content", written},     {"user", {{"nickname", written}}},
                        {"parent_id", 1}, {"reply_to_nickname", written}};
    const Json root = {{"id", 1},
                       {"content", written},
                       {"user", {{"nickname", written}}},
                       {"replies", Json::array({reply})},
                       {"replies_count", 1}};
    answerComments(FakeReply::json(ok({{"comments", Json::array({root})}, {"total", 1}})));
    run(controller->loadComments());
    run(controller->loadPopularComments(videoId));
    settle();
    ASSERT_NE(item(panel, 0), nullptr);
    expectShownAsWritten(child<QLabel>(item(panel, 0), "commentName"), text);
    expectShownAsWritten(child<QLabel>(item(panel, 0), "commentContent"), text);
    expectShownAsWritten(child<QLabel>(panel, "replyName"), text);
    expectShownAsWritten(child<QLabel>(panel, "replyText"), text,
                         QStringLiteral("回复") + text + QStringLiteral("：%1"));
    expectShownAsWritten(child<QLabel>(teaser, "popularCommentContent"), text);
  }
}

}  // namespace
}  // namespace vorn::testing

namespace vorn::testing {
namespace {

// The text size changes while a reply is being written: the field and its
// "发布回复" button take the theme's new body font at every size and weight,
// the field refits its height to a line of it and the button shows its text.
TEST_F(DetailCommentsTest, TheInlineReplyFollowsEveryTextSizeChange) {
  signIn();
  AppTheme::applyToWindow(host.get(), theme.theme());
  QWidget* panel = makePanel();
  run(controller->loadComments());
  settle();
  controller->startReply(state.comments[0]);
  settle();
  for (const Typography& typography : typographySweep()) {
    theme.setTypography(typography);
    AppTheme::applyToWindow(host.get(), theme.theme());
    settle();
    settle();  // the composer's own layout runs after the panel's
    const std::string where = describeTypography(typography);
    const QFont body = theme.theme().font(theme.theme().text.bodyMedium);
    auto* input = child<QPlainTextEdit>(panel, "inlineReplyInput");
    auto* submit = child<QPushButton>(panel, "inlineReplySubmit");
    ASSERT_TRUE(input && submit);
    for (QWidget* part : {static_cast<QWidget*>(input), static_cast<QWidget*>(submit)}) {
      EXPECT_EQ(part->font().pixelSize(), body.pixelSize()) << where;
      EXPECT_EQ(part->font().weight(), body.weight()) << where;
    }
    EXPECT_GE(submit->height(), submit->sizeHint().height()) << where;
    EXPECT_GE(submit->width(), submit->sizeHint().width()) << where;
    // One line of the current font inside the document's margins and the frame.
    const int margins = static_cast<int>(2 * (input->document()->documentMargin() + input->frameWidth()));
    EXPECT_GE(input->height(), input->fontMetrics().lineSpacing() + margins) << where;
  }
}

}  // namespace
}  // namespace vorn::testing
