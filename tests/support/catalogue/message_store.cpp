#include "support/catalogue/message_store.h"

#include <QRegularExpression>
#include <algorithm>
#include <stdexcept>

#include "support/catalogue/json_values.h"
#include "support/catalogue/service_clock.h"
#include "support/catalogue/service_events.h"

namespace vorn::testing {
namespace {

using Json = vorn::Json;
using json_values::integerOr;
using json_values::text;
using json_values::utf8;

const QStringList kKinds = {QStringLiteral("system"), QStringLiteral("update"),
                            QStringLiteral("feedback_reply"), QStringLiteral("comment_reply")};
const QStringList kFeedbackKinds = {QStringLiteral("视频无法播放"), QStringLiteral("界面显示异常"),
                                    QStringLiteral("账号登录问题"), QStringLiteral("广告相关问题"),
                                    QStringLiteral("功能建议"),     QStringLiteral("发现BUG"),
                                    QStringLiteral("其他问题")};
constexpr int kMaxFeedbackLength = 500;
constexpr int kFeedbackPerWindow = 5;
constexpr qint64 kFeedbackWindowSeconds = 600;

Json pageOf(const QList<Json>& all, const char* listKey, qint64 page, qint64 pageSize) {
  Json items = Json::array();
  for (qint64 index = (page - 1) * pageSize; index < all.size() && index < page * pageSize;
       ++index) {
    items.push_back(all[index]);
  }
  Json data = Json::object();
  data[listKey] = std::move(items);
  data["page"] = page;
  data["page_size"] = pageSize;
  data["total"] = all.size();
  data["has_more"] = page * pageSize < all.size();
  return data;
}

void newestFirst(QList<Json>& list) {
  std::stable_sort(list.begin(), list.end(), [](const Json& left, const Json& right) {
    return json_values::parseTime(left.value("created_at", Json())) >
           json_values::parseTime(right.value("created_at", Json()));
  });
}

bool active(const Json& notification) {
  const Json& flag = notification.value("is_active", Json(true));
  return !(flag == false || flag == 0);
}

bool validFeedbackEmail(const QString& address) {
  static const QRegularExpression pattern(
      QStringLiteral("^[A-Za-z0-9_-]+(\\.[A-Za-z0-9_-]+)*@[A-Za-z0-9_-]+(\\.[A-Za-z0-9_-]+)+$"));
  return pattern.match(address).hasMatch();
}

}  // namespace

MessageStore::MessageStore(const ServiceClock& clock, const ServiceEvents& events)
    : clock_(clock), events_(events) {}

QString MessageStore::kindOf(const Json& type) {
  if (type.is_number()) {
    switch (json_values::integer(type).value_or(0)) {
      case 1:
        return QStringLiteral("update");
      case 2:
        return QStringLiteral("feedback_reply");
      case 3:
        return QStringLiteral("comment_reply");
      default:
        return QStringLiteral("system");
    }
  }
  const QString kind = text(type);
  return kKinds.contains(kind) ? kind : QStringLiteral("system");
}

void MessageStore::load(const Json& notifications, const Json& inbox, const Json& feedback) {
  for (const Json* list : {&notifications, &inbox, &feedback}) {
    if (!list->is_null() && !list->is_array()) {
      throw std::runtime_error("catalogue: notifications, inbox and feedback must be lists");
    }
  }
  for (const Json& entry : notifications.is_array() ? notifications : Json::array()) {
    global_.append(entry);
    nextNotificationId_ = std::max(nextNotificationId_, integerOr(entry, "id", 0) + 1);
  }
  for (const Json& entry : inbox.is_array() ? inbox : Json::array()) {
    Json stored = entry;
    const qint64 userId = integerOr(entry, "user_id", 0);
    stored.erase("user_id");
    if (!stored.contains("is_read")) stored["is_read"] = false;
    inbox_[userId].append(std::move(stored));
    nextNotificationId_ = std::max(nextNotificationId_, integerOr(entry, "id", 0) + 1);
  }
  for (const Json& entry : feedback.is_array() ? feedback : Json::array()) {
    Json stored = entry;
    if (!stored.contains("updated_at")) stored["updated_at"] = stored.value("created_at", Json());
    if (!stored.contains("admin_remark")) stored["admin_remark"] = nullptr;
    feedback_.append(std::move(stored));
    nextFeedbackId_ = std::max(nextFeedbackId_, integerOr(entry, "id", 0) + 1);
  }
}

Json MessageStore::shownGlobal(const Json& notification, qint64 viewerId) const {
  Json shown = notification;
  const auto read = globalRead_.find(viewerId);
  shown["is_read"] =
      viewerId > 0 && read != globalRead_.end() && read->second.contains(text(notification, "id"));
  return shown;
}

Json MessageStore::globalPage(qint64 viewerId, qint64 page, qint64 pageSize) const {
  QList<Json> all;
  for (const Json& notification : global_) all.append(shownGlobal(notification, viewerId));
  newestFirst(all);
  return pageOf(all, "notifications", page, pageSize);
}

Json MessageStore::inboxPage(qint64 userId, const QString& kind, qint64 page,
                             qint64 pageSize) const {
  QList<Json> all;
  const auto found = inbox_.find(userId);
  if (found != inbox_.end()) {
    for (const Json& entry : found->second) {
      if (kind.isEmpty() || kindOf(entry.value("type", Json())) == kind) all.append(entry);
    }
  }
  newestFirst(all);
  return pageOf(all, "items", page, pageSize);
}

Json MessageStore::unreadCounts(qint64 userId) const {
  std::map<QString, qint64> counts;
  for (const QString& kind : kKinds) counts[kind] = 0;
  const auto read = globalRead_.find(userId);
  for (const Json& notification : global_) {
    if (!active(notification)) continue;
    if (read != globalRead_.end() && read->second.contains(text(notification, "id"))) continue;
    ++counts[kindOf(notification.value("type", Json()))];
  }
  const auto inbox = inbox_.find(userId);
  if (inbox != inbox_.end()) {
    for (const Json& entry : inbox->second) {
      if (entry.value("is_read", false) != true) ++counts[kindOf(entry.value("type", Json()))];
    }
  }
  Json data = Json::object();
  qint64 total = 0;
  for (const QString& kind : kKinds) {
    data[utf8(kind)] = counts[kind];
    total += counts[kind];
  }
  data["total"] = total;
  return data;
}

bool MessageStore::markGlobalRead(qint64 userId, const QString& id) {
  for (const Json& notification : global_) {
    if (text(notification, "id") == id) {
      globalRead_[userId].insert(id);
      return true;
    }
  }
  return false;
}

bool MessageStore::markInboxRead(qint64 userId, const QString& id) {
  for (Json& entry : inbox_[userId]) {
    if (text(entry, "id") == id) {
      entry["is_read"] = true;
      return true;
    }
  }
  return false;
}

int MessageStore::markAllGlobalRead(qint64 userId, const QString& kind) {
  int marked = 0;
  for (const Json& notification : global_) {
    if (!kind.isEmpty() && kindOf(notification.value("type", Json())) != kind) continue;
    if (!globalRead_[userId].contains(text(notification, "id"))) ++marked;
    globalRead_[userId].insert(text(notification, "id"));
  }
  return marked;
}

int MessageStore::markAllInboxRead(qint64 userId, const QString& kind) {
  int marked = 0;
  for (Json& entry : inbox_[userId]) {
    if (!kind.isEmpty() && kindOf(entry.value("type", Json())) != kind) continue;
    if (entry.value("is_read", false) != true) ++marked;
    entry["is_read"] = true;
  }
  return marked;
}

void MessageStore::announceCounts(qint64 userId) const {
  Json data = Json::object();
  data["counts"] = unreadCounts(userId);
  events_.publish(userId, QStringLiteral("unread_count"), data);
}

Json MessageStore::newNotification(const QString& kind, const QString& title,
                                   const QString& content) {
  Json entry = Json::object();
  entry["id"] = nextNotificationId_++;
  entry["type"] = utf8(kind);
  entry["title"] = utf8(title);
  entry["content"] = utf8(content);
  entry["created_at"] = utf8(json_values::isoTime(clock_.now()));
  entry["is_active"] = true;
  return entry;
}

qint64 MessageStore::addToInbox(qint64 userId, const QString& kind, const QString& title,
                                const QString& content, const Json& refId, const Json& extraData) {
  Json entry = newNotification(kind, title, content);
  const qint64 id = entry["id"].get<qint64>();
  entry["is_read"] = false;
  entry["ref_id"] = refId;
  // Inbox extras travel as JSON text, as the service stores them.
  entry["extra_data"] = extraData.is_null() ? Json() : Json(extraData.dump());
  inbox_[userId].append(std::move(entry));
  announceCounts(userId);
  if (kind == QStringLiteral("feedback_reply") || kind == QStringLiteral("comment_reply")) {
    events_.publish(userId, kind);
  }
  return id;
}

qint64 MessageStore::addGlobal(const QString& kind, const QString& title, const QString& content) {
  Json entry = newNotification(kind, title, content);
  const qint64 id = entry["id"].get<qint64>();
  global_.append(std::move(entry));
  return id;
}

std::variant<Json, MessageStore::Refusal> MessageStore::submitFeedback(qint64 userId,
                                                                       const Json& body) {
  const QString kind = text(body, "feedback_type").trimmed();
  const QString content = text(body, "content").trimmed();
  const QString contact = text(body, "contact").trimmed();
  if (content.isEmpty()) return Refusal{422, QStringLiteral("请填写反馈内容")};
  if (content.toUcs4().size() > kMaxFeedbackLength) {
    return Refusal{422, QStringLiteral("反馈内容不能超过500字")};
  }
  if (!contact.isEmpty() && !validFeedbackEmail(contact)) {
    return Refusal{422, QStringLiteral("请输入有效的邮箱地址")};
  }
  const QDateTime now = clock_.now();
  QList<QDateTime>& recent = feedbackTimes_[userId];
  recent.erase(std::remove_if(recent.begin(), recent.end(),
                              [&](const QDateTime& time) {
                                return time.secsTo(now) >= kFeedbackWindowSeconds;
                              }),
               recent.end());
  if (recent.size() >= kFeedbackPerWindow) {
    return Refusal{429, QStringLiteral("提交频率过高，请稍后再试")};
  }
  recent.append(now);

  Json record = Json::object();
  record["id"] = nextFeedbackId_++;
  record["user_id"] = userId;
  record["feedback_type"] = utf8(kFeedbackKinds.contains(kind) ? kind : QStringLiteral("其他问题"));
  record["content"] = utf8(content);
  record["contact"] = utf8(contact);
  record["device_info"] = body.value("device_info", Json::object());
  record["status"] = "pending";
  record["admin_remark"] = nullptr;
  record["created_at"] = utf8(json_values::isoTime(now));
  record["updated_at"] = record["created_at"];
  feedback_.append(record);
  return record;
}

Json MessageStore::feedbackHistory(qint64 userId, qint64 page, qint64 pageSize) const {
  QList<Json> mine;
  for (const Json& record : feedback_) {
    if (integerOr(record, "user_id", 0) != userId) continue;
    Json shown = record;
    shown.erase("user_id");
    shown.erase("device_info");
    mine.append(std::move(shown));
  }
  newestFirst(mine);
  return pageOf(mine, "items", page, pageSize);
}

bool MessageStore::answerFeedback(qint64 feedbackId, const QString& status, const QString& remark) {
  for (Json& record : feedback_) {
    if (integerOr(record, "id", 0) != feedbackId) continue;
    record["status"] = utf8(status);
    record["admin_remark"] = utf8(remark);
    record["updated_at"] = utf8(json_values::isoTime(clock_.now()));
    const qint64 userId = integerOr(record, "user_id", 0);
    if (userId > 0) {
      Json extra = Json::object();
      extra["feedback_id"] = feedbackId;
      addToInbox(userId, QStringLiteral("feedback_reply"), QStringLiteral("你的反馈有了新回复"),
                 remark, feedbackId, extra);
    }
    return true;
  }
  return false;
}

}  // namespace vorn::testing
