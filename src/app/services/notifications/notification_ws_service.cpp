#include "app/services/notifications/notification_ws_service.h"

#include <QDebug>
#include <QUrl>
#include <QWebSocket>
#include <exception>

#include "app/services/notifications/sync_trigger.h"
#include "app/services/session/auth_service.h"
#include "app/utils/ignore_failure.h"
#include "app/utils/log_masking.h"
#include "platform/async/fire_and_forget.h"
#include "platform/core/json.h"
#include "platform/core/json_parse.h"
#include "platform/http/http_client.h"

namespace vorn {

using Json = vorn::Json;
using platform::AliveToken;

namespace {

const QString kPingFrame = QStringLiteral(R"({"type":"ping"})");

void printSocketLine(const QString& line) {
  qDebug().noquote() << QStringLiteral("[NotificationWs] ") + line;
}

// Replaces the first occurrence only.
QString replacedFirst(QString text, const QString& from, const QString& to) {
  const qsizetype at = text.indexOf(from);
  if (at >= 0) text.replace(at, from.size(), to);
  return text;
}

}  // namespace

NotificationWsService::NotificationWsService(Dependencies dependencies, QObject* parent)
    : QObject(parent), dependencies_(std::move(dependencies)) {
  pingTimer_.setInterval(dependencies_.settings.second * kPingSeconds);
  QObject::connect(&pingTimer_, &QTimer::timeout, this, &NotificationWsService::onPingDue);
  handshakeTimer_.setSingleShot(true);
  handshakeTimer_.setInterval(dependencies_.settings.second * kHandshakeSeconds);
  QObject::connect(&handshakeTimer_, &QTimer::timeout, this, [this] {
    if (channel_) onChannelEnded(channel_, QStringLiteral("握手超时"));
  });
  reconnectTimer_.setSingleShot(true);
  QObject::connect(&reconnectTimer_, &QTimer::timeout, this,
                   &NotificationWsService::onReconnectDue);
}

NotificationWsService::~NotificationWsService() {
  stopped_ = true;
  cleanup();
}

QString NotificationWsService::socketAddress(const QString& baseUrl) {
  const QString address =
      replacedFirst(replacedFirst(baseUrl, QStringLiteral("https://"), QStringLiteral("wss://")),
                    QStringLiteral("http://"), QStringLiteral("ws://"));
  return address + QStringLiteral("/ws/notifications");
}

int NotificationWsService::reconnectDelaySeconds(int attempt) {
  if (attempt <= 0) return 2;
  if (attempt <= 9) return 2 * attempt;
  return 60;
}

// ---- listeners ----

NotificationWsService::ListenerId NotificationWsService::addListener(Listener listener) {
  const ListenerId id = nextListenerId_++;
  listeners_.emplace_back(id, std::move(listener));
  return id;
}

void NotificationWsService::removeListener(ListenerId id) {
  for (auto it = listeners_.begin(); it != listeners_.end(); ++it) {
    if (it->first == id) {
      listeners_.erase(it);
      return;
    }
  }
}

bool NotificationWsService::isOpen() const {
  return channel_ && channel_->state() == QAbstractSocket::ConnectedState;
}

// ---- connecting ----

QCoro::Task<void> NotificationWsService::connect() {
  if (channel_ || opening_) co_return;
  // This connect replaces a reconnect that waits.
  reconnectTimer_.stop();
  stopped_ = false;
  const AliveToken alive = lifetime_.token();
  const TokenFetch fetched = co_await fetchToken();
  if (!alive || fetched.abandoned) co_return;
  if (!fetched.token || fetched.token->isEmpty()) co_return;
  open(*fetched.token);
}

QCoro::Task<void> NotificationWsService::disconnect() {
  stopped_ = true;
  reconnectTimer_.stop();
  attempt_ = 0;
  // An opening under way finds its generation gone and opens nothing.
  opening_ = false;
  ++openingGeneration_;
  cleanup();
  co_return;
}

QCoro::Task<NotificationWsService::TokenFetch> NotificationWsService::fetchToken() {
  const AliveToken alive = lifetime_.token();
  opening_ = true;
  const std::uint64_t generation = ++openingGeneration_;
  platform::HttpClient* client = dependencies_.client;
  AuthService* auth = dependencies_.auth;

  // A request through the shared client first: its 401 handling renews an
  // expired access token before the socket presents it. The reply is not used.
  if (client != nullptr) {
    platform::RequestOptions options;
    options.path = QStringLiteral("/api/notifications/unread-count");
    try {
      co_await client->request(std::move(options));
    } catch (...) {
    }
    if (!alive || generation != openingGeneration_) co_return TokenFetch{true, std::nullopt};
  }
  std::optional<QString> token;
  try {
    token = co_await auth->getAccessToken();
  } catch (...) {
  }
  if (!alive || generation != openingGeneration_) co_return TokenFetch{true, std::nullopt};
  opening_ = false;
  co_return TokenFetch{false, token};
}

void NotificationWsService::open(const QString& token) {
  QString address;
  try {
    address = socketAddress(dependencies_.baseUrl());
  } catch (const std::exception& error) {
    printSocketLine(QStringLiteral("连接失败: ") + sanitizeForLog(QString::fromUtf8(error.what())));
    scheduleReconnect();
    return;
  }
  printSocketLine(QStringLiteral("正在连接 ") + address + QStringLiteral("?token=[REDACTED]"));

  auto* socket = new QWebSocket(QString(), QWebSocketProtocol::VersionLatest, this);
  // A larger message ends the socket (and a reconnect follows) before it is held in memory.
  socket->setMaxAllowedIncomingMessageSize(kMaxMessageBytes);
  socket->setMaxAllowedIncomingFrameSize(kMaxMessageBytes);
  socket->setReadBufferSize(kReadBufferBytes);
  channel_ = socket;
  writtenSincePing_ = 0;
  heardSincePing_ = true;  // the handshake, once done, is the first sign of life
  missedPongs_ = 0;
  QObject::connect(socket, &QWebSocket::textMessageReceived, this,
                   [this, socket](const QString& text) { onTextMessage(socket, text); });
  QObject::connect(socket, &QWebSocket::bytesWritten, this,
                   [this, socket](qint64 written) { checkWritten(socket, written); });
  QObject::connect(socket, qOverload<QAbstractSocket::SocketError>(&QWebSocket::error), this,
                   [this, socket] { onChannelEnded(socket, socket->errorString()); });
  QObject::connect(socket, &QWebSocket::connected, this, [this, socket] {
    if (socket != channel_) return;
    handshakeTimer_.stop();
    emit channelOpened();
  });
  QObject::connect(socket, &QWebSocket::disconnected, this,
                   [this, socket] { onChannelEnded(socket, QStringLiteral("closed")); });
  pingTimer_.start();
  handshakeTimer_.start();
  attempt_ = 0;
  // The handshake's outcome arrives later, as a message, an error or the end.
  socket->open(QUrl(address + QStringLiteral("?token=") + token));
  // Qt answers pings below the messages, with no signal of its own; the transport's
  // arrivals let the pongs they caused be counted before the next arrivals are read.
  if (auto* transport = socket->findChild<QAbstractSocket*>()) {
    QObject::connect(transport, &QIODevice::readyRead, socket,
                     [this, socket] { checkWritten(socket, 0); });
  }
}

// ---- the stream ----

void NotificationWsService::onTextMessage(QWebSocket* socket, const QString& text) {
  if (socket != channel_) return;
  heardSincePing_ = true;
  handleMessage(text);
}

void NotificationWsService::onChannelEnded(QWebSocket* socket, const QString& reason) {
  if (socket != channel_) return;  // already cleaned up (error and end both arrive)
  printSocketLine(QStringLiteral("连接结束: ") + sanitizeForLog(reason));
  cleanup();
  if (!stopped_) scheduleReconnect();
}

void NotificationWsService::handleMessage(const QString& text) {
  try {
    const std::optional<Json> parsed = tryParseJson(text.toStdString());
    if (!parsed) {
      printSocketLine(QStringLiteral("消息无法解析，已丢弃"));
      return;
    }
    const Json& message = *parsed;
    if (!message.is_object()) return;
    const Json type = message.value("type", Json());
    const Json data = message.value("data", Json());
    if (!(type.is_string() || type.is_null()) || !(data.is_object() || data.is_null())) return;
    const QString typeText =
        type.is_string() ? QString::fromStdString(type.get<std::string>()) : QString();
    if (typeText == QStringLiteral("pong")) return;
    startSync(typeText);
    const Json payload = data.is_object() ? data : Json::object();
    const auto listeners = listeners_;
    for (const auto& [id, listener] : listeners) {
      try {
        listener(typeText, payload);
      } catch (...) {
      }
    }
  } catch (...) {
    // A message that cannot be handled is dropped.
  }
}

void NotificationWsService::startSync(const QString& type) {
  if (sync_ == nullptr) return;
  if (type == QStringLiteral("watch_history_changed")) {
    platform::fireAndForget(sync_->flushWatchHistory(), QStringLiteral("history flush"),
                            &ignoreFailure);
  } else if (type == QStringLiteral("favorites_changed")) {
    platform::fireAndForget(sync_->flushFavorites(), QStringLiteral("favourites flush"),
                            &ignoreFailure);
  } else if (type == QStringLiteral("statistics_changed")) {
    startStatisticsSync();
  }
}

void NotificationWsService::startStatisticsSync() {
  if (statisticsRunning_) {
    statisticsQueued_ = true;
    return;
  }
  statisticsRunning_ = true;
  platform::fireAndForget(runQueuedStatisticsSyncs(), QStringLiteral("statistics sync"),
                          &ignoreFailure);
}

QCoro::Task<void> NotificationWsService::runQueuedStatisticsSyncs() {
  const AliveToken alive = lifetime_.token();
  do {
    statisticsQueued_ = false;
    if (sync_ == nullptr) break;
    try {
      co_await sync_->syncWatchStatistics();
    } catch (...) {
      // A failed run changes nothing; a queued one still runs.
    }
    if (!alive) co_return;
  } while (statisticsQueued_);
  statisticsRunning_ = false;
}

void NotificationWsService::onPingDue() {
  QWebSocket* socket = channel_.data();
  // Until the handshake ends its own time limit applies.
  if (socket == nullptr || socket->state() != QAbstractSocket::ConnectedState) return;
  missedPongs_ = heardSincePing_ ? 0 : missedPongs_ + 1;
  if (missedPongs_ >= kMissedPongLimit) {
    return onChannelEnded(socket, QStringLiteral("%1 次心跳无应答").arg(kMissedPongLimit));
  }
  checkWritten(socket, 0);
  if (socket != channel_) return;
  writtenSincePing_ = 0;
  heardSincePing_ = false;
  sendPing();
}

void NotificationWsService::sendPing() {
  if (channel_ && channel_->state() == QAbstractSocket::ConnectedState) {
    channel_->sendTextMessage(kPingFrame);
  }
}

void NotificationWsService::checkWritten(QWebSocket* socket, qint64 justWritten) {
  if (socket != channel_) return;
  writtenSincePing_ += justWritten;
  if (writtenSincePing_ + socket->bytesToWrite() <= kMaxWrittenPerPing) return;
  onChannelEnded(socket, QStringLiteral("对端发送的控制帧过多"));
}

void NotificationWsService::cleanup() {
  pingTimer_.stop();
  handshakeTimer_.stop();
  QWebSocket* socket = channel_.data();
  channel_.clear();
  if (socket == nullptr) return;
  QObject::disconnect(socket, nullptr, this, nullptr);
  if (socket->state() == QAbstractSocket::ConnectedState) {
    socket->close();
  } else {
    socket->abort();
  }
  socket->deleteLater();
}

// ---- reconnecting ----

void NotificationWsService::scheduleReconnect() {
  reconnectTimer_.stop();
  const std::chrono::milliseconds delay =
      dependencies_.settings.second * reconnectDelaySeconds(attempt_);
  printSocketLine(QStringLiteral("%1 ms 后重连").arg(delay.count()));
  reconnectTimer_.start(delay);
  emit reconnectScheduled(delay.count());
}

void NotificationWsService::onReconnectDue() {
  ++attempt_;
  if (stopped_ || channel_ || opening_) return;
  platform::fireAndForget(reconnect(), QStringLiteral("notification socket reconnect"),
                          &ignoreFailure);
}

QCoro::Task<void> NotificationWsService::reconnect() {
  const AliveToken alive = lifetime_.token();
  const TokenFetch fetched = co_await fetchToken();
  if (!alive || fetched.abandoned) co_return;
  if (fetched.token && !fetched.token->isEmpty()) {
    open(*fetched.token);
  } else {
    scheduleReconnect();
  }
}

}  // namespace vorn
