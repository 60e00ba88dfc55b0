#pragma once

#include <qcoro/qcorotask.h>

#include <QMap>
#include <QString>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "platform/async/lifetime_guard.h"

class QLabel;

namespace vorn::platform {
class MediaPlayer;
}

namespace vorn {

// What the detail page hands its player: the media and the reports it wants.
struct StandInPlayerRequest {
  QString url;
  QString sourceCode;
  std::optional<QMap<QString, QString>> headers;
  std::int64_t resumePositionMs = 0;
  QString title;
  QString videoId;
  std::function<void()> onMediaReady;
  std::function<void(QString)> onPlaybackError;
  std::function<void(std::int64_t)> onPositionChanged;
  std::function<void(std::int64_t)> onDurationChanged;
  std::function<void()> onCompleted;
};

// Stands in for the embedded player component until it exists: opens the
// request's address in an engine player (a new media when the address, the
// source code or the headers change), seeks to the resume position once the
// media is ready, and forwards the engine's position, duration, completion
// and error reports, in milliseconds, to the request it accepted last.
// Without an engine player it shows its title and reports nothing.
class StandInVideoPlayer : public QWidget {
  Q_OBJECT

 public:
  StandInVideoPlayer(std::unique_ptr<platform::MediaPlayer> player, QWidget* parent = nullptr);
  ~StandInVideoPlayer() override;

  void setRequest(StandInPlayerRequest request);
  const StandInPlayerRequest& request() const { return request_; }
  platform::MediaPlayer* player() const { return player_.get(); }

 private:
  QCoro::Task<void> openMedia(int generation);
  void connectReports();

  std::unique_ptr<platform::MediaPlayer> player_;
  StandInPlayerRequest request_;
  bool hasRequest_ = false;
  int mediaGeneration_ = 0;
  QLabel* title_ = nullptr;

  // Last member: its tokens end before anything else of the widget.
  platform::LifetimeGuard lifetime_;
};

}  // namespace vorn
