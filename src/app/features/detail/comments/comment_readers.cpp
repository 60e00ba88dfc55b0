#include "app/features/detail/comments/comment_readers.h"

#include <QRegularExpression>
#include <initializer_list>
#include <optional>
#include <unordered_map>
#include <vector>

#include "app/utils/json_text.h"
#include "platform/core/json.h"

namespace vorn::comment_readers {
namespace {

const Json* commentMember(const Json& comment, const char* key) {
  if (!comment.is_object()) return nullptr;
  const auto found = comment.find(key);
  return found == comment.end() ? nullptr : &*found;
}

QString commentText(const Json& comment, const char* key) {
  const Json* value = commentMember(comment, key);
  return value ? jsonTextForm(*value).value_or(QString()) : QString();
}

std::optional<qint64> parsedInteger(const Json& value) {
  const std::optional<QString> text = jsonTextForm(value);
  if (!text) return std::nullopt;
  bool ok = false;
  const qint64 number = text->toLongLong(&ok);
  return ok ? std::optional<qint64>(number) : std::nullopt;
}

qint64 firstIntegerOf(const Json& comment, std::initializer_list<const char*> keys) {
  for (const char* key : keys) {
    const Json* value = commentMember(comment, key);
    if (!value) continue;
    if (const auto number = parsedInteger(*value)) return *number;
  }
  return 0;
}

}  // namespace

qint64 commentId(const Json& comment) {
  const Json* value = commentMember(comment, "id");
  return value ? parsedInteger(*value).value_or(0) : 0;
}

qint64 commentParentId(const Json& comment) {
  for (const char* key : {"parent_id", "parentId", "parent_comment_id", "parentCommentId"}) {
    const Json* value = commentMember(comment, key);
    if (value && !value->is_null()) return parsedInteger(*value).value_or(0);
  }
  return 0;
}

Json commentReplies(const Json& comment) {
  const Json* value = commentMember(comment, "replies");
  return value ? mapElements(*value) : Json::array();
}

qint64 commentCount(const Json& comment, const char* key) {
  const QString name = QString::fromUtf8(key);
  if (name == QStringLiteral("likes_count")) {
    return firstIntegerOf(comment, {"likes_count", "likesCount", "like_count", "likeCount"});
  }
  if (name == QStringLiteral("replies_count")) {
    return firstIntegerOf(comment,
                          {"replies_count", "repliesCount", "reply_count", "replyCount"});
  }
  return firstIntegerOf(comment, {key});
}

bool commentIsLiked(const Json& comment) {
  for (const char* key : {"is_liked", "isLiked"}) {
    const Json* value = commentMember(comment, key);
    if (value && value->is_boolean() && value->get<bool>()) return true;
  }
  return false;
}

QString commentContent(const Json& comment) { return commentText(comment, "content"); }

QString commentCreatedAt(const Json& comment) {
  for (const char* key : {"created_at", "createdAt"}) {
    if (const Json* value = commentMember(comment, key)) {
      return jsonTextForm(*value).value_or(QString());
    }
  }
  return {};
}

QString commentUserName(const Json& comment) {
  const Json* user = commentMember(comment, "user");
  QString name;
  if (user && user->is_object()) {
    name = commentText(*user, "nickname").trimmed();
    if (name.isEmpty()) {
      const Json* plain = commentMember(*user, "name");
      name = plain && !plain->is_null() ? jsonTextForm(*plain).value_or(QString())
                                        : QStringLiteral("用户");
    }
  } else {
    const Json* nickname = commentMember(comment, "nickname");
    name = nickname && !nickname->is_null() ? jsonTextForm(*nickname).value_or(QString())
                                            : QStringLiteral("用户");
  }
  return maskPhoneNumber(name);
}

QString commentReplyTargetName(const Json& comment) {
  for (const char* key : {"reply_to_nickname", "replyToNickname"}) {
    if (const Json* value = commentMember(comment, key)) {
      return maskPhoneNumber(jsonTextForm(*value).value_or(QString()).trimmed());
    }
  }
  return {};
}

QString commentUserAvatarUrl(const Json& comment) {
  const Json* user = commentMember(comment, "user");
  return user && user->is_object() ? commentText(*user, "avatar") : QString();
}

QString commentAvatarUrl(const Json& comment) {
  const Json* user = commentMember(comment, "user");
  if (user && user->is_object()) return commentText(*user, "avatar");
  return commentText(comment, "avatar");
}

QString maskPhoneNumber(const QString& text) {
  static const QRegularExpression separators(QStringLiteral("[\\s\\-]"));
  static const QRegularExpression mobile(QStringLiteral("^(\\+?86)?1[3-9][0-9]{9}$"));
  QString compact = text;
  compact.remove(separators);
  if (!mobile.match(compact).hasMatch()) return text;
  QString prefix;
  if (compact.startsWith(QStringLiteral("+86"))) {
    prefix = QStringLiteral("+86");
  } else if (compact.startsWith(QStringLiteral("86")) && compact.size() == 13) {
    prefix = QStringLiteral("86");
  }
  const QString number = compact.mid(prefix.size());
  return prefix + number.left(3) + QStringLiteral("****") + number.mid(7);
}

QString avatarFallbackLetter(const QString& name) {
  return name.isEmpty() ? QStringLiteral("访") : QString(name.at(0));
}

Json mapElements(const Json& list) {
  Json result = Json::array();
  if (!list.is_array()) return result;
  for (const Json& element : list) {
    if (element.is_object()) result.push_back(element);
  }
  return result;
}

Json organizeComments(const Json& flat) {
  std::vector<Json> items;
  if (flat.is_array()) items.assign(flat.begin(), flat.end());
  std::unordered_map<qint64, std::size_t> byId;
  std::vector<std::size_t> roots;
  for (std::size_t index = 0; index < items.size(); ++index) {
    const qint64 id = commentId(items[index]);
    if (id > 0) byId[id] = index;
    if (commentParentId(items[index]) < 1) roots.push_back(index);
  }
  for (std::size_t index = 0; index < items.size(); ++index) {
    const qint64 parentId = commentParentId(items[index]);
    if (parentId <= 0) continue;
    const auto parent = byId.find(parentId);
    if (parent == byId.end()) continue;
    Json& holder = items[parent->second];
    Json replies = commentReplies(holder);
    const qint64 id = commentId(items[index]);
    bool held = false;
    for (const Json& reply : replies) held = held || commentId(reply) == id;
    if (!held) replies.push_back(items[index]);
    holder["replies"] = std::move(replies);
  }
  Json result = Json::array();
  for (std::size_t index : roots) result.push_back(items[index]);
  return result;
}

}  // namespace vorn::comment_readers
