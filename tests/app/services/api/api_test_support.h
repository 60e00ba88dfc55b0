// Two windows' API clients against one fake service: each window has its own
// configuration, shared HTTP client, session keys, encryption service and API
// service over the preferences and sessions of session_test_support.h; the
// player window copies the main window's encryption session.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <vector>

#include "app/config/api_config.h"
#include "app/config/build_settings.h"
#include "app/crypto/native_crypto.h"
#include "app/qstring_printer.h"
#include "app/services/api/api_service.h"
#include "app/services/encryption/encryption_service.h"
#include "app/services/session/session_test_support.h"
#include "platform/async/delay.h"
#include "platform/core/errors.h"
#include "platform/http/http_client.h"
#include "platform/http/http_error.h"
#include "support/config_document.h"
#include "support/fake_service.h"
#include "support/key_exchange_peer.h"
#include "support/sealed_transport_peer.h"
#include "support/task_outcome.h"

namespace vorn::testing {

// One window's API side.
class ApiTestWindow {
 public:
  ApiTestWindow(const BuildSettings& settings, WindowSession& session, ApiTestWindow* mainWindow)
      : config(ApiConfig::Sources::fromBuildSettings(settings)),
        crypto(settings.rsaPublicKeyPem(), settings.challengeKey()) {
    EncryptionService::Dependencies keys;
    keys.client = &client;
    keys.deviceId = [auth = session.auth.get()] { return auth->getDeviceId(); };
    if (mainWindow != nullptr) {
      keys.mainSession = [this, mainWindow](vorn::Json arguments) {
        ++sessionCopies;
        return copyAfter(copyDelay,
                         mainWindow->encryption->currentSessionForPlayer(std::move(arguments)));
      };
    }
    encryption = std::make_unique<EncryptionService>(crypto, std::move(keys));
    encryption->setPlayerWindowMode(mainWindow != nullptr);

    ApiService::Dependencies dependencies;
    dependencies.client = &client;
    dependencies.config = &config;
    dependencies.encryption = encryption.get();
    dependencies.auth = session.auth.get();
    dependencies.log = session.log.get();
    dependencies.appSignature = settings.appSignature();
    dependencies.delay = [this](std::chrono::milliseconds wait) {
      waits.push_back(wait.count());
      return platform::delay(std::chrono::milliseconds(1));
    };
    api = std::make_unique<ApiService>(std::move(dependencies));
  }

  // The main window's answer, after a delay on the way (a busy window channel).
  static QCoro::Task<vorn::Json> copyAfter(std::chrono::milliseconds delay,
                                                       QCoro::Task<vorn::Json> answer) {
    vorn::Json copy = co_await std::move(answer);
    co_await platform::delay(delay);
    co_return copy;
  }

  // Reads the service's configuration document again, as after a reset.
  void reloadConfiguration() {
    api->reset();
    const auto outcome = waitForOutcome(api->init());
    EXPECT_FALSE(outcome.error) << platform::errorText(outcome.error).toStdString();
  }

  // The waits of the refresh and retry stages, in milliseconds.
  std::vector<qint64> waits;
  int sessionCopies = 0;
  std::chrono::milliseconds copyDelay{0};

  ApiConfig config;
  platform::HttpClient client;
  NativeCrypto crypto;
  std::unique_ptr<EncryptionService> encryption;
  std::unique_ptr<ApiService> api;
};

// For tests that hold a reply back and check what a page does meanwhile: the
// windows' requests wait an hour for their replies instead of the document's
// usual 5 s. A held reply then ends when the test opens its gate, never at the
// time-out inside one of the test's waits, where it would let a page that
// waits for the reply pass as one that acts at once. Windows set up already
// read the document again; those set up later read it as changed.
inline void keepHeldRequestsWaiting(FakeService& service,
                                    std::initializer_list<ApiTestWindow*> windows) {
  config_document::setRequestTimeout(service.configDocument(),
                                     config_document::kHeldRequestTimeoutMs);
  for (ApiTestWindow* window : windows) {
    if (window->config.isInitialized()) window->reloadConfiguration();
  }
}

// A reply, or the failure with its text, for tables.
struct Outcome {
  std::optional<platform::HttpResponse> reply;
  std::exception_ptr error;
  std::optional<platform::HttpError> httpError;

  int status() const { return reply ? reply->statusCode : -1; }
  vorn::Json data() const { return reply ? reply->data : vorn::Json(); }
  std::string errorText() const { return platform::errorText(error).toStdString(); }
};

inline Outcome outcomeOf(QCoro::Task<platform::HttpResponse> task) {
  auto finished = waitForOutcome(std::move(task));
  Outcome outcome{std::move(finished.value), finished.error, std::nullopt};
  if (outcome.error) {
    try {
      std::rethrow_exception(outcome.error);
    } catch (const platform::HttpError& failure) {
      outcome.httpError.emplace(failure);
    } catch (...) {
    }
  }
  return outcome;
}

inline vorn::Json ok(vorn::Json data = vorn::Json::object()) {
  return {{"code", 0}, {"msg", "ok"}, {"data", std::move(data)}};
}

// A main and a player window, both initialised against the fake service with
// the key exchange and the sealed transport installed.
class ApiTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(service.listen());
    service.configDocument();
    BuildSettings::Values values = BuildSettings::compiledValues();
    values.configUrl = service.configUrl();
    settings = std::make_unique<BuildSettings>(values);
    expectValue(windows.main.auth->init());
    expectValue(windows.player.auth->init());
    main = std::make_unique<ApiTestWindow>(*settings, windows.main, nullptr);
    player = std::make_unique<ApiTestWindow>(*settings, windows.player, main.get());
  }

  void TearDown() override {
    player.reset();
    main.reset();
  }

  void setRequestSettings(int maxRetries, int retryDelayMs) {
    auto& request = service.configDocument()["api_config"]["request"];
    request["max_retries"] = maxRetries;
    request["retry_delay_ms"] = retryDelayMs;
  }

  // See keepHeldRequestsWaiting above.
  void keepHeldRequestsWaiting() {
    testing::keepHeldRequestsWaiting(service, {main.get(), player.get()});
  }

  void init(ApiTestWindow& window) {
    const auto outcome = waitForOutcome(window.api->init());
    ASSERT_FALSE(outcome.error) << platform::errorText(outcome.error).toStdString();
  }

  // Signs in through the main window's session (the player window reloads
  // on the broadcast) with a pair the service issued.
  ServiceTokens::Pair signIn() {
    const ServiceTokens::Pair pair = sealed.tokens().issue();
    expectValue(windows.main.auth->saveTokens(pair.accessToken, pair.refreshToken));
    expectValue(windows.player.auth->reloadFromStorage(true));
    return pair;
  }

  std::optional<QString> storedAccessToken() {
    return valueOf(windows.main.auth->getAccessToken());
  }

  // A route of the signed-in user's.
  void serveProfile() {
    sealed.setHandler("GET", QStringLiteral("/api/user/profile"),
                      sealed.tokens().requireSignedIn([](const RecordedRequest&) {
                        return FakeReply::json(ok({{"nickname", "v"}}));
                      }));
  }

  qsizetype exchanges() const { return service.requestsTo(KeyExchangePeer::exchangePath()).size(); }

  FakeService service;
  KeyExchangePeer keys{service};
  SealedTransportPeer sealed{service, keys};
  TwoWindows windows;
  std::unique_ptr<BuildSettings> settings;
  std::unique_ptr<ApiTestWindow> main;
  std::unique_ptr<ApiTestWindow> player;
};

}  // namespace vorn::testing
