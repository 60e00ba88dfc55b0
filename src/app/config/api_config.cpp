#include "app/config/api_config.h"

#include <QDebug>
#include <algorithm>
#include <chrono>
#include <climits>
#include <exception>

#include "app/config/build_settings.h"
#include "app/utils/config_decryptor.h"
#include "platform/async/with_timeout.h"
#include "platform/core/errors.h"
#include "platform/core/json_parse.h"
#include "platform/http/cancel_token.h"
#include "platform/http/plain_http_client.h"

namespace vorn {
namespace {

using Json = vorn::Json;
using platform::Error;
using platform::FormatError;
using platform::HttpResponse;
using platform::PlainHttpClient;
using platform::RequestOptions;
using platform::ResponseType;
using std::chrono::milliseconds;

void printConfigLine(const QString& line) {
  qDebug().noquote() << QStringLiteral("[ApiConfig] ") + line;
}

const QString kInitFailed = QStringLiteral("网络服务初始化失败: ");

// Raised inside an initialisation that a reset has superseded: it stops
// without touching the state any more.
class InitializationReset : public platform::StateError {
 public:
  InitializationReset()
      : StateError(QStringLiteral("the configuration was reset while it was loading")) {}
};

// A timer's limit from a document value: never negative, never past int.
milliseconds timerLimit(qint64 ms) { return milliseconds(std::clamp<qint64>(ms, 0, INT_MAX)); }

bool isConfigRedirect(int status) {
  return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

RequestOptions plainConfigGet(const QUrl& url) {
  RequestOptions options;
  options.path = url.toString(QUrl::FullyEncoded);
  options.followRedirects = false;
  options.responseType = ResponseType::bytes;
  options.validateStatus = [](int) { return true; };
  return options;
}

bool isHealthyReply(const HttpResponse& response) {
  if (response.statusCode != 200) return false;
  const std::optional<Json> body = tryParseJson(byteView(response.body));
  if (!body || !body->is_object()) return false;
  const auto status = body->find("status");
  return status != body->end() && status->is_string() &&
         QString::fromStdString(status->get<std::string>())
                 .compare(QLatin1String("ok"), Qt::CaseInsensitive) == 0;
}

// An id from the server is one path segment, whatever it holds: "/", "?",
// "#", "%" and ".." cannot lead the request elsewhere.
QString pathSegment(const QString& text) {
  QString segment = QString::fromLatin1(QUrl::toPercentEncoding(text));
  if (segment == QStringLiteral(".") || segment == QStringLiteral("..")) {
    segment.replace(QLatin1Char('.'), QStringLiteral("%2E"));
  }
  return segment;
}

}  // namespace

struct ApiConfig::State {
  Sources sources;
  std::optional<VersionConfig> document;
  QString baseUrl;
  qint64 timeoutMs = kDefaultTimeoutMs;
  qint64 maxRetries = kDefaultMaxRetries;
  qint64 retryDelayMs = kDefaultRetryDelayMs;
  std::optional<Json> security;
  bool initialized = false;
  // Counts resets; an initialisation applies its results only while the
  // count is the one it started with.
  quint64 generation = 0;

