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

// The records without an official reply, newest first: id and a summary.
using OpenFeedback = QList<std::pair<qint64, QString>>;

QString demoPage(const QString& notice, const OpenFeedback& open) {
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
%2
<form method="post"><input type="hidden" name="action" value="comment"><button>添加一条评论回复</button></form>
</body></html>
)");
  QString rows;
  for (const auto& [id, summary] : open) {
    rows += QStringLiteral("<form method=\"post\"><input type=\"hidden\" name=\"action\" value=\"answer\">"
                           "<input type=\"hidden\" name=\"feedback_id\" value=\"%1\">"
                           "<button>回复反馈 #%1</button> %2</form>\n")
                .arg(id)
                .arg(summary.toHtmlEscaped());
  }
  return html.arg(notice.isEmpty() ? QString()
                                   : QStringLiteral("<p class=\"notice\">%1</p>").arg(notice.toHtmlEscaped()),
                  rows);
}

OpenFeedback openFeedback(ServiceCatalogue& catalogue, qint64 userId) {
  namespace values = vorn::testing::json_values;
  OpenFeedback open;
  const Json history = catalogue.messages().feedbackHistory(userId, 1, 1000);
  for (const Json& record : history.value("items", Json::array())) {
    if (!values::text(record, "admin_remark").trimmed().isEmpty()) continue;
    open.append({values::integerOr(record, "id", 0),
                 values::text(record, "feedback_type") + QStringLiteral("：") +
                     values::text(record, "content")});
  }
  return open;
}

FakeReply demoPageReply(ServiceCatalogue& catalogue, qint64 userId, const QString& notice) {
  return FakeReply::text(demoPage(notice, openFeedback(catalogue, userId)).toUtf8(), 200,
                         "text/html; charset=utf-8");
}

// The asked record, else the newest one without an official reply.
QString answerFeedback(ServiceCatalogue& catalogue, qint64 userId, qint64 asked) {
  const OpenFeedback open = openFeedback(catalogue, userId);
  const qint64 id = asked > 0 ? asked : open.isEmpty() ? 0 : open.front().first;
  if (id <= 0) return QStringLiteral("没有待回复的反馈。");
  if (!catalogue.messages().answerFeedback(
          id, QStringLiteral("resolved"),
          QStringLiteral("你好，我们已经复现并修复了这个问题，新版本发布后即可使用。感谢你的反馈！"))) {
    return QStringLiteral("没有反馈 #%1。").arg(id);
  }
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
  service.setHandler("GET", kDemoMessagesPath, [&catalogue, userId](const RecordedRequest&) {
    return demoPageReply(catalogue, userId, {});
  });
  auto serial = std::make_shared<int>(0);
  service.setHandler("POST", kDemoMessagesPath, [&catalogue, userId, serial](const RecordedRequest& request) {
    const QUrlQuery form(QString::fromUtf8(request.body));
    const QString action = form.queryItemValue(QStringLiteral("action"));
    QString notice;
    if (action == QStringLiteral("answer")) {
      notice = answerFeedback(catalogue, userId,
                              form.queryItemValue(QStringLiteral("feedback_id")).toLongLong());
    } else if (action == QStringLiteral("comment")) {
      notice = addCommentReply(catalogue, userId, (*serial)++);
    } else {
      return FakeReply::text("unknown action\n", 400);
    }
    std::printf("Demo messages: %s\n", qPrintable(notice));
    std::fflush(stdout);
    return demoPageReply(catalogue, userId, notice);
  });
}
