#include "app/services/danmaku/danmaku_service.h"

#include "app/services/danmaku/danmaku_console.h"

#include <zlib.h>

#include <QBuffer>
#include <QDebug>
#include <QUrl>
#include <memory>
#include <utility>

#include "app/utils/log_masking.h"
#include "platform/async/worker.h"
#include "platform/core/errors.h"
#include "platform/core/json.h"
#include "platform/core/json_parse.h"
#include "platform/http/http_error.h"
#include "platform/http/plain_http_client.h"
#include "platform/http/response_too_large_error.h"

namespace vorn {
namespace {

const char* const kTooLarge = "danmaku response too large";
// Plain bodies up to this size are read on the calling thread; a compressed
// one of any size may inflate to megabytes and goes to a worker.
constexpr qsizetype kReadHereBytes = 16 * 1024;

// Inflates a gzip stream piece by piece, refusing to grow past `cap`.
QByteArray gunzip(const QByteArray& compressed, qint64 cap) {
  z_stream stream{};
  if (inflateInit2(&stream, 15 + 16) != Z_OK) throw platform::FormatError("gzip: cannot start");
  const auto end = std::unique_ptr<z_stream, int (*)(z_stream*)>(&stream, &inflateEnd);
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(compressed.constData()));
  stream.avail_in = uInt(compressed.size());
  QByteArray output;
  output.reserve(std::min<qint64>(compressed.size() * 4 + 1024, cap));
  char piece[64 * 1024];
  for (;;) {
    stream.next_out = reinterpret_cast<Bytef*>(piece);
    stream.avail_out = sizeof piece;
    const int result = inflate(&stream, Z_NO_FLUSH);
    const qsizetype produced = qsizetype(sizeof piece - stream.avail_out);
    if (output.size() + produced > cap) throw platform::FormatError(kTooLarge);
    output.append(piece, produced);
    if (result == Z_STREAM_END) return output;
    if (result == Z_BUF_ERROR && stream.avail_in == 0) {
      throw platform::FormatError("gzip: truncated data");
    }
    if (result != Z_OK) {
      throw platform::FormatError(QStringLiteral("gzip: bad data (%1)").arg(result));
    }
  }
}

DanmakuDocumentPtr decodeBody(const QByteArray& bytes) {
  if (!DanmakuService::isGzip(bytes)) return DanmakuDocument::fromJson(parseJson(byteView(bytes)));
  const QByteArray text = gunzip(bytes, DanmakuService::kMaxInflatedBytes);
  return DanmakuDocument::fromJson(parseJson(byteView(text)));
}

bool isWebAddress(const QString& address) {
  const QUrl url(address, QUrl::StrictMode);
  const QString scheme = url.scheme().toLower();
  return url.isValid() && (scheme == u"http" || scheme == u"https") && !url.host().isEmpty();
}

QString jsonText(const Json& object, const char* key) {
  if (!object.is_object()) return {};
  const auto found = object.find(key);
  if (found == object.end() || found->is_null()) return {};
  return found->is_string() ? QString::fromStdString(found->get<std::string>())
                            : QString::fromStdString(found->dump());
}

bool hasValue(const Json& object, const char* key) {
  const auto found = object.find(key);
  return found != object.end() && !found->is_null();
}

QString nameOfEpisode(const Json& episode) {
  if (hasValue(episode, "name")) return jsonText(episode, "name");
  return jsonText(episode, "title");
}

bool accepted(const QString& url, bool requireKnownHost, const QStringList& knownHosts) {
  if (url.isEmpty()) return false;
  if (!requireKnownHost) return true;
  const QString lower = url.toLower();
  for (const QString& host : knownHosts) {
    if (lower.contains(host)) return true;
  }
  return false;
}

}  // namespace

DanmakuService::DanmakuService(ApiFetch apiFetch, DirectFetch directFetch)
    : apiFetch_(std::move(apiFetch)), directFetch_(std::move(directFetch)) {}

QCoro::Task<DanmakuDocumentPtr> DanmakuService::fetch(QString danmakuApiBase, bool useCloudParse,
                                                      QString videoUrl) const {
  if (videoUrl.trimmed().isEmpty()) co_return DanmakuDocument::empty();
  const QString base = danmakuApiBase.trimmed();
  if (!useCloudParse && base.isEmpty()) co_return DanmakuDocument::empty();
  // Copies: the service may be gone once a fetch resumes.
  const ApiFetch apiFetch = apiFetch_;
  const DirectFetch directFetch = directFetch_;
  QByteArray body;
  int status = 200;
  if (useCloudParse) {
    QCoro::Task<platform::HttpResponse> request = apiFetch(videoUrl);
    platform::HttpResponse reply = co_await request;
    status = reply.statusCode;
    body = std::move(reply.body);
  } else {
    const QString address = base + encodeUriComponent(videoUrl);
    // The base comes from the server: only web addresses are fetched.
    if (!isWebAddress(address)) {
      throw platform::InvalidArgumentError("danmaku address is not an http(s) address");
    }
    QCoro::Task<QByteArray> request = directFetch(address);
    body = co_await request;
  }
  DanmakuDocumentPtr document = DanmakuDocument::empty();
  if (body.size() <= kMaxBodyBytes) {
    // Inflating and reading a large body takes longer than the shared GUI thread may give.
    auto read = [body] { return parseBytes(body); };
    QCoro::Task<DanmakuDocumentPtr> reading =
        platform::runHereOrOnWorker(isGzip(body) || body.size() > kReadHereBytes,
                                    std::move(read));
    document = co_await reading;
  }
  danmakuConsole(QStringLiteral("弹幕: status=%1, bytes=%2, count=%3")
              .arg(status)
              .arg(body.size())
              .arg(document->items().size()));
  co_return document;
}

