#include "app/screens/detail/detail_screen.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QStackedLayout>
#include <QTimer>
#include <QVBoxLayout>

#include "app/screens/detail/detail_rules.h"
#include "app/screens/detail/stand_in_video_player.h"
#include "app/services/log/diagnostic_log_service.h"
#include "app/services/playback/playback_exit_sync_service.h"
#include "app/services/session/auth_service.h"
#include "app/theme/app_icons.h"
#include "app/theme/theme_controller.h"
#include "app/theme/theme_metrics.h"
#include "platform/async/delay.h"
#include "platform/async/fire_and_forget.h"
#include "platform/core/errors.h"
#include "platform/media/media_player.h"

namespace vorn {

using platform::AliveToken;

namespace {

// A layer that darkens what lies under it by the given share.
class ShadeLayer : public QWidget {
 public:
  ShadeLayer(double opacity, QWidget* parent) : QWidget(parent), opacity_(opacity) {}

 protected:
  void paintEvent(QPaintEvent*) override {
    QColor shade(Qt::black);
    shade.setAlphaF(opacity_);
    QPainter(this).fillRect(rect(), shade);
  }

 private:
  double opacity_;
};

}  // namespace

void DetailScreen::retirePart(QWidget*& part) {
  if (!part) return;
  part->hide();
  part->setObjectName(QString());
  for (QObject* child : part->findChildren<QObject*>()) child->setObjectName(QString());
  part->setParent(nullptr);
  part->deleteLater();
  part = nullptr;
}

DetailScreen::DetailScreen(DetailScreenServices services, Json video, OnBack onBack,
                           OnOpenVideo onOpenVideo, OnOpenLogin onOpenLogin,
                           VideoPlayerPauseController* pauseController, QWidget* parent)
    : QWidget(parent),
      services_(std::move(services)),
      video_(std::move(video)),
      onBack_(std::move(onBack)),
      onOpenVideo_(std::move(onOpenVideo)),
      onOpenLogin_(std::move(onOpenLogin)),
      pauseController_(pauseController) {
  setObjectName(QStringLiteral("detailScreen"));
  auto* column = new QVBoxLayout(this);
  playerArea_ = new QWidget(this);
  playerArea_->setObjectName(QStringLiteral("detailPlayerArea"));
  playerStack_ = new QStackedLayout(playerArea_);
  playerStack_->setStackingMode(QStackedLayout::StackAll);
  column->addWidget(playerArea_, 1);
  status_ = new QLabel(this);
  status_->setObjectName(QStringLiteral("detailErrorMessage"));
  status_->setWordWrap(true);
  column->addWidget(status_);
  auto* retry = new QPushButton(QStringLiteral("重试"), this);
  retry->setObjectName(QStringLiteral("detailRetryButton"));
  connect(retry, &QPushButton::clicked, this, [this] { forget(loadDetail(), "detail retry"); });
  column->addWidget(retry);

  // Start.
  const AuthSession owner = currentSession();
  state_.owner = owner;
  if (services_.activeDetailPage) *services_.activeDetailPage = this;
  if (services_.exitSync) {
    services_.exitSync->setActivePlaybackSaver(this, [this] { return saveCurrentPlaybackState(); });
  }
  rebuild();
  forget(loadGuestConfig(), "guest configuration");
  forget(loadWatchedEpisodes(owner), "watched episodes");
  forget(initializePlayback(owner), "detail load");
}

DetailScreen::~DetailScreen() {
  lifetime_.end();
  if (services_.activeDetailPage && services_.activeDetailPage->data() == this) {
    *services_.activeDetailPage = nullptr;
    if (services_.exitSync) services_.exitSync->clearActivePlaybackSaver(this);
  }
}

StandInVideoPlayer* DetailScreen::player() const { return player_; }

// ---- shared ----

AuthSession DetailScreen::currentSession() const { return services_.auth->currentSession(); }

AuthSession DetailScreen::ownerOrCurrent() const {
  return state_.owner ? *state_.owner : currentSession();
}

std::chrono::system_clock::time_point DetailScreen::now() const {
  return services_.clock ? services_.clock() : std::chrono::system_clock::now();
}

QCoro::Task<bool> DetailScreen::stillCurrent(AuthSession owner) {
  auto check = services_.auth->verifySessionCurrent(std::move(owner));
  co_return co_await std::move(check);
}

template <class T>
void DetailScreen::forget(QCoro::Task<T> task, const char* label) {
  const QString name = QString::fromLatin1(label);
  DiagnosticLogService* log = services_.log;
  const AliveToken alive = lifetime_.token();
  platform::fireAndForget(std::move(task), name, [log, name, alive](std::exception_ptr error) {
    if (!alive || !log) {
      platform::detail::logDetachedFailure(name, error);
      return;
    }
    LogFields fields = Json::object();
    fields["task"] = name.toStdString();
    fields["error"] = platform::errorText(error).toStdString();
    platform::fireAndForget(log->warning(QStringLiteral("详情页后台任务失败"), std::move(fields)),
                            name);
  });
}

template void DetailScreen::forget(QCoro::Task<void>, const char*);

void DetailScreen::rebuild() {
  status_->setText(state_.errorMessage.value_or(QString()));
  status_->setVisible(state_.errorMessage.has_value());
  findChild<QPushButton*>(QStringLiteral("detailRetryButton"))
      ->setVisible(state_.errorMessage.has_value());
  rebuildPlayerSection();
  buildOverlay();
}

// ---- player section ----

Json DetailScreen::currentEpisode() const {
  const std::int64_t index = state_.currentEpisodeIndex;
  if (index < 0 || !state_.episodes.is_array() ||
      index >= static_cast<std::int64_t>(state_.episodes.size())) {
    return nullptr;
  }
  const Json& episode = state_.episodes[index];
  return episode.is_object() ? episode : Json(nullptr);
}

bool DetailScreen::canPlay() const {
  const Json episode = currentEpisode();
  const auto url = detail_rules::firstPresent(episode, {"url"});
  return state_.currentEpisodeIndex >= 0 && url && !detail_rules::textOf(*url).isEmpty();
}

void DetailScreen::rebuildPlayerSection() {
  const bool playing = state_.isPlaying && canPlay();
  if (playing) {
    if (!player_) {
      std::unique_ptr<platform::MediaPlayer> engine;
      if (services_.createPlayer) engine = services_.createPlayer();
      player_ = new StandInVideoPlayer(std::move(engine), playerArea_);
      playerStack_->addWidget(player_);
    }
    buildPlayerRequest();
  } else if (player_) {
    // Its engine reports nothing more to this page.
    if (player_->player()) QObject::disconnect(player_->player(), nullptr, player_, nullptr);
    QWidget* retired = player_;
    player_ = nullptr;
    retirePart(retired);
  }
  retirePart(poster_);
  if (playing) return;
  poster_ = new ShadeLayer(metrics::kPosterShadeOpacity, playerArea_);
  poster_->setObjectName(QStringLiteral("detailPoster"));
  auto* layout = new QVBoxLayout(poster_);
  layout->setAlignment(Qt::AlignCenter);
  if (canPlay()) {
    auto* play = new QPushButton(poster_);
    play->setObjectName(QStringLiteral("detailPlayButton"));
    if (services_.theme) {
      play->setIcon(AppIcons::icon(AppIcon::play, services_.theme->theme().colors.textPrimary,
                                   metrics::kPermissionIconSize));
    }
    connect(play, &QPushButton::clicked, this, [this] { forget(playVideo(), "play"); });
    layout->addWidget(play, 0, Qt::AlignCenter);
  } else {
    auto* hint = new QLabel(QStringLiteral("选择集数开始播放"), poster_);
    hint->setObjectName(QStringLiteral("detailPosterHint"));
    layout->addWidget(hint, 0, Qt::AlignCenter);
  }
  playerStack_->addWidget(poster_);
  if (overlay_) overlay_->raise();
}

void DetailScreen::buildPlayerRequest() {
  const Json source =
      state_.currentSourceIndex >= 0 &&
              state_.currentSourceIndex < static_cast<std::int64_t>(state_.playSources.size())
          ? state_.playSources[state_.currentSourceIndex]
          : Json(nullptr);
  StandInPlayerRequest request;
  const Json episode = currentEpisode();
  request.url = detail_rules::textOf(detail_rules::firstPresent(episode, {"url"}).value_or(""));
  request.sourceCode = detail_rules::sourceCodeFromSource(source);
  if (const auto headers = detail_rules::firstPresent(source, {"headers"});
      headers && headers->is_object()) {
    QMap<QString, QString> texts;
    for (auto it = headers->begin(); it != headers->end(); ++it) {
      texts.insert(QString::fromStdString(it.key()), detail_rules::textOf(it.value()));
    }
    request.headers = std::move(texts);
  }
  request.resumePositionMs = state_.resumePositionMs;
  request.videoId = getVideoId();
  const std::int64_t s0 = state_.currentSourceIndex;
  const std::int64_t e0 = state_.currentEpisodeIndex;
  const AuthSession owner = ownerOrCurrent();
  request.onPositionChanged = [this, s0, e0, owner](std::int64_t ms) {
    onPositionReport(ms, s0, e0, owner);
  };
  request.onDurationChanged = [this, s0, e0](std::int64_t ms) { onDurationReport(ms, s0, e0); };
  player_->setRequest(std::move(request));
}

void DetailScreen::onDurationReport(std::int64_t durationMs, std::int64_t sourceIndex,
                                    std::int64_t episodeIndex) {
  if (state_.currentSourceIndex != sourceIndex || state_.currentEpisodeIndex != episodeIndex) {
    return;
  }
  state_.currentDurationMs = durationMs;
}

void DetailScreen::onPositionReport(std::int64_t positionMs, std::int64_t sourceIndex,
                                    std::int64_t episodeIndex, AuthSession owner) {
  const bool ownerHolds = services_.auth->isCurrent(owner) && state_.owner &&
                          state_.owner->sessionId == owner.sessionId;
  if (!ownerHolds || state_.currentSourceIndex != sourceIndex ||
      state_.currentEpisodeIndex != episodeIndex) {
    return;
  }
  if (positionMs > 0) {
    forget(consumeGuestPlayback(), "guest view");
    forget(markEpisodeWatchedIfEligible(episodeIndex, state_.currentDurationMs, owner, positionMs,
                                        sourceIndex),
           "watched mark");
  }
  forget(savePlaybackPosition(positionMs, owner), "position save");
}

QCoro::Task<void> DetailScreen::playVideo() {
  const AliveToken alive = lifetime_.token();
  auto check = checkPlaybackPermission(state_.currentEpisodeIndex, state_.currentSourceIndex);
  const std::optional<Json> refusal = co_await std::move(check);
  if (!alive) co_return;
  if (refusal) {
    auto show = showPermissionMessage(*refusal);
    co_await std::move(show);
    co_return;
  }
  state_.isPlaying = true;
  state_.guestPlaybackConsumed = false;
  rebuild();
  const Json episode = currentEpisode();
  if (episode.is_null()) co_return;
  auto record = recordPlayback(episode);
  co_await std::move(record);
}

}  // namespace vorn
