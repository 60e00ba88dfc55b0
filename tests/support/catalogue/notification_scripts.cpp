#include "support/catalogue/notification_scripts.h"

#include <QDateTime>

#include "support/catalogue/api_reply.h"
#include "support/catalogue/catalogue_router.h"
#include "support/catalogue/json_values.h"

namespace vorn::testing::notification_scripts {

namespace {

using Json = vorn::Json;

qint64 scriptedQueryInt(const RecordedRequest& request, const char* name, qint64 fallback) {
  bool ok = false;
  const qint64 value = request.queryValue(QString::fromLatin1(name)).toLongLong(&ok);
  return ok && value > 0 ? value : fallback;
}

Json scriptedFeedbackRecord(qint64 id, bool answered) {
  Json record = Json::object();
  record["id"] = id;
  record["feedback_type"] = "视频无法播放";
  record["content"] = json_values::utf8(QStringLiteral("第%1条反馈：播放到一半卡住").arg(id));
  record["contact"] = "";
  record["status"] = answered ? "resolved" : "pending";
  record["admin_remark"] = answered ? Json("已在新版本中修复，感谢反馈。") : Json();
  record["created_at"] = "2025-05-04T09:12:00Z";
  record["updated_at"] = "2025-05-05T15:20:00Z";
  return record;
}

Json scriptedHistoryPage(Json items, qint64 page, qint64 size, qint64 total, bool more) {
  Json data = Json::object();
  data["items"] = std::move(items);
  data["page"] = page;
  data["page_size"] = size;
  data["total"] = total;
  data["has_more"] = more;
  return data;
}

}  // namespace

void serveFeedbackHistory(CatalogueRouter& router, FeedbackHistoryScript script) {
  router.setOverride("GET", kFeedbackHistoryPath, [script](const RecordedRequest& request) {
    const qint64 page = scriptedQueryInt(request, "page", 1);
    const qint64 size = scriptedQueryInt(request, "page_size", 50);
    if (page == script.failingPage) {
      return api_reply::failure(script.failingStatus, script.failingStatus,
                                QStringLiteral("服务器错误"));
    }
    Json items = Json::array();
    if (script.endless) {
      for (qint64 index = 1; index <= size; ++index) {
        items.push_back(scriptedFeedbackRecord(100000 + (page - 1) * size + index, false));
      }
      return api_reply::ok(scriptedHistoryPage(std::move(items), page, size, 1000000, true));
    }
    for (qint64 id = (page - 1) * size + 1; id <= page * size && id <= script.total; ++id) {
      items.push_back(scriptedFeedbackRecord(id, id == script.answeredId));
    }
    return api_reply::ok(scriptedHistoryPage(std::move(items), page, size, script.total,
                                             page * size < script.total));
  });
}

Json scriptedNotification(const QString& prefix, const QString& kind, int index) {
  Json item = Json::object();
  item["id"] = json_values::utf8(prefix + QString::number(index));
  item["type"] = json_values::utf8(kind);
  item["title"] = json_values::utf8(QStringLiteral("第%1条消息").arg(index));
  item["content"] = json_values::utf8(QStringLiteral("消息内容 %1").arg(index));
  item["created_at"] =
      json_values::utf8(json_values::isoTime(QDateTime::currentDateTimeUtc().addSecs(-60LL * index)));
  item["is_read"] = false;
  item["is_active"] = true;
  return item;
}

void serveInboxList(CatalogueRouter& router, const QString& kind, int total) {
  CatalogueRouter* target = &router;
  router.setOverride("GET", kInboxListPath, [target, kind, total](const RecordedRequest& request) {
    if (request.queryValue(QStringLiteral("type")) != kind) {
      target->clearOverride("GET", kInboxListPath);
      FakeReply reply = target->handle(request);
      serveInboxList(*target, kind, total);
      return reply;
    }
    const qint64 page = scriptedQueryInt(request, "page", 1);
    const qint64 size = scriptedQueryInt(request, "page_size", 20);
    Json items = Json::array();
    for (qint64 index = (page - 1) * size + 1; index <= page * size && index <= total; ++index) {
      items.push_back(scriptedNotification(kind + QStringLiteral("-"), kind, int(index)));
    }
    Json data = Json::object();
    data["items"] = std::move(items);
    data["page"] = page;
    data["page_size"] = size;
    data["total"] = total;
    data["has_more"] = page * size < total;
    return api_reply::ok(data);
  });
}

void serveGlobalPage(CatalogueRouter& router, const Json& notifications) {
  router.setOverride("GET", kGlobalListPath, [notifications](const RecordedRequest& request) {
    const qint64 page = scriptedQueryInt(request, "page", 1);
    Json data = Json::object();
    data["notifications"] = page == 1 ? notifications : Json::array();
    data["page"] = page;
    data["page_size"] = 20;
    data["total"] = notifications.size();
    data["has_more"] = false;
    return api_reply::ok(data);
  });
}

void serveUnreadCounts(CatalogueRouter& router, const Json& counts) {
  Json data = counts;
  qint64 total = 0;
  for (const auto& [kind, count] : counts.items()) total += count.get<qint64>();
  data["total"] = total;
  router.setOverride("GET", kGlobalCountPath, api_reply::ok(data));
  router.setOverride("GET", kInboxCountPath, api_reply::ok(data));
}

void failReadMarks(CatalogueRouter& router, int httpStatus) {
  const FakeReply reply = api_reply::failure(httpStatus, httpStatus, QStringLiteral("服务器错误"));
  for (const QString& path : {kGlobalReadPath, kInboxReadPath, kGlobalReadAllPath, kInboxReadAllPath}) {
    router.setOverride("PUT", path, reply);
  }
}

std::shared_ptr<ReplyGate> holdInboxLists(CatalogueRouter& router) {
  return router.hold("GET", kInboxListPath);
}

std::shared_ptr<ReplyGate> holdGlobalLists(CatalogueRouter& router) {
  return router.hold("GET", kGlobalListPath);
}

void clearNotificationScripts(CatalogueRouter& router) {
  for (const QString& path : {kFeedbackHistoryPath, kGlobalListPath, kInboxListPath,
                              kGlobalCountPath, kInboxCountPath}) {
    router.clearOverride("GET", path);
  }
  for (const QString& path : {kGlobalReadPath, kInboxReadPath, kGlobalReadAllPath, kInboxReadAllPath}) {
    router.clearOverride("PUT", path);
  }
  router.release("GET", kInboxListPath);
  router.release("GET", kGlobalListPath);
}

}  // namespace vorn::testing::notification_scripts
