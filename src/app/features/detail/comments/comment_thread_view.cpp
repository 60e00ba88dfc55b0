#include "app/features/detail/comments/comment_thread_view.h"

#include <algorithm>

#include "app/features/detail/comments/comment_readers.h"
#include "app/features/detail/detail_screen_state.h"

namespace vorn {

using namespace comment_readers;

CommentThreadView commentThreadView(const DetailScreenState& state, const Json& root) {
  CommentThreadView view;
  view.rootId = commentId(root);
  const Json held = commentReplies(root);
  const auto heldCount = static_cast<std::int64_t>(held.size());
  view.replyCount = std::max<std::int64_t>(commentCount(root, "replies_count"), heldCount);
  view.loadedPage = state.replyPages.value(view.rootId, 0);
  view.lastPage = state.replyLastPages.contains(view.rootId)
                      ? state.replyLastPages.value(view.rootId)
                      : (heldCount < view.replyCount ? 1 : 0);
  view.moreReplies = view.loadedPage < view.lastPage;
  view.expanded = state.expandedComments.contains(view.rootId);
  view.loading = state.loadingReplies.contains(view.rootId);
  if (state.replyErrors.contains(view.rootId)) view.error = state.replyErrors.value(view.rootId);

  if (view.expanded) {
    view.shownReplies = held;
  } else if (!held.empty()) {
    view.shownReplies.push_back(held.front());
  }
  const auto shown = static_cast<std::int64_t>(view.shownReplies.size());
  if (!view.expanded && shown < view.replyCount) {
    view.expandLink = (shown == 0 ? QStringLiteral("查看回复") : QStringLiteral("展开更多回复")) +
                      QStringLiteral(" · 共") + QString::number(view.replyCount) +
                      QStringLiteral("条");
  }
  view.loadMoreButton = view.expanded && !view.error && (view.moreReplies || view.loading);
  view.replyComposer = state.replyParentId && *state.replyParentId == view.rootId;
  return view;
}

}  // namespace vorn
