#include "app/services/api/api_service.h"

#include <algorithm>
#include <limits>
#include <memory>
#include <utility>

#include "app/config/api_config.h"
#include "app/config/build_settings.h"
#include "app/services/api/api_client_context.h"
#include "app/services/api/api_core_interceptor.h"
#include "app/services/api/api_reply_limits.h"
#include "app/services/api/encryption_interceptor.h"
#include "app/services/api/retry_interceptor.h"
#include "platform/async/delay.h"
#include "platform/core/errors.h"
#include "platform/http/http_client.h"

namespace vorn {

namespace {

// Settings of the document clamped to what a timer can hold.
qint64 clampedMs(qint64 value) {
  return std::clamp<qint64>(value, 0, std::numeric_limits<int>::max());
}

}  // namespace

const QString ApiService::kAppPackage = QStringLiteral("com.kelvarix.desktop");

QString ApiService::userAgent() {
  return QStringLiteral("Mozilla/5.0 (Windows NT 10.0; Win64; x64) Vorn-Desktop/") +
         BuildSettings::versionName();
}

bool ApiService::acceptsStatus(int status) {
  return status > 0 && (status < 500 || status == 4005);
}

ApiService::ApiService(Dependencies dependencies) : dependencies_(std::move(dependencies)) {
  if (!dependencies_.delay) dependencies_.delay = platform::delay;
  if (!dependencies_.client || !dependencies_.config || !dependencies_.encryption ||
      !dependencies_.auth || !dependencies_.log) {
    throw platform::InvalidArgumentError(
        "ApiService needs its client, configuration, "
        "encryption, session and log");
  }
}

ApiService::~ApiService() = default;

QCoro::Task<void> ApiService::init() {
  if (initialized_) co_return;
  const platform::AliveToken alive = lifetime_.token();
  co_await dependencies_.config->initialize();
  platform::requireAlive(alive, "the window's API service is gone");
  configureApiClient();
  initialized_ = true;
}

void ApiService::reset() {
  initialized_ = false;
  dependencies_.config->reset();
}

void ApiService::configureApiClient() {
  ApiConfig& config = *dependencies_.config;
  platform::HttpClient& client = *dependencies_.client;
  const std::chrono::milliseconds timeout(clampedMs(config.timeoutMs()));
  client.options().baseUrl = config.baseUrl();
  client.options().connectTimeout = timeout;
  client.options().sendTimeout = timeout;
  client.options().receiveTimeout = timeout;
  client.options().headers.set(QStringLiteral("User-Agent"), userAgent());
  client.options().validateStatus = &ApiService::acceptsStatus;
  client.options().maxBodyBytes = api_reply_limits::kJsonBytes;

  ApiClientContext context;
  context.client = &client;
  context.config = &config;
  context.encryption = dependencies_.encryption;
  context.auth = dependencies_.auth;
  context.log = dependencies_.log;
  context.unauthorized = &unauthorized_;
  context.appPackage = kAppPackage;
  context.appSignature = dependencies_.appSignature;
  context.versionCode = BuildSettings::versionCode();
  context.versionName = BuildSettings::versionName();
  context.delay = dependencies_.delay;
  context.alive = lifetime_.token();

  auto& stages = client.interceptors();
  stages.clear();
  stages.push_back(std::make_shared<ApiCoreInterceptor>(context));
  stages.push_back(std::make_shared<EncryptionInterceptor>(context));
  stages.push_back(std::make_shared<RetryInterceptor>(
      context, static_cast<int>(clampedMs(config.maxRetries())),
      std::chrono::milliseconds(clampedMs(config.retryDelayMs()))));
}

}  // namespace vorn