  void requireCurrent(quint64 startedIn) const {
    if (generation != startedIn) throw InitializationReset();
  }
};

ApiConfig::Sources ApiConfig::Sources::fromBuildSettings(const BuildSettings& settings) {
  return Sources{{settings.configUrl()},
                 settings.configAesKey(),
                 settings.configAesIv(),
                 settings.fallbackUrl()};
}

ApiConfig::ApiConfig(Sources sources) : state_(std::make_shared<State>()) {
  state_->sources = std::move(sources);
}

ApiConfig::~ApiConfig() = default;

QCoro::Task<void> ApiConfig::initialize() {
  if (state_->initialized) co_return;
  // Named, not a temporary: GCC 12 destroys a lambda temporary of a co_await
  // expression twice.
  const auto start = [state = state_] { return doInitialize(state); };
  co_await initialization_.run(start);
}

void ApiConfig::reset() {
  ++state_->generation;
  // A running initialisation is forgotten: its callers get a failure and the
  // next call starts afresh.
  initialization_.reset();
  state_->initialized = false;
  state_->document.reset();
  state_->baseUrl.clear();
  state_->security.reset();
}

bool ApiConfig::isInitialized() const { return state_->initialized; }

QString ApiConfig::baseUrl() const {
  if (!state_->initialized) throw platform::StateError(QStringLiteral("网络服务尚未初始化"));
  return state_->baseUrl;
}

qint64 ApiConfig::timeoutMs() const {
  if (!state_->initialized) throw platform::StateError(QStringLiteral("网络服务尚未初始化"));
  return state_->timeoutMs;
}

qint64 ApiConfig::maxRetries() const { return state_->maxRetries; }

qint64 ApiConfig::retryDelayMs() const { return state_->retryDelayMs; }

std::optional<Json> ApiConfig::security() const { return state_->security; }

std::optional<VersionConfig> ApiConfig::document() const { return state_->document; }

QString ApiConfig::buildUrl() const {
  return joinUrl(state_->baseUrl, QStringLiteral("/api/pc/meta"));
}

QString ApiConfig::fallbackUrl() const {
  return requireHttps(state_->sources.fallbackUrl).toString();
}

QUrl ApiConfig::requireHttps(const QString& address) {
  const QUrl url(address.trimmed(), QUrl::StrictMode);
  const QString scheme = url.scheme().toLower();
  if (!url.isValid() || (scheme != u"http" && scheme != u"https") || url.host().isEmpty() ||
      !url.userInfo().isEmpty()) {
    throw FormatError(QStringLiteral("地址必须使用 HTTP 或 HTTPS"));
  }
  return url;
}

QString ApiConfig::globalNotificationReadPath(const QString& id) {
  return QStringLiteral("/api/notifications/") + pathSegment(id) + QStringLiteral("/read");
}

QString ApiConfig::userNotificationReadPath(const QString& id) {
  return QStringLiteral("/api/user/notifications/") + pathSegment(id) + QStringLiteral("/read");
}

QString ApiConfig::joinUrl(const QString& base, const QString& path) {
  return (base.endsWith(QLatin1Char('/')) ? base.chopped(1) : base) + path;
}

QCoro::Task<platform::HttpResponse> ApiConfig::getHttps(QString address,
                                                       platform::CancelToken cancel) {
  QUrl current = requireHttps(address);
  // Closed with this frame, however the fetch ends.
  const auto client = std::make_unique<PlainHttpClient>();
  for (int step = 0; step <= kMaxRedirects; ++step) {
    RequestOptions options = plainConfigGet(current);
    // Qt's receive phase spans head and body, so it gets both steps' time.
    options.connectTimeout = milliseconds(kFetchStepLimitMs);
    options.sendTimeout = milliseconds(kFetchStepLimitMs);
    options.receiveTimeout = milliseconds(2 * kFetchStepLimitMs);
    options.cancelToken = cancel;
    HttpResponse response = co_await client->get(std::move(options), kMaxBodyBytes);
    if (!isConfigRedirect(response.statusCode)) co_return response;
    const QString location =
        response.headers.value(QString::fromUtf8("location")).value_or(QString()).trimmed();
    if (location.isEmpty()) throw Error(QString::fromUtf8("重定向缺少目标"));
    current = requireHttps(current.resolved(QUrl(location)).toString(QUrl::FullyEncoded));
  }
  throw Error(QString::fromUtf8("重定向次数过多"));
}

QStringList ApiConfig::configUrls(const QStringList& builtIn) {
  QStringList urls;
  for (const QString& candidate : builtIn) {
    const QString url = candidate.trimmed();
    try {
      requireHttps(url);
    } catch (const FormatError&) {
      continue;
    }
    if (!urls.contains(url)) urls.append(url);
  }
  return urls;
}

QCoro::Task<void> ApiConfig::doInitialize(std::shared_ptr<State> state) {
  const quint64 generation = state->generation;
  std::exception_ptr failure;
  const QStringList urls = configUrls(state->sources.configUrls);
  for (const QString& url : urls) {
    try {
      co_await loadConfigFromRemote(state, url, generation);
      co_await initializeServerList(state, generation);
      state->requireCurrent(generation);
      state->initialized = true;
      co_return;
    } catch (const InitializationReset& reset) {
      throw Error(kInitFailed + QString::fromUtf8(reset.what()));
    } catch (...) {
      failure = std::current_exception();
    }
    printConfigLine(QString::fromUtf8("配置节点加载失败 url=") + url +
                    QString::fromUtf8(" error=") + platform::errorText(failure));
  }
  const QString cause =
      failure ? platform::errorText(failure) : QString::fromUtf8("所有配置地址均无法连接");
  printConfigLine(QString::fromUtf8("网络服务初始化最终失败: ") + cause);
  throw Error(kInitFailed + cause);
}

QCoro::Task<void> ApiConfig::loadConfigFromRemote(std::shared_ptr<State> state, QString url,
                                                  quint64 generation) {
  QString timeoutText =
      QString::fromUtf8("Fetching the configuration timed out after %1 ms").arg(state->timeoutMs);
  platform::CancelToken cancel;
  std::optional<HttpResponse> fetched;
  try {
    fetched = co_await platform::withTimeout(getHttps(url, cancel), timerLimit(state->timeoutMs),
                                             std::move(timeoutText));
  } catch (...) {
    // A fetch past its time stops here rather than buffering on.
    cancel.cancel();
    throw;
  }
  state->requireCurrent(generation);
  const HttpResponse& response = *fetched;
  if (response.statusCode != 200) {
    throw Error(QString::fromUtf8("服务器连接失败：%1").arg(response.statusCode));
  }
  if (response.body.isEmpty()) throw Error(QString::fromUtf8("服务器返回空内容"));

  const ConfigDecryptor decryptor(state->sources.configAesKey, state->sources.configAesIv);
  const QString text = decryptor.decrypt(QString::fromUtf8(response.body).trimmed());
  const std::optional<Json> json = tryParseJson(text.toStdString());
  if (!json || !json->is_object()) throw FormatError(QString::fromUtf8("配置格式无效"));
  if (!json->contains("api_config")) throw FormatError(QString::fromUtf8("配置缺少API配置"));

  VersionConfig document = VersionConfig::fromJson(*json);
  state->requireCurrent(generation);
  state->document = std::move(document);
  const ApiConfigModel& model = state->document->apiConfig;
  if (model.baseUrls.isEmpty()) throw Error(QString::fromUtf8("服务器配置中没有可用的服务器"));
  state->timeoutMs = model.request.timeoutMs;
  state->maxRetries = model.request.maxRetries;
  state->retryDelayMs = model.request.retryDelayMs;
  state->security = model.request.security;
}

QCoro::Task<void> ApiConfig::initializeServerList(std::shared_ptr<State> state,
                                                  quint64 generation) {
  const QList<ServerUrl> servers = state->document->apiConfig.baseUrls;
  for (const ServerUrl& server : servers) {
    const qint64 limit = std::min(state->timeoutMs, kHealthCheckLimitMs);
    const bool healthy = co_await checkServerHealth(server.url, limit);
    state->requireCurrent(generation);
    if (healthy) {
      state->baseUrl = server.url;
      co_return;
    }
  }
  throw Error(QString::fromUtf8("所有服务器健康检查均失败"));
}

QCoro::Task<bool> ApiConfig::checkServerHealth(QString baseUrl, qint64 limitMs) {
  PlainHttpClient client;
  platform::CancelToken cancel;
  RequestOptions options = plainConfigGet(QUrl(joinUrl(baseUrl, QString::fromUtf8("/api/health"))));
  options.cancelToken = cancel;
  bool healthy = false;
  try {
    QString timeoutText = QString::fromUtf8("Health check timed out after %1 ms").arg(limitMs);
    const HttpResponse response = co_await platform::withTimeout(
        client.get(std::move(options), kMaxBodyBytes), timerLimit(limitMs),
        std::move(timeoutText));
    healthy = isHealthyReply(response);
  } catch (...) {
    healthy = false;
  }
  // Ends a request still in flight after the limit.
  cancel.cancel();
  co_return healthy;
}

}  // namespace vorn
