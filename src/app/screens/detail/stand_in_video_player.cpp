#include "app/screens/detail/stand_in_video_player.h"

#include <QLabel>
#include <QVBoxLayout>

#include "platform/async/fire_and_forget.h"
#include "platform/core/errors.h"
#include "platform/media/media_player.h"

namespace vorn {

namespace {

std::int64_t toMs(std::chrono::microseconds value) { return value.count() / 1000; }

}  // namespace

StandInVideoPlayer::StandInVideoPlayer(std::unique_ptr<platform::MediaPlayer> player,
                                       QWidget* parent)
    : QWidget(parent), player_(std::move(player)) {
  setObjectName(QStringLiteral("detailPlayer"));
  auto* layout = new QVBoxLayout(this);
  title_ = new QLabel(this);
  title_->setObjectName(QStringLiteral("detailPlayerTitle"));
  title_->setAlignment(Qt::AlignCenter);
  layout->addWidget(title_);
  connectReports();
}

StandInVideoPlayer::~StandInVideoPlayer() = default;

void StandInVideoPlayer::connectReports() {
  if (!player_) return;
  using platform::MediaPlayer;
  connect(player_.get(), &MediaPlayer::positionChanged, this, [this](std::chrono::microseconds at) {
    if (request_.onPositionChanged) request_.onPositionChanged(toMs(at));
  });
  connect(player_.get(), &MediaPlayer::durationChanged, this,
          [this](std::chrono::microseconds length) {
            if (request_.onDurationChanged) request_.onDurationChanged(toMs(length));
          });
  connect(player_.get(), &MediaPlayer::completedChanged, this, [this](bool completed) {
    if (completed && request_.onCompleted) request_.onCompleted();
  });
  connect(player_.get(), &MediaPlayer::errorOccurred, this, [this](const QString& message) {
    if (request_.onPlaybackError) request_.onPlaybackError(message);
  });
}

void StandInVideoPlayer::setRequest(StandInPlayerRequest request) {
  const bool newMedia = !hasRequest_ || request.url != request_.url ||
                        request.sourceCode != request_.sourceCode ||
                        request.headers != request_.headers;
  request_ = std::move(request);
  hasRequest_ = true;
  title_->setText(request_.title);
  if (!newMedia || !player_) return;
  platform::fireAndForget(openMedia(++mediaGeneration_), QStringLiteral("stand-in player open"));
}

QCoro::Task<void> StandInVideoPlayer::openMedia(int generation) {
  const platform::AliveToken alive = lifetime_.token();
  platform::Media media{request_.url, request_.headers.value_or(QMap<QString, QString>{})};
  const std::int64_t resume = request_.resumePositionMs;
  try {
    auto opening = player_->open(std::move(media), true);
    co_await std::move(opening);
  } catch (...) {
    if (!alive || generation != mediaGeneration_) co_return;
    if (request_.onPlaybackError) request_.onPlaybackError(platform::errorText(std::current_exception()));
    co_return;
  }
  if (!alive || generation != mediaGeneration_) co_return;
  if (resume > 0) {
    auto seeking = player_->seek(std::chrono::milliseconds(resume));
    co_await std::move(seeking);
    if (!alive || generation != mediaGeneration_) co_return;
  }
  if (request_.onMediaReady) request_.onMediaReady();
}

}  // namespace vorn
