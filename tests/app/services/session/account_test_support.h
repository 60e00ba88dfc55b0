// Two windows' sessions and API sides against the fake service with the demo
// catalogue behind the sealed transport and its notification socket: each
// window has its notification socket (seconds shortened) and background
// services that count how often they were started.
#pragma once

#include <gtest/gtest.h>

#include <QTest>
#include <chrono>
#include <memory>

#include "app/services/api/api_test_support.h"
#include "app/services/notifications/notification_ws_service.h"
#include "app/services/session/session_background_services.h"
#include "support/catalogue/catalogue_router.h"
#include "support/catalogue/service_catalogue.h"
#include "support/notification_socket_peer.h"
#include "support/wait_limit.h"

namespace vorn::testing {

class CountingBackgroundServices final : public SessionBackgroundServices {
 public:
  int starts = 0;
  int signInStarts = 0;
  int stops = 0;

  void start() override {
    ++starts;
    SessionBackgroundServices::start();
  }
  void startAfterSignIn() override {
    ++signInStarts;
    SessionBackgroundServices::start();
  }
  void stop() override {
    ++stops;
    SessionBackgroundServices::stop();
  }
  void resetCounts() { starts = signInStarts = stops = 0; }
};

// One window's socket and background services, wired to its session.
struct BackgroundWindow {
  BackgroundWindow(WindowSession& session, ApiTestWindow& api, NotificationWsSettings settings)
      : auth(*session.auth) {
    NotificationWsService::Dependencies dependencies;
    dependencies.auth = session.auth.get();
    dependencies.client = &api.client;
    dependencies.baseUrl = [config = &api.config] { return config->baseUrl(); };
    dependencies.settings = settings;
    socket = std::make_unique<NotificationWsService>(std::move(dependencies));
    background.setNotificationSocket(socket.get());
    auth.setBackgroundServices(&background);
    auth.setHttpClient(&api.client);
  }
  ~BackgroundWindow() {
    auth.setBackgroundServices(nullptr);
    auth.setHttpClient(nullptr);
  }

  AuthService& auth;
  std::unique_ptr<NotificationWsService> socket;
  CountingBackgroundServices background;
};

// The demo catalogue's accounts: "demo" (id 1 is not assumed) and "vip".
class CatalogueTest : public ApiTest {
 protected:
  // The socket's second in these tests.
  static constexpr std::chrono::milliseconds kSecond{20};

  void SetUp() override {
    ApiTest::SetUp();
    setRequestSettings(0, 1);
    catalogue = ServiceCatalogue::demo(service.baseUrl());
    router = std::make_unique<CatalogueRouter>(*catalogue);
    router->installPlainRoutes(service);
    sealed.setRouter([this](const RecordedRequest& request) { return router->handle(request); });
    socketPeer = std::make_unique<NotificationSocketPeer>(service, *catalogue);
    init(*main);
    init(*player);
    mainBackground = std::make_unique<BackgroundWindow>(windows.main, *main, socketSettings());
    playerBackground =
        std::make_unique<BackgroundWindow>(windows.player, *player, socketSettings());
  }

  void TearDown() override {
    playerBackground.reset();
    mainBackground.reset();
    socketPeer.reset();
    ApiTest::TearDown();
  }

  static NotificationWsSettings socketSettings() {
    NotificationWsSettings settings;
    settings.second = kSecond;
    return settings;
  }

  AuthService& mainAuth() { return *windows.main.auth; }
  AuthService& playerAuth() { return *windows.player.auth; }
  NotificationWsService& mainSocket() { return *mainBackground->socket; }
  // The main window's socket finished its handshake and the service holds it
  // (and no other): a push from now on reaches the window. The service may
  // hold a socket whose handshake the window has given up on, under load.
  bool mainSocketIsOpen() { return mainSocket().isOpen() && socketPeer->openSockets() == 1; }

  qint64 accountId(const char* name) {
    return catalogue->accounts().accountByName(QString::fromUtf8(name))->id;
  }

  // Waits until the condition holds (at most `limit`).
  static bool eventually(const std::function<bool()>& condition,
                         std::chrono::milliseconds limit = std::chrono::milliseconds(kWaitLimitMs)) {
    return QTest::qWaitFor(condition, static_cast<int>(limit.count()));
  }

  std::unique_ptr<ServiceCatalogue> catalogue;
  std::unique_ptr<CatalogueRouter> router;
  std::unique_ptr<NotificationSocketPeer> socketPeer;
  std::unique_ptr<BackgroundWindow> mainBackground;
  std::unique_ptr<BackgroundWindow> playerBackground;
};

}  // namespace vorn::testing
