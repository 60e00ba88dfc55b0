#pragma once

#include <qcoro/qcorotask.h>

#include <QPointer>
#include <QString>
#include <QWidget>
#include <optional>

#include "platform/core/json.h"

class QLabel;
class QPushButton;

namespace vorn {

class AppContext;
struct VideoPlayerParameters;
class VideoPlayerWidget;

namespace harness {

struct HarnessOptions {
  qint64 videoId = 0;
  int episode = 1;  // 1-based
  qint64 resumeMs = 0;
  bool live = false;
};

// Parses "--video ID [--episode N] [--resume MS] [--live]"; nothing (after a
// message on standard error) when the arguments are wrong.
std::optional<HarnessOptions> parseHarnessOptions(const QStringList& arguments);

// The harness's page: the player component with previous and next episode
// buttons and a status line, over the episodes of the video's first source.
class PlayerHarnessPage : public QWidget {
  Q_OBJECT

 public:
  PlayerHarnessPage(AppContext& context, HarnessOptions options, QWidget* parent = nullptr);

  // Starts the window's services, fetches the detail and plays the episode.
  QCoro::Task<void> start();

 private:
  void play(int episodeIndex, qint64 resumeMs);
  void setDanmakuSource(VideoPlayerParameters& parameters, int episodeIndex) const;
  void showStatus(const QString& text);

  AppContext& context_;
  HarnessOptions options_;
  vorn::Json detail_;
  vorn::Json source_;
  int episodeIndex_ = 0;
  QLabel* status_;
  QPushButton* previous_;
  QPushButton* next_;
  QPointer<VideoPlayerWidget> player_;
};

}  // namespace harness
}  // namespace vorn
