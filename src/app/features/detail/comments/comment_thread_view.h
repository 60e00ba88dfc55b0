#pragma once

#include <QString>
#include <cstdint>
#include <optional>

#include "platform/core/json.h"

namespace vorn {

struct DetailScreenState;

// How one root comment's replies stand: what the thread shows and offers.
struct CommentThreadView {
  std::int64_t rootId = 0;
  // The larger of the root's reply count and the replies it holds.
  std::int64_t replyCount = 0;
  int loadedPage = 0;
  int lastPage = 0;
  bool moreReplies = false;
  bool expanded = false;
  bool loading = false;
  std::optional<QString> error;
  // All held replies when expanded, else the first.
  Json shownReplies = Json::array();
  // "查看回复 · 共N条" or "展开更多回复 · 共N条" while collapsed and replies are
  // hidden; none otherwise.
  std::optional<QString> expandLink;
  // "加载更多回复" (reading "加载中…" while loading) under an expanded thread.
  bool loadMoreButton = false;
  // The inline reply composer stands under this root.
  bool replyComposer = false;
};

CommentThreadView commentThreadView(const DetailScreenState& state, const Json& root);

}  // namespace vorn
