#include "probe_window.h"

#include <QElapsedTimer>

#include "app/config/api_config.h"
#include "app/config/build_settings.h"
#include "app/services/api/api_service.h"
#include "app/services/api/api_stack.h"
#include "app/services/log/diagnostic_log_service.h"
#include "app/services/notifications/notification_ws_service.h"
#include "app/services/preferences/desktop_preferences.h"
#include "app/services/session/auth_service.h"
#include "app/services/session/token_protector.h"
#include "platform/async/delay.h"
#include "platform/http/http_client.h"

namespace vorn::probe {

namespace {

constexpr int kProbeWindowId = 1;

}  // namespace

ProbeWindow::ProbeWindow(const BuildSettings& settings, const platform::StandardFolders& folders) {
  log_ = std::make_unique<DiagnosticLogService>(folders);
  protector_ = makeSystemTokenProtector(folders);
  preferences_ =
      std::make_unique<DesktopPreferences>(DesktopPreferences::storePath(folders), *log_);
  auth_ =
      std::make_unique<AuthService>(*preferences_, *protector_, *log_, folders.applicationSupport,
                                    WindowIdentity{kProbeWindowId, false});
  api_ = std::make_unique<ApiStack>(settings, *auth_, *log_);
  auth_->setHttpClient(&api().httpClient());
  NotificationWsService::Dependencies socket;
  socket.auth = auth_.get();
  socket.client = &api().httpClient();
  socket.baseUrl = [config = &api_->config()] { return config->baseUrl(); };
  socket_ = std::make_unique<NotificationWsService>(std::move(socket));
}

ProbeWindow::~ProbeWindow() {
  socket_.reset();
  auth_->setHttpClient(nullptr);
}

ApiService& ProbeWindow::api() const { return api_->api(); }

QCoro::Task<void> ProbeWindow::start() {
  co_await log_->init();
  co_await auth_->init();
  co_await api().init();
}

QCoro::Task<platform::HttpResponse> ProbeWindow::send(platform::RequestOptions options) {
  co_return co_await api().httpClient().request(std::move(options));
}

QCoro::Task<void> ProbeWindow::login(QString name, QString password) {
  co_await auth_->login(std::move(name), std::move(password));
}

QCoro::Task<bool> ProbeWindow::listen(SocketListener listener, std::chrono::milliseconds limit) {
  socket_->addListener(std::move(listener));
  NotificationWsService* socket = socket_.get();
  bool opened = false;
  const QMetaObject::Connection watch = QObject::connect(
      socket, &NotificationWsService::channelOpened, socket, [&opened] { opened = true; });
  QElapsedTimer waited;
  waited.start();
  co_await socket->connect();
  // A socket that is refused or never made ends the wait early.
  while (!opened && socket->hasChannel() && waited.elapsed() < limit.count()) {
    co_await platform::delay(std::chrono::milliseconds(20));
  }
  QObject::disconnect(watch);
  co_return opened;
}

}  // namespace vorn::probe
