#include "app/features/detail/comments/detail_comments_controller.h"

#include <QSet>
#include <algorithm>
#include <exception>

#include "app/features/detail/comments/comment_readers.h"
#include "app/features/detail/comments/comment_thread_view.h"
#include "app/features/detail/detail_screen_state.h"
#include "app/services/api/api_service.h"
#include "app/services/session/auth_service.h"
#include "app/utils/json_text.h"
#include "app/utils/safe_error.h"
#include "platform/async/fire_and_forget.h"

namespace vorn {

using namespace comment_readers;

namespace detail_comments_controller {

const Json& memberOf(const Json& map, const char* key) {
  static const Json kNull;
  if (!map.is_object()) return kNull;
  const auto found = map.find(key);
  return found == map.end() ? kNull : *found;
}

// A page number of a reply: its text as an integer, else the requested page.
int pageNumber(const Json& data, const char* key, int requested) {
  const std::optional<QString> text = jsonTextForm(memberOf(data, key));
  bool ok = false;
  const int number = text ? text->toInt(&ok) : 0;
  return ok ? number : requested;
}

}  // namespace detail_comments_controller

using detail_comments_controller::memberOf;
using detail_comments_controller::pageNumber;

DetailCommentsController::DetailCommentsController(DetailScreenState& state,
                                                   DetailCommentsInputs inputs, QObject* parent)
    : QObject(parent), state_(state), inputs_(std::move(inputs)) {}

DetailCommentsController::~DetailCommentsController() = default;

bool DetailCommentsController::isSignedIn() const {
  const std::optional<QString>& token = inputs_.auth->accessToken();
  return token && !token->isEmpty();
}

bool DetailCommentsController::applies(const platform::AliveToken& alive,
                                       const QString& videoId) const {
  return alive && inputs_.videoId() == videoId;
}

QString DetailCommentsController::failureText(const std::exception_ptr& error) const {
  return safeErrorMessage(error, SafeErrorKind::network);
}

void DetailCommentsController::requireSignIn(const QString& message) {
  emit messageRequested(message);
  if (inputs_.onOpenLogin) platform::fireAndForget(inputs_.onOpenLogin(), QStringLiteral("open sign-in"));
}

QCoro::Task<void> DetailCommentsController::loadComments(bool refresh) {
  const QString videoId = inputs_.videoId();
  if (videoId.isEmpty()) co_return;
  if (!refresh && (state_.isLoadingComments || state_.isLoadingMoreComments ||
                   state_.commentPage >= state_.commentLastPage)) {
    co_return;
  }
  const int page = refresh ? 1 : state_.commentPage + 1;
  const int generation = ++state_.commentsGeneration;
  const QString sort = state_.commentSort;
  if (refresh) {
    ++state_.repliesGeneration;
    state_.replyPages.clear();
    state_.replyLastPages.clear();
    state_.replyErrors.clear();
    state_.loadingReplies.clear();
    state_.expandedComments.clear();
    state_.isLoadingComments = true;
    state_.commentsError.reset();
  } else {
    state_.isLoadingMoreComments = true;
  }
  notify();

  const platform::AliveToken alive = lifetime_.token();
  Json data;
  std::exception_ptr failure;
  try {
    data = co_await inputs_.api->fetchComments(videoId, sort, page, kPageSize);
  } catch (...) {
    failure = std::current_exception();
  }
  if (!alive || !applies(alive, videoId) || generation != state_.commentsGeneration ||
      sort != state_.commentSort) {
    co_return;
  }
  if (!failure) {
    Json threaded = organizeComments(mapElements(memberOf(data, "comments")));
    if (refresh) {
      state_.comments = std::move(threaded);
    } else {
      for (Json& root : threaded) state_.comments.push_back(std::move(root));
    }
    state_.commentPage = pageNumber(data, "current_page", page);
    state_.commentLastPage = pageNumber(data, "last_page", page);
    state_.commentTotal = pageNumber(data, "total", static_cast<int>(state_.comments.size()));
    state_.commentsError.reset();
  } else if (refresh) {
    state_.commentsError = failureText(failure);
  } else {
    emit messageRequested(failureText(failure));
  }
  state_.isLoadingComments = false;
  state_.isLoadingMoreComments = false;
  notify();
}

QCoro::Task<void> DetailCommentsController::loadMoreReplies(std::int64_t rootId) {
  if (state_.loadingReplies.contains(rootId)) co_return;
  const int page = state_.replyPages.value(rootId, 0) + 1;
  if (state_.replyLastPages.contains(rootId) && state_.replyLastPages.value(rootId) < page) {
    co_return;
  }
  const int generation = state_.repliesGeneration;
  const QString videoId = inputs_.videoId();
  state_.loadingReplies.insert(rootId);
  notify();

  const platform::AliveToken alive = lifetime_.token();
  Json data;
  std::exception_ptr failure;
  try {
    data = co_await inputs_.api->fetchCommentReplies(rootId, page);
  } catch (...) {
    failure = std::current_exception();
  }
  if (!alive || !applies(alive, videoId) || generation != state_.repliesGeneration) co_return;
  if (!failure) {
    for (Json& root : state_.comments) {
      if (commentId(root) != rootId) continue;
      Json merged = commentReplies(root);
      QSet<qint64> ids;
      for (const Json& reply : merged) ids.insert(commentId(reply));
      for (const Json& reply : mapElements(memberOf(data, "replies"))) {
        if (ids.contains(commentId(reply))) continue;
        ids.insert(commentId(reply));
        merged.push_back(reply);
      }
      Json copy = root;
      copy["replies"] = std::move(merged);
      root = std::move(copy);
      break;
    }
    state_.replyPages[rootId] = pageNumber(data, "current_page", page);
    state_.replyLastPages[rootId] = pageNumber(data, "last_page", page);
    state_.replyErrors.remove(rootId);
  } else {
    state_.replyErrors[rootId] = failureText(failure);
  }
  state_.loadingReplies.remove(rootId);
  notify();
}

QCoro::Task<void> DetailCommentsController::loadPopularComments(QString videoId) {
  const int generation = ++state_.popularCommentsGeneration;
  state_.isLoadingPopularComments = true;
  state_.popularCommentsError.reset();
  notify();

  const platform::AliveToken alive = lifetime_.token();
  Json data;
  std::exception_ptr failure;
  try {
    data = co_await inputs_.api->fetchComments(videoId, QStringLiteral("hottest"), 1,
                                               kPopularCount);
  } catch (...) {
    failure = std::current_exception();
  }
  if (!alive || !applies(alive, videoId) || generation != state_.popularCommentsGeneration) co_return;
  if (!failure) {
    state_.popularComments = mapElements(memberOf(data, "comments"));
  } else {
    state_.popularCommentsError = failureText(failure);
  }
  state_.isLoadingPopularComments = false;
  notify();
}

void DetailCommentsController::startReply(const Json& root, const std::optional<Json>& replyTo) {
  if (!isSignedIn()) {
    requireSignIn(QStringLiteral("登录后才能回复评论"));
    return;
  }
  const qint64 rootId = commentId(root);
  if (rootId <= 0) return;
  state_.replyParentId = rootId;
  state_.replyToCommentId =
      replyTo ? std::optional<std::int64_t>(commentId(*replyTo)) : std::nullopt;
  state_.replyTargetName = commentUserName(replyTo ? *replyTo : root);
  state_.expandedComments.insert(rootId);
  notify();
}

void DetailCommentsController::replyToRoot(const Json& root) {
  startReply(root);
  if (isSignedIn() && commentReplies(root).empty() && commentId(root) > 0) {
    platform::fireAndForget(loadMoreReplies(commentId(root)), QStringLiteral("comment replies"));
  }
}

void DetailCommentsController::expandReplies(const Json& root) {
  const CommentThreadView view = commentThreadView(state_, root);
  state_.expandedComments.insert(view.rootId);
  notify();
  if (!view.moreReplies && view.loadedPage > 0) return;
  platform::fireAndForget(loadMoreReplies(view.rootId), QStringLiteral("comment replies"));
}

void DetailCommentsController::clearReplyTarget() {
  state_.replyParentId.reset();
  state_.replyToCommentId.reset();
  state_.replyTargetName.clear();
}

void DetailCommentsController::cancelReply() {
  clearReplyTarget();
  setDraft(Composer::reply, QString());
  emit draftReplaced(Composer::reply);
  notify();
}

QString DetailCommentsController::draft(Composer composer) const {
  return composer == Composer::main ? commentDraft_ : replyDraft_;
}

void DetailCommentsController::setDraft(Composer composer, const QString& text) {
  (composer == Composer::main ? commentDraft_ : replyDraft_) = text;
}

QCoro::Task<void> DetailCommentsController::submitComment(Composer composer) {
  if (state_.isSubmittingComment) co_return;
  if (!isSignedIn()) {
    requireSignIn(QStringLiteral("登录后才能发表评论"));
    co_return;
  }
  const QString text = draft(composer).trimmed();
  const QString videoId = inputs_.videoId();
  if (text.isEmpty()) {
    emit messageRequested(QStringLiteral("请输入评论内容"));
    co_return;
  }
  if (text.size() > kMaxCommentLength) {
    emit messageRequested(QStringLiteral("评论内容不能超过500个字符"));
    co_return;
  }
  if (videoId.isEmpty()) {
    emit messageRequested(QStringLiteral("视频信息异常，暂时无法发表评论"));
    co_return;
  }
  state_.isSubmittingComment = true;
  notify();

  const platform::AliveToken alive = lifetime_.token();
  std::exception_ptr failure;
  try {
    const std::optional<qint64> parentId = state_.replyParentId;
    const std::optional<qint64> replyToId = state_.replyToCommentId;
    QCoro::Task<Json> post = inputs_.api->createComment(text, parentId, replyToId, videoId);
    co_await std::move(post);
  } catch (...) {
    failure = std::current_exception();
  }
  if (!alive) co_return;
  if (!failure) {
    setDraft(composer, QString());
    emit draftReplaced(composer);
    clearReplyTarget();
    emit commentPosted();
    emit messageRequested(QStringLiteral("评论发布成功"));
    notify();
    QCoro::Task<void> reload = loadComments(true);
    co_await reload;
    if (!alive) co_return;
    QCoro::Task<void> popular = loadPopularComments(videoId);
    co_await popular;
    if (!alive) co_return;
  } else {
    emit messageRequested(failureText(failure));
  }
  state_.isSubmittingComment = false;
  notify();
}

QCoro::Task<void> DetailCommentsController::toggleCommentLike(int index) {
  if (!isSignedIn()) {
    requireSignIn(QStringLiteral("登录后才能点赞评论"));
    co_return;
  }
  if (index < 0 || index >= static_cast<int>(state_.comments.size())) co_return;
  const Json saved = state_.comments[static_cast<std::size_t>(index)];
  const qint64 id = commentId(saved);
  if (id <= 0) co_return;
  const Json& likedValue = memberOf(saved, "is_liked");
  const bool liked = likedValue.is_boolean() && likedValue.get<bool>();
  const qint64 likes = commentCount(saved, "likes_count");
  Json updated = saved;
  updated["is_liked"] = !liked;
  updated["likes_count"] = liked ? std::max<qint64>(0, likes - 1) : likes + 1;
  state_.comments[static_cast<std::size_t>(index)] = std::move(updated);
  notify();

  const platform::AliveToken alive = lifetime_.token();
  std::exception_ptr failure;
  try {
    co_await inputs_.api->toggleCommentLike(id, liked);
  } catch (...) {
    failure = std::current_exception();
  }
  if (!alive || !failure) co_return;
  // A refresh may have replaced the list meanwhile: the saved comment goes
  // back only where that comment still stands.
  Json& comments = state_.comments;
  const auto size = static_cast<int>(comments.size());
  int at = index < size && commentId(comments[static_cast<std::size_t>(index)]) == id ? index : -1;
  for (int other = 0; at < 0 && other < size; ++other) {
    if (commentId(comments[static_cast<std::size_t>(other)]) == id) at = other;
  }
  if (at >= 0) comments[static_cast<std::size_t>(at)] = saved;
  emit messageRequested(failureText(failure));
  notify();
}

void DetailCommentsController::openPopularComments() {
  if (state_.commentSort != QStringLiteral("hottest")) {
    state_.commentSort = QStringLiteral("hottest");
    platform::fireAndForget(loadComments(true), QStringLiteral("comments"));
  }
  if (inputs_.onShowDiscussionTab) inputs_.onShowDiscussionTab();
}

void DetailCommentsController::chooseSort(const QString& sort) {
  if (sort == state_.commentSort) return;
  state_.commentSort = sort;
  platform::fireAndForget(loadComments(true), QStringLiteral("comments"));
}

}  // namespace vorn
