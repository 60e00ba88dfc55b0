#pragma once

#include <QCoreApplication>
#include <QTest>
#include <QWidget>
#include <chrono>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "app/services/api/video_parse_exception.h"
#include "app/services/player/player_clock.h"
#include "app/services/player/player_log.h"
#include "app/services/player/player_release_queue.h"
#include "app/services/player/video_player_environment.h"
#include "app/services/player/video_player_service.h"
#include "app/features/player/video_player_widget.h"
#include "platform/async/completion.h"
#include "platform/core/errors.h"
#include "platform/core/json.h"
#include "support/media/await_within.h"
#include "support/media/fake_media_player.h"

namespace vorn::testing {

using namespace std::chrono_literals;

// A player clock moved by hand: timers fire, in time order, only in advance().
class ManualPlayerClock final : public PlayerClock {
 public:
  ~ManualPlayerClock() override {
    // Waiters resume and find their owners gone.
    for (auto& waiter : std::exchange(waiters_, {})) waiter.complete();
  }

  std::chrono::milliseconds now() const override { return now_; }

  std::unique_ptr<PlayerTimer> startTimer(std::chrono::milliseconds delay,
                                          std::function<void()> onFire) override {
    auto cancelled = std::make_shared<bool>(false);
    entries_.push_back(Entry{now_ + delay, next_++, std::move(onFire), cancelled});
    return std::make_unique<Handle>(cancelled);
  }

  QCoro::Task<void> delay(std::chrono::milliseconds delay) override {
    platform::Completion<void> done;
    waiters_.push_back(done);
    auto timer = startTimer(delay, [done]() mutable { done.complete(); });
    co_await done;
  }

  // Moves the clock by `step`, firing every timer that falls due, each at its
  // own time, with the event loop turned after each.
  void advance(std::chrono::milliseconds step) {
    const auto target = now_ + step;
    while (true) {
      auto due = entries_.end();
      for (auto it = entries_.begin(); it != entries_.end(); ++it) {
        if (*it->cancelled || it->due > target) continue;
        if (due == entries_.end() || it->due < due->due ||
            (it->due == due->due && it->order < due->order)) {
          due = it;
        }
      }
      if (due == entries_.end()) break;
      now_ = due->due;
      auto fire = std::move(due->fire);
      entries_.erase(due);
      fire();
      settle();
    }
    now_ = target;
    entries_.erase(std::remove_if(entries_.begin(), entries_.end(),
                                  [](const Entry& entry) { return *entry.cancelled; }),
                   entries_.end());
    settle();
  }

  int pendingTimers() const {
    int count = 0;
    for (const auto& entry : entries_) count += *entry.cancelled ? 0 : 1;
    return count;
  }

  // Turns the event loop a few times (queued calls, fake operations).
  static void settle() {
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
  }

 private:
  struct Entry {
    std::chrono::milliseconds due;
    int order;
    std::function<void()> fire;
    std::shared_ptr<bool> cancelled;
  };
  class Handle final : public PlayerTimer {
   public:
    explicit Handle(std::shared_ptr<bool> cancelled) : cancelled_(std::move(cancelled)) {}
    ~Handle() override { *cancelled_ = true; }

   private:
    std::shared_ptr<bool> cancelled_;
  };

  std::chrono::milliseconds now_{1'700'000'000'000};
  int next_ = 0;
  std::vector<Entry> entries_;
  std::vector<platform::Completion<void>> waiters_;
};

// The first child of `root` with that name that shows: closed sheets and
// dialogs are deleted only later.
template <class W = QWidget>
W* visibleChild(const QWidget& root, const QString& name) {
  for (W* found : root.findChildren<W*>(name)) {
    if (found->isVisible()) return found;
  }
  return nullptr;
}

// The player's log lines, kept in memory.
class RecordingPlayerLog final : public PlayerLog {
 public:
  struct Line {
    DiagnosticLevel level;
    QString message;
    vorn::Json fields;
    std::exception_ptr error;
  };

  QCoro::Task<void> write(DiagnosticLevel level, QString message, LogFields fields,
                          std::exception_ptr error) override {
    lines.push_back(Line{level, message, fields, error});
    if (failWrites) throw platform::Error("log disk full");
    co_return;
  }

