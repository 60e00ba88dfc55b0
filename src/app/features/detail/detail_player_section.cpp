// The 16:9 player section: the poster with its play button until playback
// starts, then the one player component of the page, fed with the current
// source and episode; and what the page does with the player's reports.
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QStackedLayout>
#include <QVBoxLayout>

#include "app/features/detail/detail_layout.h"
#include "app/features/detail/detail_rules.h"
#include "app/features/detail/detail_screen.h"
#include "app/services/cache/network_image_cache.h"
#include "app/services/api/video_parse_exception.h"
#include "app/services/danmaku/danmaku_service.h"
#include "app/services/log/diagnostic_log_service.h"
#include "app/services/session/auth_service.h"
#include "app/theme/app_icons.h"
#include "app/theme/detail_metrics.h"
#include "app/theme/theme_controller.h"
#include "app/theme/theme_metrics.h"
#include "app/utils/image_url.h"
#include "app/ui/laid_out_network_image.h"
#include "app/ui/cover_pixmap.h"
#include "app/ui/snack_bar.h"
#include "app/features/player/video_player_widget.h"
#include "platform/async/fire_and_forget.h"
#include "platform/core/errors.h"

namespace vorn {

using platform::AliveToken;
using namespace detail_rules;

namespace {

// The poster layers: the image (or the empty poster: dark grey with a film
// icon), a translucent dark layer over it.
class DetailPosterLayer : public QWidget {
 public:
  explicit DetailPosterLayer(QWidget* parent) : QWidget(parent) {}

  void setImage(QImage image) {
    image_ = std::move(image);
    update();
  }
  bool hasImage() const { return !image_.isNull(); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (image_.isNull()) {
      painter.fillRect(rect(), detail_metrics::detailColor(detail_metrics::kEmptyPosterGrey));
      const double size = detail_metrics::kPosterFilmIcon;
      const QRectF icon(width() / 2.0 - size / 2, height() / 2.0 - size / 2, size, size);
      AppIcons::paint(painter, AppIcon::film, icon, QColor(255, 255, 255, 90));
    } else {
      paintCoverImage(painter, cover_, image_, rect());
    }
    QColor shade(Qt::black);
    shade.setAlphaF(metrics::kPosterShadeOpacity);
    painter.fillRect(rect(), shade);
  }

