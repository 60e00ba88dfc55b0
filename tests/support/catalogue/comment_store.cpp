#include "support/catalogue/comment_store.h"

#include <algorithm>
#include <stdexcept>

#include "support/catalogue/account_store.h"
#include "support/catalogue/json_values.h"

namespace vorn::testing {
namespace {

using json_values::integerOr;
using json_values::text;
using json_values::utf8;

constexpr int kRepliesShownWithRoot = 3;

qint64 lastPage(qint64 count, qint64 perPage) {
  return std::max<qint64>(1, (count + perPage - 1) / perPage);
}

}  // namespace

CommentStore::CommentStore(const AccountStore& accounts, const ServiceClock& clock)
    : accounts_(accounts), clock_(clock) {}

void CommentStore::load(const Json& comments) {
  if (comments.is_null()) return;
  if (!comments.is_array()) throw std::runtime_error("catalogue: \"comments\" must be a list");
  for (const Json& entry : comments) {
    Comment comment;
    comment.id = integerOr(entry, "id", 0);
    comment.videoId = integerOr(entry, "video_id", 0);
    comment.userId = integerOr(entry, "user_id", 0);
    comment.parentId = integerOr(entry, "parent_id", 0);
    comment.replyToId = integerOr(entry, "reply_to_comment_id", 0);
    comment.content = text(entry, "content");
    comment.createdAt = json_values::parseTime(entry.value("created_at", Json()));
    comment.baseLikes = integerOr(entry, "likes_count", 0);
    if (comment.id < 1 || comment.videoId < 1 || !comment.createdAt.isValid()) {
      throw std::runtime_error(
          "catalogue: comment entries need \"id\", \"video_id\" and \"created_at\"");
    }
    nextId_ = std::max(nextId_, comment.id + 1);
    comments_[comment.id] = std::move(comment);
  }
}

const CommentStore::Comment* CommentStore::comment(qint64 id) const {
  const auto found = comments_.find(id);
  return found == comments_.end() ? nullptr : &found->second;
}

QList<const CommentStore::Comment*> CommentStore::repliesOf(qint64 rootId) const {
  QList<const Comment*> result;
  for (const auto& [id, comment] : comments_) {
    if (comment.parentId == rootId) result.append(&comment);
  }
  std::stable_sort(result.begin(), result.end(), [](const Comment* left, const Comment* right) {
    return left->createdAt < right->createdAt;
  });
  return result;
}

CommentStore::Json CommentStore::toJson(const Comment& comment, qint64 viewerId) const {
  Json shown = Json::object();
  const Json author = accounts_.authorJson(comment.userId);
  shown["id"] = comment.id;
  shown["video_id"] = comment.videoId;
  shown["user_id"] = comment.userId;
  shown["parent_id"] = comment.parentId > 0 ? Json(comment.parentId) : Json();
  shown["reply_to_comment_id"] = comment.replyToId > 0 ? Json(comment.replyToId) : Json();
  if (comment.replyToId > 0) {
    if (const Comment* target = this->comment(comment.replyToId)) {
      shown["reply_to_nickname"] = accounts_.authorJson(target->userId)["nickname"];
    }
  }
  shown["content"] = utf8(comment.content);
  shown["created_at"] =
      utf8(comment.createdAt.toUTC().toString(QStringLiteral("yyyy-MM-dd HH:mm")));
  shown["likes_count"] = likes(comment);
  shown["replies_count"] = comment.parentId > 0 ? 0 : repliesOf(comment.id).size();
  shown["is_liked"] = viewerId > 0 && comment.likedBy.contains(viewerId);
  shown["user"] = author;
  shown["nickname"] = author["nickname"];
  shown["avatar"] = author["avatar"];
  return shown;
}

CommentStore::Json CommentStore::page(qint64 videoId, const QString& sort, qint64 page,
                                      qint64 limit, qint64 viewerId) const {
  QList<const Comment*> roots;
  for (const auto& [id, comment] : comments_) {
    if (comment.videoId == videoId && comment.parentId == 0) roots.append(&comment);
  }
  const bool hottest = sort == QStringLiteral("hottest");
  std::stable_sort(roots.begin(), roots.end(), [&](const Comment* left, const Comment* right) {
    if (hottest && likes(*left) != likes(*right)) return likes(*left) > likes(*right);
    if (left->createdAt != right->createdAt) return left->createdAt > right->createdAt;
    return left->id > right->id;
  });
  Json list = Json::array();
  for (qint64 index = (page - 1) * limit; index < roots.size() && index < page * limit; ++index) {
    Json shown = toJson(*roots[index], viewerId);
    Json replies = Json::array();
    for (const Comment* reply : repliesOf(roots[index]->id)) {
      if (int(replies.size()) >= kRepliesShownWithRoot) break;
      replies.push_back(toJson(*reply, viewerId));
    }
    shown["replies"] = std::move(replies);
    list.push_back(std::move(shown));
  }
  Json data = Json::object();
  data["comments"] = std::move(list);
  data["current_page"] = page;
  data["last_page"] = lastPage(roots.size(), limit);
  data["total"] = roots.size();
  data["per_page"] = limit;
  return data;
}

std::optional<CommentStore::Json> CommentStore::replies(qint64 commentId, qint64 page, qint64 limit,
                                                        qint64 viewerId) const {
  const Comment* root = comment(commentId);
  if (!root) return std::nullopt;
  const QList<const Comment*> all = repliesOf(root->id);
  Json list = Json::array();
  for (qint64 index = (page - 1) * limit; index < all.size() && index < page * limit; ++index) {
    list.push_back(toJson(*all[index], viewerId));
  }
  Json data = Json::object();
  data["replies"] = std::move(list);
  data["current_page"] = page;
  data["last_page"] = lastPage(all.size(), limit);
  data["total"] = all.size();
  return data;
}

const CommentStore::Comment& CommentStore::create(qint64 videoId, qint64 userId,
                                                  const QString& content, qint64 parentId,
                                                  qint64 replyToId) {
  const Comment* parent = parentId > 0 ? comment(parentId) : nullptr;
  if (parent && parent->parentId > 0) parent = comment(parent->parentId);
  Comment created;
  created.id = nextId_++;
  created.videoId = videoId;
  created.userId = userId;
  created.parentId = parent ? parent->id : 0;
  created.replyToId = parent ? replyToId : 0;
  created.content = content;
  created.createdAt = clock_.now();
  return comments_.emplace(created.id, std::move(created)).first->second;
}

std::optional<CommentStore::Json> CommentStore::setLiked(qint64 commentId, qint64 userId,
                                                         bool liked) {
  const auto found = comments_.find(commentId);
  if (found == comments_.end()) return std::nullopt;
  if (liked)
    found->second.likedBy.insert(userId);
  else
    found->second.likedBy.remove(userId);
  Json data = Json::object();
  data["liked"] = liked;
  data["likes_count"] = likes(found->second);
  return data;
}

}  // namespace vorn::testing
