#include "app/features/detail/detail_screen.h"

#include <QTimer>

#include "app/features/detail/comments/detail_comments_controller.h"
#include "app/features/detail/detail_episode_area.h"
#include "app/features/detail/detail_rules.h"
#include "app/features/detail/recommendations/detail_related_controller.h"
#include "app/services/log/diagnostic_log_service.h"
#include "app/services/playback/playback_exit_sync_service.h"
#include "app/services/session/auth_service.h"
#include "app/services/player/video_player_pause_controller.h"
#include "app/theme/themed_widget.h"
#include "app/ui/retire_widget.h"
#include "app/features/player/video_player_widget.h"
#include "platform/async/fire_and_forget.h"
#include "platform/core/errors.h"

namespace vorn {

using platform::AliveToken;

void DetailScreen::retirePart(QWidget*& part) {
  retireWidget(part);
  part = nullptr;
}

void DetailScreen::followTheme(QWidget* part, const QString& aspect,
                               std::function<void(const AppThemeData&)> apply) const {
  if (services_.theme) bindToTheme(part, *services_.theme, aspect, std::move(apply));
}

void DetailScreen::themedStyleSheet(QWidget* part,
                                    std::function<QString(const AppThemeData&)> make) const {
  if (services_.theme) setThemedStyleSheet(part, *services_.theme, std::move(make));
}

void DetailScreen::themedFont(QWidget* part, double size, int designWeight) const {
  if (services_.theme) setThemedFont(part, *services_.theme, size, designWeight);
}

DetailScreen::DetailScreen(DetailScreenServices services, Json video, OnBack onBack,
                           OnOpenVideo onOpenVideo, OnOpenLogin onOpenLogin,
                           std::shared_ptr<VideoPlayerPauseController> pauseController,
                           QWidget* parent)
    : QWidget(parent),
      services_(std::move(services)),
      video_(std::move(video)),
      onBack_(std::move(onBack)),
      onOpenVideo_(std::move(onOpenVideo)),
      onOpenLogin_(std::move(onOpenLogin)),
      pauseController_(std::move(pauseController)) {
  setObjectName(QStringLiteral("detailScreen"));
  // The player's pill, dialogs and labels follow the page's theme, the window's.
  if (services_.theme) services_.player.theme = services_.theme;
  buildFrame();
  buildDiscussionAndRelated();
  if (services_.theme) new DetailEpisodeArea(*this, *services_.theme);

  // Start.
  const AuthSession owner = currentSession();
  state_.owner = owner;
  if (services_.activeDetailPage) *services_.activeDetailPage = this;
  if (services_.exitSync) {
    services_.exitSync->setActivePlaybackSaver(this, [this] { return saveCurrentPlaybackState(); });
  }
  connect(services_.auth, &AuthService::authStateVersionChanged, this,
          [this] {
            followCurrentSession();
            dropFavoriteWhenSignedOut();
          });
  rebuild();
  forget(checkFavorite(), "favourite check");
  forget(loadGuestConfig(), "guest configuration");
  forget(loadWatchedEpisodes(owner), "watched episodes");
  forget(initializePlayback(owner), "detail load");
}

DetailScreen::~DetailScreen() {
  lifetime_.end();
  // The player goes first, while everything its reports reach still exists.
  delete std::exchange(player_, nullptr);
  retireDiscussionAndRelated();
  if (services_.activeDetailPage && services_.activeDetailPage->data() == this) {
    *services_.activeDetailPage = nullptr;
    if (services_.exitSync) services_.exitSync->clearActivePlaybackSaver(this);
  }
}

// ---- shared ----

AuthSession DetailScreen::currentSession() const { return services_.auth->currentSession(); }

AuthSession DetailScreen::ownerOrCurrent() const {
  return state_.owner ? *state_.owner : currentSession();
}

// A sign-in, sign-out or account change while the page is open: what is
// watched from now on is the new session's. Saves queued for the old owner
// stay dropped by their own checks; a load the change stopped starts again.
// Nothing the old owner's progress gave is written for the new one: the
// saved positions start again from the new owner's reports, and a source and
// episode resumed from the old owner's memory are not recorded until the
// new owner chooses what to play. The player stays where it is, so its last
// reported position stays too: a source switch goes on from there. The
// favourite is the account's: the new session's list is read again.
void DetailScreen::followCurrentSession() {
  const AuthSession current = currentSession();
  if (state_.owner && *state_.owner == current) return;
  state_.owner = current;
  state_.watchedEpisodes.clear();
  state_.autoMarkedEpisodes.clear();
  state_.resumePositionMs = 0;
  state_.lastSavedPositionMs = 0;
  state_.lastPositionSaveAt.reset();
  if (state_.selectionFromMemory) {
    state_.progressRecording = DetailScreenState::ProgressRecording::otherOwners;
  }
  state_.isFavorite = false;
  if (hasAccessToken()) forget(checkFavorite(), "favourite check");
  if (state_.isLoading) forget(loadDetail(current), "detail load");
  forget(loadWatchedEpisodes(current), "watched episodes");
  rebuild();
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
  rebuildContent();
  buildPlayerSection();
  buildOverlay();
  emit stateChanged();
}

}  // namespace vorn