 private:
  QImage image_;
  CoverPixmap cover_;
};

// The round play button in the poster's centre.
class DetailPlayButton : public QPushButton {
 public:
  explicit DetailPlayButton(QWidget* parent) : QPushButton(parent) {
    setFixedSize(detail_metrics::kPlayButtonSize, detail_metrics::kPlayButtonSize);
    setCursor(Qt::PointingHandCursor);
    setFlat(true);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(detail_metrics::detailColor(detail_metrics::kSelectedBlue,
                                                 underMouse() ? 1.0 : 0.9));
    painter.drawEllipse(rect());
    const QRectF icon = QRectF(rect()).adjusted(width() * 0.28, height() * 0.28,
                                                -width() * 0.24, -height() * 0.28);
    AppIcons::paint(painter, AppIcon::play, icon, Qt::white);
  }
};

QString detailPosterAddressOf(const Json& detail, const Json& video) {
  if (const auto value = firstPresent(detail, {"vod_pic", "poster"})) return textOf(*value);
  if (const auto value = firstPresent(video, {"vod_pic", "banner_url"})) return textOf(*value);
  return {};
}

}  // namespace

struct DetailScreen::ReportContext {
  std::int64_t sourceIndex = 0;
  std::int64_t episodeIndex = -1;
  // The selection generation of the media these reports belong to.
  int generation = 0;
};

QString DetailScreen::playerKey() const {
  QString id = getVideoId();
  if (id.isEmpty()) {
    if (const auto value = firstPresent(video_, {"vod_id"}); value && !value->is_null()) {
      id = textOf(*value);
    } else {
      id = QString::number(qHash(objectName()));
    }
  }
  return QStringLiteral("vp-") + id;
}

Json DetailScreen::currentEpisode() const {
  const std::int64_t index = state_.currentEpisodeIndex;
  if (index < 0 || !state_.episodes.is_array() ||
      index >= static_cast<std::int64_t>(state_.episodes.size())) {
    return nullptr;
  }
  const Json& episode = state_.episodes[index];
  return episode.is_object() ? episode : Json(nullptr);
}

QString DetailScreen::episodeLabel() const {
  const Json episode = currentEpisode();
  if (episode.is_null()) return {};
  return detail_layout::episodeLabelOf(episode, state_.currentEpisodeIndex);
}

bool DetailScreen::canPlay() const {
  const auto url = firstPresent(currentEpisode(), {"url"});
  return state_.currentEpisodeIndex >= 0 && url && !textOf(*url).isEmpty();
}

VideoPlayerParameters DetailScreen::playerParameters() const {
  VideoPlayerParameters parameters;
  const Json detail = state_.detail.value_or(Json::object());
  const std::int64_t sourceIndex = state_.currentSourceIndex;
  const Json source =
      sourceIndex >= 0 && sourceIndex < static_cast<std::int64_t>(state_.playSources.size()) &&
              state_.playSources[sourceIndex].is_object()
          ? state_.playSources[sourceIndex]
          : Json(nullptr);
  const Json episode = currentEpisode();
  if (const auto url = firstPresent(episode, {"url"})) parameters.url = textOf(*url);
  parameters.sourceCode = sourceCodeFromSource(source);
  parameters.autoPlay = true;
  if (const auto headers = firstPresent(source, {"headers"}); headers && headers->is_object()) {
    MediaHeaders texts;
    for (auto it = headers->begin(); it != headers->end(); ++it) {
      texts.insert(QString::fromStdString(it.key()), textOf(it.value()));
    }
    parameters.headers = std::move(texts);
  }
  parameters.resumePositionMs = state_.resumePositionMs;
  QStringList title;
  const QString name = detailText({"vod_name", "title"}, {"vod_name", "title"});
  if (!name.isEmpty()) title.append(name);
  if (const QString label = episodeLabel(); !label.isEmpty()) title.append(label);
  parameters.title = title.join(QStringLiteral(" · "));
  parameters.videoId = getVideoId();
  parameters.isLive = false;
  const std::int64_t index = state_.currentEpisodeIndex;
  const auto count = static_cast<std::int64_t>(state_.episodes.size());
  parameters.hasPreviousEpisode = index > 0;
  parameters.hasNextEpisode = index < count - 1;
  const AliveToken alive = lifetime_.token();
  auto* self = const_cast<DetailScreen*>(this);
  if (parameters.hasPreviousEpisode) {
    parameters.onPreviousEpisode = [self, alive] {
      if (alive) self->forget(self->selectEpisode(self->state_.currentEpisodeIndex - 1), "previous episode");
    };
  }
  if (parameters.hasNextEpisode) {
    parameters.onNextEpisode = [self, alive] {
      if (alive) self->advanceToNextEpisode(self->state_.currentEpisodeIndex);
    };
  }
  const bool cloudParse = detail.is_object() && detail.value("use_danmaku_cloud_parse", Json()) == true;
  const auto listed = firstPresent(detail, {"play_sources"});
  const Json allSources = listed && listed->is_array() ? *listed : Json::array();
  const auto priority = firstPresent(detail, {"danmaku_source_priority"});
  const auto episodeName = firstPresent(episode, {"name", "title"});
  parameters.danmakuVideoUrl = DanmakuService::selectVideoUrl(
      static_cast<int>(index), episodeName ? textOf(*episodeName) : QString(), allSources,
      DanmakuService::parseSourcePriority(priority.value_or(Json(nullptr))), cloudParse);
  if (const auto base = firstPresent(detail, {"danmaku_api_base"}); base && !base->is_null()) {
    parameters.danmakuApiBase = textOf(*base);
  }
  parameters.useDanmakuCloudParse = cloudParse;
  parameters.pauseController = pauseController_;
  return parameters;
}

void DetailScreen::retirePlayer() {
  if (!player_) return;
  QWidget* retired = player_;
  player_ = nullptr;
  handedMediaSignature_.clear();
  retirePart(retired);
}

void DetailScreen::buildPlayerSection() {
  const bool playing = state_.isPlaying && canPlay();
  if (!playing) {
    retirePlayer();
    buildPoster();
    return;
  }
  retirePart(poster_);
  posterSignature_.clear();
  VideoPlayerParameters parameters = playerParameters();
  const QString signature = VideoPlayerWidget::_mediaSignature(parameters.sourceCode,
                                                               parameters.url, parameters.headers);
  if (!player_ || signature != handedMediaSignature_) {
    handedMediaSignature_ = signature;
    handedMediaGeneration_ = state_.episodeGeneration;
  }
  const ReportContext context{state_.currentSourceIndex, state_.currentEpisodeIndex,
                              handedMediaGeneration_};
  const AliveToken alive = lifetime_.token();
  parameters.onMediaReady = [this, alive, context] {
    if (alive) onMediaReadyReport(context);
  };
  parameters.onPlaybackError = [this, alive, context](const QString& message) {
    if (alive) onPlaybackErrorReport(context, message);
  };
  parameters.onPositionChanged = [this, alive, context](qint64 ms) {
    if (alive) onPositionReport(context, ms);
  };
  parameters.onDurationChanged = [this, alive, context](qint64 ms) {
    if (alive) onDurationReport(context, ms);
  };
  parameters.onCompleted = [this, alive, context] {
    if (alive) forget(onCompletedReport(context), "completion");
  };
  if (player_) {
    player_->setParameters(std::move(parameters));
  } else {
    player_ = new VideoPlayerWidget(std::move(parameters), services_.player, playerArea_);
    player_->setObjectName(QStringLiteral("detailPlayer"));
    player_->setProperty("playerKey", playerKey());
    playerStack_->addWidget(player_);
    playerStack_->setCurrentWidget(player_);
  }
  if (overlay_) overlay_->raise();
}

void DetailScreen::buildPoster() {
  const Json detail = state_.detail.value_or(Json::object());
  const QString address = detailPosterAddressOf(detail, video_);
  const bool playable = canPlay();
  const QString signature = address + (playable ? u'1' : u'0');
  if (poster_ && signature == posterSignature_) return;
  retirePart(poster_);
  posterSignature_ = signature;
  auto* layer = new DetailPosterLayer(playerArea_);
  poster_ = layer;
  poster_->setObjectName(QStringLiteral("detailPoster"));
  const QString normalized = address.isEmpty() ? QString() : normalizeImageUrl(address);
  if (!normalized.isEmpty() && services_.images) {
    auto* picture = new LaidOutNetworkImage(
        *layer, *services_.images, [layer] { return QSizeF(layer->size()); },
        [layer](QImage image) { layer->setImage(std::move(image)); });
    picture->setUrl(normalized);
  }
  auto* layout = new QVBoxLayout(poster_);
  layout->setAlignment(Qt::AlignCenter);
  if (playable) {
    auto* play = new DetailPlayButton(poster_);
    play->setObjectName(QStringLiteral("detailPlayButton"));
    connect(play, &QPushButton::clicked, this, [this] { forget(playVideo(), "play"); });
    layout->addWidget(play, 0, Qt::AlignCenter);
  } else {
    auto* icon = new QLabel(poster_);
    icon->setObjectName(QStringLiteral("detailPosterFilmIcon"));
    icon->setPixmap(AppIcons::icon(AppIcon::film, QColor(255, 255, 255, 200),
                                   detail_metrics::kPosterFilmIcon)
                        .pixmap(detail_metrics::kPosterFilmIcon));
    layout->addWidget(icon, 0, Qt::AlignCenter);
    auto* hint = new QLabel(QStringLiteral("选择集数开始播放"), poster_);
    hint->setObjectName(QStringLiteral("detailPosterHint"));
    hint->setStyleSheet(QStringLiteral("color: white;"));
    layout->addWidget(hint, 0, Qt::AlignCenter);
  }
  playerStack_->addWidget(poster_);
  playerStack_->setCurrentWidget(poster_);
  if (overlay_) overlay_->raise();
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
  // The owner's own start: what it plays is recorded for it.
  state_.progressRecording = DetailScreenState::ProgressRecording::recorded;
  rebuild();
  const Json episode = currentEpisode();
  if (episode.is_null()) co_return;
  auto record = recordPlayback(episode);
  co_await std::move(record);
}

QCoro::Task<void> DetailScreen::showPlaybackFeedback(QString text) {
  if (lifetime_.ended() || !services_.theme) co_return;
  if (!snackBar_) snackBar_ = new SnackBar(this);
  snackBar_->showMessage(*services_.theme, text,
                         std::chrono::milliseconds(detail_metrics::kSnackBarMs));
  co_return;
}

// ---- reports ----

bool DetailScreen::isCurrent(const ReportContext& context) const {
  return state_.currentSourceIndex == context.sourceIndex &&
         state_.currentEpisodeIndex == context.episodeIndex;
}

bool DetailScreen::ownerHolds(const AuthSession& owner) const {
  return services_.auth->isCurrent(owner) && state_.owner &&
         state_.owner->sessionId == owner.sessionId;
}

Json DetailScreen::reportFields(const ReportContext& context, bool accepted) const {
  Json fields = Json::object();
  fields["sourceIndex"] = context.sourceIndex;
  fields["episodeIndex"] = context.episodeIndex;
  fields["currentSourceIndex"] = state_.currentSourceIndex;
  fields["currentEpisodeIndex"] = state_.currentEpisodeIndex;
  fields["requestGeneration"] = state_.episodeGeneration;
  fields["locked"] = state_.episodeSwitchLocked;
  fields["mounted"] = !lifetime_.ended();
  fields["accepted"] = accepted;
  return fields;
}

void DetailScreen::logInfo(const QString& message, Json fields) {
  if (!services_.log) return;
  platform::fireAndForget(services_.log->info(message, std::move(fields)), message);
}

void DetailScreen::logWarning(const QString& message, Json fields) {
  if (!services_.log) return;
  platform::fireAndForget(services_.log->warning(message, std::move(fields)), message);
}

void DetailScreen::onMediaReadyReport(const ReportContext& context) {
  const bool current = isCurrent(context);
  logInfo(QStringLiteral("详情页媒体就绪"), reportFields(context, current));
  if (!current) return;
  state_.episodeSwitchLocked = false;
  if (state_.progressRecording == DetailScreenState::ProgressRecording::awaitingMedia) {
    state_.progressRecording = DetailScreenState::ProgressRecording::recorded;
    recordSelection();
  }
}

// The selection's own saves, once it is what plays: the last-played pair
// (with the position it resumes at) and its history entry.
void DetailScreen::recordSelection() {
  forget(saveLastPlayed(state_.currentSourceIndex, state_.currentEpisodeIndex,
                        state_.resumePositionMs),
         "last played");
  const Json episode = currentEpisode();
  if (!episode.is_null()) forget(recordPlayback(episode), "record playback");
}

void DetailScreen::onPlaybackErrorReport(const ReportContext& context, QString message) {
  const bool current = isCurrent(context);
  Json fields = reportFields(context, current);
  fields["reason"] = current ? "playbackError" : "stalePlayback";
  logWarning(QStringLiteral("详情页播放错误"), std::move(fields));
  if (!current) return;
  state_.episodeSwitchLocked = false;
  offerSignInAfterSessionExpired(message);
  forget(showPlaybackFeedback(std::move(message)), "playback feedback");
}

// The service refused the address for want of a session and none is held
// (a 401 cleared it, or it was gone already): the player's own retry would
// only meet the same refusal, so the page offers the sign-in instead.
void DetailScreen::offerSignInAfterSessionExpired(const QString& message) {
  if (hasAccessToken() || message != VideoParseException::sessionExpired().message()) return;
  Json refusal = Json::object();
  refusal["title"] = "需要登录";
  refusal["message"] = message.toStdString();
  refusal["action"] = "login";
  forget(showPermissionMessage(std::move(refusal)), "sign-in offer");
}

void DetailScreen::onDurationReport(const ReportContext& context, std::int64_t durationMs) {
  if (!isCurrent(context)) return;
  state_.currentDurationMs = durationMs;
  dropResumePastEnd();
}

// Reports belong to the page's owner when they come: the session current
// then, which a sign-in while the page is open makes the new account.
void DetailScreen::onPositionReport(const ReportContext& context, std::int64_t positionMs) {
  const AuthSession owner = ownerOrCurrent();
  if (!ownerHolds(owner) || !isCurrent(context)) return;
  if (positionMs > 0) forget(consumeGuestPlayback(), "guest view");
  if (state_.progressRecording != DetailScreenState::ProgressRecording::recorded) return;
  if (positionMs > 0) {
    forget(markEpisodeWatchedIfEligible(context.episodeIndex, state_.currentDurationMs, owner,
                                        positionMs, context.sourceIndex),
           "watched mark");
  }
  forget(savePlaybackPosition(positionMs, owner), "position save");
  if (resumePillText_) {
    resumePillText_->setText(detail_layout::resumePillText(
        state_.currentPositionMs, episodeLabel(), state_.currentEpisodeIndex));
  }
}

// The media the reports belong to is still the one in the player: a
// selection that handed the player nothing new leaves the completion valid.
bool DetailScreen::completionApplies(const ReportContext& context) const {
  return !lifetime_.ended() && isCurrent(context) && player_ &&
         handedMediaGeneration_ == context.generation;
}

QCoro::Task<void> DetailScreen::onCompletedReport(ReportContext context) {
  const AliveToken alive = lifetime_.token();
  logInfo(QStringLiteral("详情页播放完成"), reportFields(context, isCurrent(context)));
  const AuthSession owner = ownerOrCurrent();
  if (!ownerHolds(owner) || !completionApplies(context)) co_return;
  if (state_.progressRecording != DetailScreenState::ProgressRecording::recorded) {
    // Not the owner's to record: playback still moves on.
    advanceToNextEpisode(context.episodeIndex);
    co_return;
  }
  forget(markEpisodeWatched(context.episodeIndex, owner, context.sourceIndex), "watched mark");
  // A save that fails is logged; the next episode starts all the same.
  auto save = completionStep(saveCurrentPlaybackState(owner), context, "state");
  co_await std::move(save);
  if (!alive || !completionApplies(context)) co_return;
  const std::int64_t finalMs =
      state_.currentDurationMs < 1 ? state_.currentPositionMs : state_.currentDurationMs;
  if (finalMs > 0) {
    auto history = completionStep(
        updateHistoryWithPlayback(finalMs, context.episodeIndex, owner, context.sourceIndex),
        context, "history");
    co_await std::move(history);
    if (!alive || !completionApplies(context)) co_return;
  }
  auto clear = completionStep(
      clearPlaybackPosition(context.episodeIndex, owner, context.sourceIndex), context,
      "position");
  co_await std::move(clear);
  if (!alive || !completionApplies(context)) co_return;
  advanceToNextEpisode(context.episodeIndex);
}

QCoro::Task<void> DetailScreen::completionStep(QCoro::Task<void> step, ReportContext context,
                                               const char* what) {
  const AliveToken alive = lifetime_.token();
  try {
    co_await std::move(step);
  } catch (...) {
    if (!alive) co_return;
    Json fields = reportFields(context, completionApplies(context));
    fields["save"] = what;
    fields["error"] = platform::errorText(std::current_exception()).toStdString();
    logWarning(QStringLiteral("详情页完成保存失败"), std::move(fields));
  }
}

}  // namespace vorn
