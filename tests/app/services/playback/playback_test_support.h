// Both windows' playback memory over the two-window preferences and sessions
// of session_test_support.h: the player window's history changes reach the
// main window's method handler as the window channel carries them.
#pragma once

#include <chrono>
#include <memory>
#include <string>

#include "app/services/playback/history_relay.h"
#include "app/services/playback/history_window_methods.h"
#include "app/services/playback/playback_memory_service.h"
#include "app/services/session/session_test_support.h"
#include "app/services/windows/main_window_method_handler.h"
#include "app/services/windows/player_window_service.h"

namespace vorn::testing {

// A clock the test moves by hand.
class TestClock {
 public:
  TestClock() : now_(std::make_shared<std::chrono::system_clock::time_point>(
                    std::chrono::system_clock::time_point(std::chrono::milliseconds(
                        1'740'000'000'000)))) {}

  std::function<std::chrono::system_clock::time_point()> function() const {
    return [now = now_] { return *now; };
  }
  std::chrono::system_clock::time_point now() const { return *now_; }
  void advance(std::chrono::milliseconds step) { *now_ += step; }

 private:
  std::shared_ptr<std::chrono::system_clock::time_point> now_;
};

// The player window's history relay, served by the main window's method
// handler in the same process: calls run one after another, the arguments
// copied as the channel copies them.
class LoopbackHistoryRelay final : public HistoryRelay {
 public:
  explicit LoopbackHistoryRelay(MainWindowMethodHandler handler) : handler_(std::move(handler)) {}

  // While false, every call fails as when the main window is gone.
  bool mainWindowOpen = true;

  // How long a call takes to reach the main window.
  std::chrono::milliseconds callDelay{0};

  // The main window's handler from now on (one that serves more methods).
  void setHandler(MainWindowMethodHandler handler) { handler_ = std::move(handler); }

  QCoro::Task<void> pushHistoryItem(Json item, AuthSession owner) override {
    Json arguments = owner.ownerArguments();
    arguments["item"] = std::move(item);
    return relay(window_method::kHistoryItem, std::move(arguments));
  }
  QCoro::Task<void> removeHistoryItem(QString videoId, AuthSession owner) override {
    Json arguments = owner.ownerArguments();
    arguments["videoId"] = videoId.toStdString();
    return relay(window_method::kHistoryRemove, std::move(arguments));
  }
  QCoro::Task<void> clearHistory(AuthSession owner) override {
    return relay(window_method::kHistoryClear, owner.ownerArguments());
  }
  QCoro::Task<bool> pushHistoryUploadItem(Json item, AuthSession owner) override {
    Json arguments = owner.ownerArguments();
    arguments["item"] = std::move(item);
    const Json reply = co_await answer(window_method::kHistoryUploadItem, std::move(arguments));
    co_return reply.is_boolean() && reply.get<bool>();
  }
  QCoro::Task<void> requestHistoryUpload(AuthSession owner) override {
    return relay(window_method::kHistoryUpload, owner.ownerArguments());
  }

 private:
  QCoro::Task<Json> answer(std::string method, Json arguments) {
    std::function<QCoro::Task<Json>()> call = [this, method, arguments]() -> QCoro::Task<Json> {
      if (callDelay.count() > 0) co_await platform::delay(callDelay);
      if (!mainWindowOpen) throw platform::StateError("主窗口不可用");
      const platform::WindowMethodCall carried{2, method, acrossWindows(arguments)};
      const Json reply = co_await handler_.handle(carried);
      co_return acrossWindows(reply);
    };
    return queue_.run<Json>(std::move(call));
  }
  QCoro::Task<void> relay(std::string method, Json arguments) {
    co_await answer(std::move(method), std::move(arguments));
  }

  MainWindowMethodHandler handler_;
  platform::SerialQueue queue_;
};

// Each window's PlaybackMemoryService; the main window's also serves the
// history methods of its handler.
struct PlaybackMemories {
  PlaybackMemories(TwoWindows& windows, const TestClock& clock) {
    main = std::make_unique<PlaybackMemoryService>(*windows.main.preferences, *windows.main.auth,
                                                   nullptr, clock.function());
    MainWindowMethodHandler::Services services =
        MainWindowMethodHandler::servicesOf(*windows.main.preferences, *windows.main.auth);
    serveHistoryMethods(services, *main);
    relay = std::make_unique<LoopbackHistoryRelay>(MainWindowMethodHandler(std::move(services)));
    player = std::make_unique<PlaybackMemoryService>(
        *windows.player.preferences, *windows.player.auth, relay.get(), clock.function());
  }

  std::unique_ptr<PlaybackMemoryService> main;
  std::unique_ptr<LoopbackHistoryRelay> relay;
  std::unique_ptr<PlaybackMemoryService> player;
};

// An entry to add, by its main values.
inline HistoryEntryFields historyEntry(const QString& videoId, qint64 sourceIndex = 0,
                                       qint64 episodeIndex = 0, qint64 positionMs = 60'000,
                                       qint64 durationMs = 1'200'000) {
  HistoryEntryFields fields;
  fields.videoId = videoId;
  fields.title = QStringLiteral("影片 ") + videoId;
  fields.poster = QStringLiteral("https://img.example/") + videoId + QStringLiteral(".png");
  fields.type = QStringLiteral("电视剧");
  fields.episodeTitle = QStringLiteral("第%1集").arg(episodeIndex + 1);
  fields.sourceIndex = sourceIndex;
  fields.sourceCode = QStringLiteral("lanzhou");
  fields.episodeIndex = episodeIndex;
  fields.positionMs = positionMs;
  fields.durationMs = durationMs;
  return fields;
}

// The video ids of a history list, in order.
inline QStringList videoIdsOf(const Json& list) {
  QStringList ids;
  for (const Json& entry : list) ids.append(QString::fromStdString(entry.value("videoId", "")));
  return ids;
}

}  // namespace vorn::testing
