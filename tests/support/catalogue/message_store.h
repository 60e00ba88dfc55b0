#pragma once

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <map>
#include "platform/core/json.h"
#include <optional>
#include <variant>

namespace vorn::testing {

class ServiceClock;
class ServiceEvents;

// Notifications (a global list for everyone and each account's inbox, with
// read marks per account) and the feedback users send.
class MessageStore {
 public:
  using Json = vorn::Json;

  // A refused feedback submission: the HTTP status and its text.
  struct Refusal {
    int status = 422;
    QString message;
  };

  MessageStore(const ServiceClock& clock, const ServiceEvents& events);

  // The data file's "notifications" (global), "inbox" (entries with "user_id")
  // and "feedback" (records with "user_id").
  void load(const Json& notifications, const Json& inbox, const Json& feedback);

  // Newest first. {"notifications", "page", "page_size", "total", "has_more"};
  // "is_read" is the viewer's own mark (false for guests).
  Json globalPage(qint64 viewerId, qint64 page, qint64 pageSize) const;
  // One kind ("system", "update", "feedback_reply", "comment_reply"; empty:
  // all). {"items", "page", "page_size", "total", "has_more"}.
  Json inboxPage(qint64 userId, const QString& kind, qint64 page, qint64 pageSize) const;
  // {"system", "update", "feedback_reply", "comment_reply", "total"}.
  Json unreadCounts(qint64 userId) const;

  bool markGlobalRead(qint64 userId, const QString& id);
  bool markInboxRead(qint64 userId, const QString& id);
  int markAllGlobalRead(qint64 userId, const QString& kind);
  int markAllInboxRead(qint64 userId, const QString& kind);

  // Adds to an inbox and announces the new counts (and the kind, for replies).
  qint64 addToInbox(qint64 userId, const QString& kind, const QString& title,
                    const QString& content, const Json& refId, const Json& extraData);
  qint64 addGlobal(const QString& kind, const QString& title, const QString& content);

  // Feedback of a user (0 for a guest). Gives the stored record or the refusal.
  std::variant<Json, Refusal> submitFeedback(qint64 userId, const Json& body);
  // {"items", "page", "page_size", "total", "has_more"}, newest first.
  Json feedbackHistory(qint64 userId, qint64 page, qint64 pageSize) const;
  // The support team's answer: sets the status and remark and tells the user.
  bool answerFeedback(qint64 feedbackId, const QString& status, const QString& remark);

  // The wire text of a notification's "type" (a number or a text).
  static QString kindOf(const Json& type);

 private:
  // {"id", "type", "title", "content", "created_at", "is_active"} with the next id.
  vorn::Json newNotification(const QString& kind, const QString& title,
                                         const QString& content);
  Json shownGlobal(const Json& notification, qint64 viewerId) const;
  void announceCounts(qint64 userId) const;

  const ServiceClock& clock_;
  const ServiceEvents& events_;
  QList<Json> global_;
  std::map<qint64, QList<Json>> inbox_;
  std::map<qint64, QSet<QString>> globalRead_;
  QList<Json> feedback_;
  QHash<qint64, QList<QDateTime>> feedbackTimes_;
  qint64 nextNotificationId_ = 1;
  qint64 nextFeedbackId_ = 1;
};

}  // namespace vorn::testing
