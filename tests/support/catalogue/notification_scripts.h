#pragma once

#include <QString>
#include <memory>

#include "platform/core/json.h"
#include "support/fake_reply.h"
#include "support/reply_gate.h"

// Scripted replies of the message pages' endpoints for tests: each installs an
// override (or a hold) on the router; clearNotificationScripts removes them.
namespace vorn::testing {

class CatalogueRouter;

namespace notification_scripts {

inline const QString kFeedbackHistoryPath = QStringLiteral("/api/user/feedback/history");
inline const QString kGlobalListPath = QStringLiteral("/api/notifications");
inline const QString kInboxListPath = QStringLiteral("/api/user/notifications");
inline const QString kGlobalCountPath = QStringLiteral("/api/notifications/unread-count");
inline const QString kInboxCountPath = QStringLiteral("/api/user/notifications/unread-count");
inline const QString kGlobalReadPath = QStringLiteral("/api/notifications/{id}/read");
inline const QString kInboxReadPath = QStringLiteral("/api/user/notifications/{id}/read");
inline const QString kGlobalReadAllPath = QStringLiteral("/api/notifications/read-all");
inline const QString kInboxReadAllPath = QStringLiteral("/api/user/notifications/read-all");

// A scripted feedback history: `total` records, ids 1..total in page order
// (pages of the asked size, 50 by default); record `answeredId` carries an
// official reply. `endless`: every page is full and says that more follow,
// with ids from 100001 on, so a smaller id is never found. `failingPage`
// fails with `failingStatus`.
struct FeedbackHistoryScript {
  int total = 130;
  int answeredId = 0;
  bool endless = false;
  int failingPage = 0;
  int failingStatus = 500;
};
void serveFeedbackHistory(CatalogueRouter& router, FeedbackHistoryScript script);

// Notification `index` of a scripted list: id "<prefix><index>", the kind's
// wire type, created `index` minutes before now, unread, active.
vorn::Json scriptedNotification(const QString& prefix, const QString& kind, int index);
// The inbox of that kind answers `total` scripted notifications in pages of
// the asked size (other kinds: the catalogue).
void serveInboxList(CatalogueRouter& router, const QString& kind, int total);
// The global list answers these notifications on page 1 and nothing later.
void serveGlobalPage(CatalogueRouter& router, const vorn::Json& notifications);
// Both unread-count endpoints answer these counts (kind → count; "total" is added).
void serveUnreadCounts(CatalogueRouter& router, const vorn::Json& counts);
// The single and the all read marks of the inbox and the global list answer
// with that HTTP status and the service's failure body.
void failReadMarks(CatalogueRouter& router, int httpStatus);
// List replies wait until the gate opens; requests are handled at once.
std::shared_ptr<ReplyGate> holdInboxLists(CatalogueRouter& router);
std::shared_ptr<ReplyGate> holdGlobalLists(CatalogueRouter& router);

void clearNotificationScripts(CatalogueRouter& router);

}  // namespace notification_scripts
}  // namespace vorn::testing