bool DanmakuService::isGzip(const QByteArray& bytes) {
  return bytes.size() >= 2 && quint8(bytes[0]) == 0x1F && quint8(bytes[1]) == 0x8B;
}

DanmakuDocumentPtr DanmakuService::parseBytes(const QByteArray& bytes) {
  if (bytes.size() > kMaxBodyBytes) throw platform::FormatError(kTooLarge);
  if (bytes.isEmpty()) return DanmakuDocument::empty();
  try {
    return decodeBody(bytes);
  } catch (...) {
    danmakuConsole(QStringLiteral("弹幕: 响应解析失败: ") +
            sanitizeForLog(platform::errorText(std::current_exception())));
    throw;
  }
}

QCoro::Task<QByteArray> DanmakuService::fetchDirectBytes(QString uri, DanmakuFetchLimits limits) {
  // The client and its connections end with this call, whichever way it ends.
  auto client = std::make_unique<platform::PlainHttpClient>();
  QByteArray body;
  QBuffer sink(&body);
  sink.open(QIODevice::WriteOnly);
  platform::RequestOptions request;
  request.path = uri;
  request.responseType = platform::ResponseType::bytes;
  request.headers.set(QStringLiteral("Content-Type"),
                      QStringLiteral("application/json; charset=utf-8"));
  request.headers.set(QStringLiteral("User-Agent"),
                      QStringLiteral("Mozilla/5.0 (Windows NT 10.0; Win64; x64) "
                                     "AppleWebKit/537.36"));
  request.validateStatus = [](int) { return true; };
  platform::DownloadOptions download;
  download.sink = &sink;
  download.maxBytes = kMaxBodyBytes;
  download.headTimeout = limits.headTimeout;
  download.idleTimeout = limits.idleTimeout;
  platform::HttpResponse reply;
  try {
    QCoro::Task<platform::HttpResponse> transfer =
        client->download(std::move(request), std::move(download));
    reply = co_await transfer;
  } catch (const platform::ResponseTooLargeError&) {
    throw platform::FormatError(kTooLarge);
  }
  if (reply.statusCode != 200) {
    throw platform::HttpError(platform::HttpError::Kind::badResponse, reply.requestOptions,
                              QStringLiteral("danmaku request failed: %1").arg(reply.statusCode),
                              reply);
  }
  sink.close();
  co_return QByteArray(body);
}

QString DanmakuService::encodeUriComponent(const QString& text) {
  // Unreserved: letters, digits and "-_.~", plus "!*'()".
  return QString::fromLatin1(QUrl::toPercentEncoding(text, "!*'()"));
}

QStringList DanmakuService::defaultSourcePriority() {
  return {QStringLiteral("qq"), QStringLiteral("qiyi"), QStringLiteral("youku"),
          QStringLiteral("bilibili"), QStringLiteral("mgtv")};
}

QStringList DanmakuService::knownSiteHosts() {
  return {QStringLiteral("v.qq.com"), QStringLiteral("iqiyi.com"), QStringLiteral("youku.com"),
          QStringLiteral("bilibili.com"), QStringLiteral("mgtv.com")};
}

QStringList DanmakuService::parseSourcePriority(const Json& value) {
  if (!value.is_array()) return defaultSourcePriority();
  QStringList codes;
  for (const Json& element : value) {
    const QString code = element.is_null() ? QStringLiteral("null")
                         : element.is_string()
                             ? QString::fromStdString(element.get<std::string>()).trimmed()
                             : QString::fromStdString(element.dump()).trimmed();
    if (!code.isEmpty()) codes.append(code);
  }
  return codes.isEmpty() ? defaultSourcePriority() : codes;
}

QString DanmakuService::sourceCode(const Json& source) {
  if (!source.is_object()) return {};
  if (hasValue(source, "source_code")) return jsonText(source, "source_code").trimmed();
  return jsonText(source, "code").trimmed();
}

QString DanmakuService::episodeUrl(const Json& source, int episodeIndex,
                                   const QString& episodeName) {
  if (!source.is_object()) return {};
  const auto found = source.find("episodes");
  if (found == source.end() || !found->is_array() || found->empty()) return {};
  const Json& episodes = *found;
  if (!episodeName.isEmpty()) {
    for (const Json& episode : episodes) {
      if (!episode.is_object() || nameOfEpisode(episode) != episodeName) continue;
      const QString url = jsonText(episode, "url").trimmed();
      if (!url.isEmpty()) return url;
    }
  }
  if (episodeIndex >= 0 && std::size_t(episodeIndex) < episodes.size() &&
      episodes[std::size_t(episodeIndex)].is_object()) {
    return jsonText(episodes[std::size_t(episodeIndex)], "url").trimmed();
  }
  return jsonText(episodes[0], "url").trimmed();
}

std::optional<QString> DanmakuService::selectVideoUrl(int episodeIndex, const QString& episodeName,
                                                      const Json& playSources,
                                                      const QStringList& priority,
                                                      bool requireKnownHost,
                                                      const QStringList& knownHosts) {
  if (!playSources.is_array()) return std::nullopt;
  for (const QString& code : priority) {
    for (const Json& source : playSources) {
      if (!source.is_object() || sourceCode(source).compare(code, Qt::CaseInsensitive) != 0) {
        continue;
      }
      const QString url = episodeUrl(source, episodeIndex, episodeName);
      if (accepted(url, requireKnownHost, knownHosts)) return url;
    }
  }
  for (const Json& source : playSources) {
    if (!source.is_object()) continue;
    const QString url = episodeUrl(source, episodeIndex, episodeName);
    if (accepted(url, requireKnownHost, knownHosts)) return url;
  }
  return std::nullopt;
}

}  // namespace vorn
