#include "app/controllers/notification_controller.h"

#include <exception>
#include <utility>

#include "app/services/notifications/notification_service.h"
#include "app/services/session/auth_service.h"
#include "app/utils/ignore_failure.h"
#include "platform/async/fire_and_forget.h"
#include "platform/core/json.h"

namespace vorn {

using Json = vorn::Json;
using platform::AliveToken;

namespace {

bool isReplyKind(NotificationType type) {
  return type == NotificationType::feedbackReply || type == NotificationType::commentReply;
}

}  // namespace

NotificationController::NotificationController(AuthService& auth, NotificationService& service,
                                               NotificationWsService& socket, QObject* parent)
    : QObject(parent), auth_(auth), service_(service), socket_(socket) {}

NotificationController::~NotificationController() {
  if (listener_) socket_.removeListener(*listener_);
}

void NotificationController::start() {
  if (started_) return;
  started_ = true;
  listener_ = socket_.addListener(
      [this](const QString& type, const Json& data) { onWsMessage(type, data); });
  refreshInBackground();
}

qint64 NotificationController::totalUnread() const {
  const auto total = counts_.find(QStringLiteral("total"));
  if (total != counts_.end()) return total->second;
  qint64 sum = 0;
  for (const auto& [kind, count] : counts_) sum += count;
  return sum;
}

qint64 NotificationController::countFor(NotificationType type) const {
  const auto found = counts_.find(wireText(type));
  return found != counts_.end() ? found->second : 0;
}

QCoro::Task<void> NotificationController::fetchUnreadCounts() {
  if (!auth_.isLoggedIn()) {
    replaceCounts({});
    co_return;
  }
  const AliveToken alive = lifetime_.token();
  const AuthSession owner = auth_.currentSession();
  UnreadCounts counts = co_await service_.getUnreadCounts();
  // Counts fetched for a user who has signed out since are not shown.
  if (!alive || !auth_.isCurrent(owner)) co_return;
  if (!counts.empty()) replaceCounts(std::move(counts));
}

QCoro::Task<void> NotificationController::markRead(NotificationModel notification) {
  const AliveToken alive = lifetime_.token();
  bool marked = false;
  if (notification.isUserInbox()) {
    marked = co_await service_.markRead(notification.id());
  } else {
    marked = co_await service_.markGlobalRead(notification.id());
  }
  if (alive && marked) refreshInBackground();
}

QCoro::Task<bool> NotificationController::markAllRead(NotificationType type) {
  if (!auth_.isLoggedIn()) co_return false;
  const AliveToken alive = lifetime_.token();
  const QString kind = wireText(type);
  bool marked = false;
  if (isReplyKind(type)) {
    marked = co_await service_.markAllRead(kind);
  } else {
    const bool global = co_await service_.markAllGlobalRead(kind);
    if (!alive) co_return global;
    const bool inbox = co_await service_.markAllRead(kind);
    marked = global || inbox;
  }
  if (alive && marked) co_await fetchUnreadCounts();
  co_return marked;
}

void NotificationController::onWsMessage(const QString& type, const Json& data) {
  if (type == QStringLiteral("unread_count")) {
    const auto counts = data.find("counts");
    if (counts != data.end() && counts->is_object()) {
      replaceCounts(unreadCountsFromJson(*counts));
    } else {
      refreshInBackground();
    }
    return;
  }
  if (type == QStringLiteral("feedback_reply") || type == QStringLiteral("comment_reply")) {
    setDataRefreshType(std::nullopt);
    setDataRefreshType(type);
    refreshInBackground();
  }
}

void NotificationController::replaceCounts(UnreadCounts counts) {
  counts_ = std::move(counts);
  emit countsChanged();
}

void NotificationController::setDataRefreshType(std::optional<QString> type) {
  dataRefreshType_ = std::move(type);
  emit dataRefreshTypeChanged();
}

void NotificationController::refreshInBackground() {
  if (refreshRunning_) {
    refreshQueued_ = true;
    return;
  }
  refreshRunning_ = true;
  platform::fireAndForget(runQueuedRefreshes(), QStringLiteral("unread counts"), &ignoreFailure);
}

QCoro::Task<void> NotificationController::runQueuedRefreshes() {
  const AliveToken alive = lifetime_.token();
  do {
    refreshQueued_ = false;
    try {
      co_await fetchUnreadCounts();
    } catch (...) {
      // A failed refresh keeps the counts; a queued one still runs.
    }
    if (!alive) co_return;
  } while (refreshQueued_);
  refreshRunning_ = false;
}

}  // namespace vorn
