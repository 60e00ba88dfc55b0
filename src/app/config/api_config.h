#pragma once

#include <qcoro/qcorotask.h>

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <memory>
#include "platform/core/json.h"
#include <optional>

#include "app/config/version_config.h"
#include "platform/async/single_flight.h"
#include "platform/http/cancel_token.h"
#include "platform/http/http_response.h"

namespace vorn {

class BuildSettings;

// Finds the window's API server: fetches the encrypted configuration document
// (redirects followed by hand), decrypts and reads it strictly, applies its
// request settings and probes its base URLs in order with a health check; the
// first healthy one becomes the base URL. One per window.
//
// Console lines begin with "[ApiConfig] " and carry addresses and error texts
// only.
class ApiConfig {
 public:
  // What the build provides.
  struct Sources {
    QStringList configUrls;   // the built-in configuration address(es)
    QByteArray configAesKey;  // 32 bytes
    QByteArray configAesIv;   // 16 bytes
    QString fallbackUrl;

    static Sources fromBuildSettings(const BuildSettings& settings);
  };

  static constexpr qint64 kDefaultTimeoutMs = 5000;
  static constexpr qint64 kDefaultMaxRetries = 1;
  static constexpr qint64 kDefaultRetryDelayMs = 1000;
  // A health check never waits longer than this.
  static constexpr qint64 kHealthCheckLimitMs = 3000;
  // Each step of the configuration fetch: response head, then body.
  static constexpr qint64 kFetchStepLimitMs = 10000;
  static constexpr int kMaxRedirects = 5;
  // The largest body the configuration fetch and a health check read.
  static constexpr qint64 kMaxBodyBytes = 1024 * 1024;

  explicit ApiConfig(Sources sources);
  ~ApiConfig();
  ApiConfig(const ApiConfig&) = delete;
  ApiConfig& operator=(const ApiConfig&) = delete;

  // Loads a document and chooses a server, once: returns at once when
  // initialised; concurrent callers join the running initialisation; after a
  // failure the next call starts afresh. Fails with platform::Error
  // "网络服务初始化失败: " + the cause's text.
  QCoro::Task<void> initialize();
  // Not initialised, no document, no base URL, no security settings; the
  // request settings keep the last document's values. An initialisation
  // still running changes nothing any more and fails its callers with
  // "网络服务初始化失败: the configuration was reset while it was loading".
  void reset();

  bool isInitialized() const;
  // Both fail with StateError "网络服务尚未初始化" until initialised.
  QString baseUrl() const;
  qint64 timeoutMs() const;
  qint64 maxRetries() const;
  qint64 retryDelayMs() const;
  // The document's "request"."security" object, when it had one.
  std::optional<vorn::Json> security() const;
  // The last document read (it stays after a failed server choice).
  std::optional<VersionConfig> document() const;

  // The base URL (one trailing "/" removed) + "/api/pc/meta"; no initialisation check.
  QString buildUrl() const;
  // The built-in fallback page, checked with requireHttps.
  QString fallbackUrl() const;

  // Trims and parses; gives the URL when its scheme is http or https, its host
  // is not empty and it has no user information; else fails with FormatError
  // "地址必须使用 HTTP 或 HTTPS".
  static QUrl requireHttps(const QString& address);
  // GET through a plain client of its own, redirects (301, 302, 303, 307, 308)
  // followed by hand: at most 5, each location resolved against the current
  // address and checked with requireHttps (an empty one fails with
  // "重定向缺少目标"); 10 s for the head and 10 s for the body of each step;
  // a body over kMaxBodyBytes fails with platform::ResponseTooLargeError.
  // Cancelling `cancel` ends the fetch. The final response has its body in
  // `body`.
  static QCoro::Task<platform::HttpResponse> getHttps(QString address,
                                                      platform::CancelToken cancel = {});

  static QString globalNotificationReadPath(const QString& id);
  static QString userNotificationReadPath(const QString& id);
  // The base URL with one trailing "/" removed, followed by `path`.
  static QString joinUrl(const QString& base, const QString& path);

 private:
  struct State;

  static QCoro::Task<void> doInitialize(std::shared_ptr<State> state);
  static QCoro::Task<void> loadConfigFromRemote(std::shared_ptr<State> state, QString url,
                                                quint64 generation);
  static QCoro::Task<void> initializeServerList(std::shared_ptr<State> state,
                                                quint64 generation);
  static QCoro::Task<bool> checkServerHealth(QString baseUrl, qint64 limitMs);
  static QStringList configUrls(const QStringList& builtIn);

  std::shared_ptr<State> state_;
  platform::SingleFlight<void> initialization_;
};

}  // namespace vorn
