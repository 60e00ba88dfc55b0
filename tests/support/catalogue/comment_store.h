#pragma once

#include <QDateTime>
#include <QSet>
#include <QString>
#include <map>
#include "platform/core/json.h"
#include <optional>

#include "support/catalogue/service_clock.h"

namespace vorn::testing {

class AccountStore;

// Viewer comments in threads: root comments and their replies, with likes.
class CommentStore {
 public:
  using Json = vorn::Json;

  struct Comment {
    qint64 id = 0;
    qint64 videoId = 0;
    qint64 userId = 0;
    qint64 parentId = 0;   // 0 for a root comment
    qint64 replyToId = 0;  // the reply answered, 0 when it answers the root
    QString content;
    QDateTime createdAt;
    qint64 baseLikes = 0;  // likes of the sample data
    QSet<qint64> likedBy;
  };

  CommentStore(const AccountStore& accounts, const ServiceClock& clock);

  void load(const Json& comments);

  const Comment* comment(qint64 id) const;
  // {"comments", "current_page", "last_page", "total", "per_page"}: root
  // comments, "newest" or "hottest" first, each with its first replies.
  Json page(qint64 videoId, const QString& sort, qint64 page, qint64 limit, qint64 viewerId) const;
  // {"replies", "current_page", "last_page", "total"}; none for an unknown comment.
  std::optional<Json> replies(qint64 commentId, qint64 page, qint64 limit, qint64 viewerId) const;
  // A new comment; a parent that is itself a reply is replaced by its root.
  const Comment& create(qint64 videoId, qint64 userId, const QString& content, qint64 parentId,
                        qint64 replyToId);
  // {"liked", "likes_count"}; none for an unknown comment.
  std::optional<Json> setLiked(qint64 commentId, qint64 userId, bool liked);

  Json toJson(const Comment& comment, qint64 viewerId) const;

 private:
  qint64 likes(const Comment& comment) const { return comment.baseLikes + comment.likedBy.size(); }
  QList<const Comment*> repliesOf(qint64 rootId) const;

  const AccountStore& accounts_;
  const ServiceClock& clock_;
  std::map<qint64, Comment> comments_;
  qint64 nextId_ = 1;
};

}  // namespace vorn::testing
