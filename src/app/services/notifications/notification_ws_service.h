#pragma once

#include <qcoro/qcorotask.h>

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "app/services/session/session_background_services.h"
#include "platform/async/lifetime_guard.h"
#include "platform/core/json_fwd.h"

class QWebSocket;

namespace vorn::platform {
class HttpClient;
}

namespace vorn {

class AuthService;
class SyncTrigger;

struct NotificationWsSettings {
  // The length of the socket's second: pings go every 30 of them, reconnects
  // wait 2 to 60. Tests shorten it.
  std::chrono::milliseconds second{1000};
};

// The window's notification socket: the service announces changes (unread
// counts, replies, synchronised data) as JSON text frames {"type", "data"}.
//
// The address is the API base URL with "https://" turned into "wss://" (or
// "http://" into "ws://"), "/ws/notifications" and "?token=" with the access
// token as it is (the service reads it there; it never reaches a log line).
// Before each opening a GET of "/api/notifications/unread-count" through the
// shared client lets a 401 refresh an expired token.
//
// One socket per window at most: a connect while one is open or opening does
// nothing, a connect cancels a waiting reconnect, and disconnect abandons an
// opening under way. A socket that fails or ends is opened again after 2 s;
// attempts that fail before a socket exists (no token, configuration not
// loaded) wait 2, 4, ... 18 s, then 60 s. Pings {"type": "ping"} every 30 s.
//
// A socket that has not finished its handshake kHandshakeSeconds after it was
// opened, or that heard nothing (not even a pong) in reply to
// kMissedPongLimit pings in a row, is dropped and opened again as after any
// failure. So is a peer that floods: Qt answers every WebSocket ping with a
// pong by itself, so a socket that has written more than kMaxWrittenPerPing
// bytes within one ping period (ours are a few dozen) is answering a flood of
// control frames, or holding pongs its peer does not read. Qt reads at most
// kReadBufferBytes ahead of what the socket has handled.
//
// Messages: at most kMaxMessageBytes; a larger one closes the socket, which
// then reconnects as after any failure. The whole handling of one runs under
// one guard; text that is not JSON (or nests too deep) is dropped with a debug
// line, and anything that is not a JSON object with a text (or null) "type" and an object (or null)
// "data" is dropped. "pong" stops there; "watch_history_changed",
// "favorites_changed" and "statistics_changed" start the synchronisations
// (statistics runs merged: one in flight, one queued);
// every other type reaches the listeners, in the order added, over a copy of
// the list, each listener's failure swallowed.
class NotificationWsService : public QObject, public SessionBackgroundServices::NotificationSocket {
  Q_OBJECT

 public:
  using Listener = std::function<void(const QString& type, const vorn::Json& data)>;
  using ListenerId = std::uint64_t;

  struct Dependencies {
    // These must outlive the service.
    AuthService* auth = nullptr;
    platform::HttpClient* client = nullptr;
    // The API base URL; fails before the configuration is loaded.
    std::function<QString()> baseUrl;
    NotificationWsSettings settings;
  };

  explicit NotificationWsService(Dependencies dependencies, QObject* parent = nullptr);
  ~NotificationWsService() override;

  // May be null; must outlive the service or be replaced first.
  void setSyncTrigger(SyncTrigger* sync) { sync_ = sync; }

  QCoro::Task<void> connect() override;
  QCoro::Task<void> disconnect() override;

  ListenerId addListener(Listener listener);
  void removeListener(ListenerId id);

  // A socket exists (opened, perhaps before its handshake ended).
  bool hasChannel() const { return !channel_.isNull(); }
  // The socket finished its handshake and is open.
  bool isOpen() const;
  bool isStopped() const { return stopped_; }
  int attempt() const { return attempt_; }

  // The largest message the service may send; a larger one ends the socket like a failure.
  static constexpr quint64 kMaxMessageBytes = 1024 * 1024;
  // What Qt buffers of the incoming stream: one whole frame of the largest message.
  static constexpr qint64 kReadBufferBytes = kMaxMessageBytes + 64 * 1024;
  // The bytes the socket may write (sent or queued) within one ping period.
  static constexpr qint64 kMaxWrittenPerPing = 64 * 1024;
  // In the socket's seconds.
  static constexpr int kPingSeconds = 30;
  static constexpr int kHandshakeSeconds = 15;
  static constexpr int kMissedPongLimit = 2;

  // "wss://…" or "ws://…" for an API base URL, without the query.
  static QString socketAddress(const QString& baseUrl);
  // The reconnect delay, in the socket's seconds, after `attempt` attempts.
  static int reconnectDelaySeconds(int attempt);

 signals:
  // The service accepted the socket's handshake.
  void channelOpened();
  // A reconnect waits this long (in milliseconds).
  void reconnectScheduled(qint64 delayMs);

 private:
  struct TokenFetch {
    bool abandoned = false;
    std::optional<QString> token;
  };

  QCoro::Task<TokenFetch> fetchToken();
  QCoro::Task<void> reconnect();
  void open(const QString& token);
  void onTextMessage(QWebSocket* socket, const QString& text);
  void onChannelEnded(QWebSocket* socket, const QString& reason);
  void handleMessage(const QString& text);
  void startSync(const QString& type);
  // At most one statistics synchronisation in flight and one queued behind
  // it: a burst of "statistics_changed" costs two runs, the last of which
  // starts after the burst's last message.
  void startStatisticsSync();
  QCoro::Task<void> runQueuedStatisticsSyncs();
  void cleanup();
  void scheduleReconnect();
  void onReconnectDue();
  void onPingDue();
  void sendPing();
  void checkWritten(QWebSocket* socket, qint64 justWritten);

  Dependencies dependencies_;
  SyncTrigger* sync_ = nullptr;
  QPointer<QWebSocket> channel_;
  QTimer pingTimer_;
  QTimer reconnectTimer_;
  QTimer handshakeTimer_;
  // Of the current socket, since the last ping.
  qint64 writtenSincePing_ = 0;
  bool heardSincePing_ = false;
  int missedPongs_ = 0;
  bool stopped_ = false;
  bool opening_ = false;
  bool statisticsRunning_ = false;
  bool statisticsQueued_ = false;
  std::uint64_t openingGeneration_ = 0;
  int attempt_ = 0;
  std::vector<std::pair<ListenerId, Listener>> listeners_;
  ListenerId nextListenerId_ = 1;

  // Last member: its tokens end before anything else of the service.
  platform::LifetimeGuard lifetime_;
};

}  // namespace vorn
