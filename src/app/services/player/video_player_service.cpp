#include "app/services/player/video_player_service.h"

#include "app/services/api/api_service.h"
#include "app/services/player/player_log.h"
#include "app/services/player/player_debug.h"
#include "platform/async/fire_and_forget.h"
#include "platform/core/errors.h"
#include "platform/core/json.h"

namespace vorn {
namespace {

QString textOf(const vorn::Json& value) {
  if (value.is_string()) return QString::fromStdString(value.get<std::string>());
  return QString::fromStdString(value.dump());
}

std::optional<QMap<QString, QString>> headersOf(const vorn::Json& reply) {
  const auto found = reply.find("headers");
  if (found == reply.end() || !found->is_object()) return std::nullopt;
  QMap<QString, QString> headers;
  for (const auto& [key, value] : found->items()) {
    headers.insert(QString::fromStdString(key), textOf(value));
  }
  return headers;
}

QCoro::Task<ResolvedVideoUrl> resolveThroughService(VideoPlayerService::ParseVideoUrl parse,
                                                    QString sourceCode, QString url) {
  qCDebug(lcPlayer).noquote() << QStringLiteral("播放器: 开始解析视频URL, sourceCode=") + sourceCode +
                                     QStringLiteral(", urlKey=") + playerTextKey(url);
  QCoro::Task<vorn::Json> parsing = parse(url, sourceCode);
  const vorn::Json reply = co_await std::move(parsing);
  const auto address = reply.is_object() ? reply.find("url") : reply.end();
  if (address == reply.end() || !address->is_string() || address->get<std::string>().empty()) {
    qCDebug(lcPlayer).noquote() << QStringLiteral("播放器: 解析返回空URL");
    throw platform::Error("解析返回空URL");
  }
  ResolvedVideoUrl resolved{headersOf(reply), QString::fromStdString(address->get<std::string>())};
  qCDebug(lcPlayer).noquote() << QStringLiteral("播放器: 解析成功, urlKey=") +
                                     playerTextKey(resolved.url) + QStringLiteral(", hasHeaders=") +
                                     (resolved.headers ? QStringLiteral("true") : QStringLiteral("false"));
  co_return resolved;
}

vorn::Json resolutionFields(const QString& sourceCode, const QString& url) {
  vorn::Json fields = vorn::Json::object();
  fields["sourceCode"] = sourceCode.toStdString();
  fields["episodeUrlHash"] = playerTextKey(url).toStdString();
  return fields;
}

}  // namespace

VideoPlayerService::VideoPlayerService(ParseVideoUrl parseVideoUrl, std::shared_ptr<PlayerLog> log)
    : parseVideoUrl_(std::move(parseVideoUrl)), log_(log) {}

VideoPlayerService::VideoPlayerService(ApiService& api, std::shared_ptr<PlayerLog> log)
    : VideoPlayerService(
          [&api](QString url, std::optional<QString> sourceCode) {
            return api.parseVideoUrl(std::move(url), std::move(sourceCode));
          },
          std::move(log)) {}

QCoro::Task<ResolvedVideoUrl> VideoPlayerService::resolveVideoUrl(QString sourceCode, QString url) {
  if (sourceCode == QStringLiteral("OFFLINE") || isLocalFile(url)) {
    co_return ResolvedVideoUrl{std::nullopt, url};
  }
  const std::shared_ptr<PlayerLog> log = log_;
  try {
    QCoro::Task<ResolvedVideoUrl> resolving = resolveThroughService(parseVideoUrl_, sourceCode, url);
    co_return co_await std::move(resolving);
  } catch (...) {
    const std::exception_ptr failure = std::current_exception();
    if (log) {
      log->post(DiagnosticLevel::error, QStringLiteral("播放器解析视频URL失败"),
                resolutionFields(sourceCode, url));
    }
    std::rethrow_exception(failure);
  }
}

bool VideoPlayerService::isLocalFile(const QString& url) {
  return url.startsWith(QStringLiteral("file://")) || url.startsWith(QStringLiteral("C:\\")) ||
         url.startsWith(QStringLiteral("D:\\")) || url.startsWith(QStringLiteral("E:\\"));
}

}  // namespace vorn