  std::vector<Line> with(const QString& message) const {
    std::vector<Line> found;
    for (const auto& line : lines) {
      if (line.message == message) found.push_back(line);
    }
    return found;
  }

  std::vector<Line> lines;
  bool failWrites = false;
};

// Scripted answers of the parse-url call, by episode address. Unscripted
// addresses resolve to "https://cdn.test/" + the address's last part.
class ScriptedParse {
 public:
  struct Reply {
    std::optional<vorn::Json> value;
    std::optional<VideoParseException> failure;
    bool hold = false;
  };

  void answer(const QString& url, vorn::Json value) { replies_[url].push_back({value, {}, false}); }
  void fail(const QString& url, VideoParseException failure, int times = 1) {
    for (int i = 0; i < times; ++i) replies_[url].push_back({{}, failure, false});
  }
  // The next call for `url` waits until release(url).
  void hold(const QString& url) { replies_[url].push_front({{}, {}, true}); }
  void release(const QString& url) {
    auto it = held_.find(url);
    if (it == held_.end()) return;
    auto waiting = std::move(it->second);
    held_.erase(it);
    for (auto& each : waiting) each.complete();
  }

  VideoPlayerService::ParseVideoUrl function() {
    return [this](QString url, std::optional<QString> sourceCode) {
      return parse(std::move(url), std::move(sourceCode));
    };
  }

  std::vector<QString> calls;

 private:
  QCoro::Task<vorn::Json> parse(QString url, std::optional<QString>) {
    calls.push_back(url);
    Reply reply;
    auto& queue = replies_[url];
    if (!queue.empty()) {
      reply = queue.front();
      queue.pop_front();
    }
    if (reply.hold) {
      platform::Completion<void> released;
      held_[url].push_back(released);
      co_await released;
      if (!queue.empty()) {
        reply = queue.front();
        queue.pop_front();
      } else {
        reply = Reply{};
      }
    }
    if (reply.failure) throw *reply.failure;
    if (reply.value) co_return *reply.value;
    vorn::Json value = vorn::Json::object();
    value["url"] = ("https://cdn.test/" + url.section(u'/', -1)).toStdString();
    value["referer"] = "";
    co_return value;
  }

  std::map<QString, std::deque<Reply>> replies_;
  std::map<QString, std::vector<platform::Completion<void>>> held_;
};

// One window's player side over fake engine players, a manual clock and
// scripted address resolution.
class PlayerEnvironmentFixture {
 public:
  PlayerEnvironmentFixture() {
    environment.createPlayer =
        immediateMediaPlayers([this](const platform::MediaPlayerConfiguration& configuration) {
          configurations.push_back(configuration);
          if (failCreations > 0) {
            --failCreations;
            throw platform::Error("engine refused");
          }
          auto player = std::make_shared<FakeMediaPlayer>();
          players.push_back(player);
          return std::shared_ptr<platform::MediaPlayer>(player);
        });
    environment.clock = clock;
    environment.log = log;
    environment.playerService = std::make_shared<VideoPlayerService>(parse.function(), log);
    environment.releaseQueue = std::make_shared<PlayerReleaseQueue>(log);
    environment.readHardwareDecode = [this]() -> QCoro::Task<bool> {
      if (hardwareDecode.is_boolean()) co_return hardwareDecode.get<bool>();
      if (hardwareDecode.is_null()) co_return false;
      throw platform::FormatError("desktop_hardware_decode is not a bool");
    };
  }

  std::shared_ptr<ManualPlayerClock> clock = std::make_shared<ManualPlayerClock>();
  std::shared_ptr<RecordingPlayerLog> log = std::make_shared<RecordingPlayerLog>();
  ScriptedParse parse;
  VideoPlayerEnvironment environment;
  std::vector<std::shared_ptr<FakeMediaPlayer>> players;
  std::vector<platform::MediaPlayerConfiguration> configurations;
  vorn::Json hardwareDecode;  // null: absent
  int failCreations = 0;
};

}  // namespace vorn::testing
