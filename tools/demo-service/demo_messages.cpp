#include "demo_messages.h"

#include <QUrlQuery>
#include <cstdio>
#include <iterator>
#include <memory>

#include "platform/core/json.h"
#include "support/catalogue/demo_message_seed.h"
#include "support/catalogue/json_values.h"
#include "support/catalogue/service_catalogue.h"
#include "support/fake_service.h"

using vorn::testing::FakeReply;
using vorn::testing::RecordedRequest;
using vorn::testing::ServiceCatalogue;

namespace {

using Json = vorn::Json;

const QString kDemoMessagesPath = QStringLiteral("/demo/messages");
const QString kDemoAccount = QStringLiteral("demo");
// The account's own comment (data file) that viewers answer.
constexpr qint64 kDemoRepliedComment = 111;
constexpr qint64 kDemoRepliedVideo = 1013;

const char* const kDemoViewerReplies[] = {
    "这段我也反复看了好几遍！", "说得太对了，细节满分。", "同意楼主，配乐是神来之笔。",
    "刚追到这里，果然没让我失望。", "谢谢推荐，已经安利给朋友了。",
};

QString demoPage(const QString& notice) {
  QString html = QStringLiteral(R"(<!DOCTYPE html>
<html lang="zh-CN"><head><meta charset="utf-8"><title>演示消息</title>
<style>
 body { font-family: "Noto Sans CJK SC", sans-serif; max-width: 560px; margin: 48px auto; color: #1f2937; }
 form { margin: 16px 0; } button { padding: 10px 18px; border-radius: 8px; border: 0; background: #5b8def; color: white; font-size: 15px; }
 .notice { padding: 10px 14px; background: #ecfdf5; border-radius: 8px; color: #065f46; }
</style></head><body>
<h1>演示消息</h1>
<p>以演示账号 demo 的身份接收消息；已打开的客户端窗口会通过通知连接立即更新。</p>
%1
<form method="post"><input type="hidden" name="action" value="answer"><button>官方回复最新的待处理反馈</button></form>
<form method="post"><input type="hidden" name="action" value="comment"><button>添加一条评论回复</button></form>
</body></html>
)");
  return html.arg(notice.isEmpty() ? QString()
                                   : QStringLiteral("<p class=\"notice\">%1</p>").arg(notice.toHtmlEscaped()));
}

FakeReply demoPageReply(const QString& notice) {
  return FakeReply::text(demoPage(notice).toUtf8(), 200, "text/html; charset=utf-8");
}

// The newest record without an official reply, else the newest.
qint64 newestOpenFeedback(ServiceCatalogue& catalogue, qint64 userId) {
  const Json history = catalogue.messages().feedbackHistory(userId, 1, 1000);
  qint64 newest = 0;
  for (const Json& record : history.value("items", Json::array())) {
    const qint64 id = vorn::testing::json_values::integerOr(record, "id", 0);
    if (newest == 0) newest = id;
    const QString remark = vorn::testing::json_values::text(record, "admin_remark").trimmed();
    if (remark.isEmpty()) return id;
  }
  return newest;
}

QString answerNewestFeedback(ServiceCatalogue& catalogue, qint64 userId) {
  const qint64 id = newestOpenFeedback(catalogue, userId);
  if (id <= 0) return QStringLiteral("演示账号还没有提交过反馈。");
  catalogue.messages().answerFeedback(
      id, QStringLiteral("resolved"),
      QStringLiteral("你好，我们已经复现并修复了这个问题，新版本发布后即可使用。感谢你的反馈！"));
  return QStringLiteral("已回复反馈 #%1。").arg(id);
}

QString addCommentReply(ServiceCatalogue& catalogue, qint64 userId, int serial) {
  const qint64 viewerId = 101 + serial % 10;
  const QString text = QString::fromUtf8(kDemoViewerReplies[serial % std::size(kDemoViewerReplies)]);
  const auto& reply = catalogue.comments().create(kDemoRepliedVideo, viewerId, text,
                                                  kDemoRepliedComment, kDemoRepliedComment);
  const auto* viewer = catalogue.accounts().account(viewerId);
  Json extra = Json::object();
  extra["video_id"] = kDemoRepliedVideo;
  extra["comment_id"] = reply.id;
  extra["parent_comment_id"] = kDemoRepliedComment;
  catalogue.messages().addToInbox(userId, QStringLiteral("comment_reply"),
                                  (viewer ? viewer->nickname : QStringLiteral("热心观众")) +
                                      QStringLiteral(" 回复了你的评论"),
                                  text, reply.id, extra);
  return QStringLiteral("已添加评论回复 #%1。").arg(reply.id);
}

}  // namespace

void installDemoMessages(vorn::testing::FakeService& service, ServiceCatalogue& catalogue) {
  vorn::testing::seedDemoMessages(catalogue, kDemoAccount);
  const auto* account = catalogue.accounts().accountByName(kDemoAccount);
  const qint64 userId = account ? account->id : 0;
  service.setHandler("GET", kDemoMessagesPath,
                     [](const RecordedRequest&) { return demoPageReply({}); });
  auto serial = std::make_shared<int>(0);
  service.setHandler("POST", kDemoMessagesPath, [&catalogue, userId, serial](const RecordedRequest& request) {
    const QUrlQuery form(QString::fromUtf8(request.body));
    const QString action = form.queryItemValue(QStringLiteral("action"));
    QString notice;
    if (action == QStringLiteral("answer")) {
      notice = answerNewestFeedback(catalogue, userId);
    } else if (action == QStringLiteral("comment")) {
      notice = addCommentReply(catalogue, userId, (*serial)++);
    } else {
      return FakeReply::text("unknown action\n", 400);
    }
    std::printf("Demo messages: %s\n", qPrintable(notice));
    std::fflush(stdout);
    return demoPageReply(notice);
  });
}
