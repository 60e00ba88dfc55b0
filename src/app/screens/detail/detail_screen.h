#pragma once

#include <qcoro/qcorotask.h>

#include <QPointer>
#include <QString>
#include <QWidget>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "app/screens/detail/detail_screen_state.h"
#include "app/services/playback/history_entries.h"
#include "app/services/session/auth_session.h"
#include "platform/async/completion.h"
#include "platform/async/lifetime_guard.h"
#include "platform/async/serial_queue.h"
#include "platform/core/json.h"

class QLabel;
class QStackedLayout;

namespace vorn::platform {
class MediaPlayer;
}

namespace vorn {

class ApiService;
class AuthService;
class CloudSyncService;
class DesktopPreferences;
class DiagnosticLogService;
class PlaybackExitSyncService;
class PlaybackMemoryService;
class StandInVideoPlayer;
class ThemeController;
class VideoPlayerPauseController;

// The window's services and slots the detail page works with; all must
// outlive the page.
struct DetailScreenServices {
  ApiService* api = nullptr;
  AuthService* auth = nullptr;
  DesktopPreferences* preferences = nullptr;
  PlaybackMemoryService* playbackMemory = nullptr;
  CloudSyncService* cloudSync = nullptr;
  // Holds the window's save slot (the open page's exit save).
  PlaybackExitSyncService* exitSync = nullptr;
  DiagnosticLogService* log = nullptr;
  const ThemeController* theme = nullptr;
  // The window's slot of the open detail page.
  QPointer<QWidget>* activeDetailPage = nullptr;
  // The time of save throttling and guest unlocks; the system clock when empty.
  std::function<std::chrono::system_clock::time_point()> clock;
  // The wait before the detail is asked for again; a timer when empty.
  std::function<QCoro::Task<void>(std::chrono::milliseconds)> delay;
  // The engine player behind the page's player; none shows no picture.
  std::function<std::unique_ptr<platform::MediaPlayer>()> createPlayer;
};

// The detail and playback page of one video in the player window: loads the
// detail record, picks the source, episode and position to resume, checks
// the sign-in, VIP and guest rules before every start, and keeps positions,
// history and watched episodes per account.
//
// Every operation that waits re-checks afterwards that the page still
// exists and that the session it started under (its owner) still holds; a
// check named "still current" reloads the stored session (in the player
// window a round trip), "current" compares with the session in memory.
class DetailScreen : public QWidget {
  Q_OBJECT

 public:
  using OnBack = std::function<void()>;
  using OnOpenVideo = std::function<void(Json)>;
  using OnOpenLogin = std::function<QCoro::Task<void>()>;

  // Starts at once: favourite check, guest configuration, watched episodes
  // and the load, without waiting for them.
  DetailScreen(DetailScreenServices services, Json video, OnBack onBack, OnOpenVideo onOpenVideo,
               OnOpenLogin onOpenLogin, VideoPlayerPauseController* pauseController = nullptr,
               QWidget* parent = nullptr);
  // Empties the window's slots while they still hold this page.
  ~DetailScreen() override;

  const DetailScreenState& state() const { return state_; }
  const Json& video() const { return video_; }
  VideoPlayerPauseController* pauseController() const { return pauseController_; }
  // The player shown while playing, else none.
  StandInVideoPlayer* player() const;

  // ---- loading, sources and episodes (detail_loading.cpp) ----
  QString getVideoId() const;
  bool isVariety() const;
  int episodePageSize() const { return isVariety() ? 5 : 60; }
  QCoro::Task<void> initializePlayback(AuthSession owner);
  // The error view's retry calls it without an owner.
  QCoro::Task<void> loadDetail(std::optional<AuthSession> owner = std::nullopt);
  QCoro::Task<void> autoPlayCurrentEpisode();

  // ---- permission and guest rules (detail_permission.cpp) ----
  // None allows; else the refusal {"title", "message", "action"?, "remaining"?}.
  QCoro::Task<std::optional<Json>> checkPlaybackPermission(std::int64_t episodeIndex,
                                                           std::int64_t sourceIndex);
  QCoro::Task<std::optional<Json>> checkGuestPlaybackPermission();
  std::int64_t guestRemainingCount() const;
  bool isGuestUnlockValid() const;
  QCoro::Task<void> consumeGuestPlayback();
  QCoro::Task<void> loadGuestConfig();
  QCoro::Task<void> showPermissionMessage(Json refusal);
  QCoro::Task<void> refreshVipStatus();
  QCoro::Task<void> retryPlaybackAfterLogin();
  QCoro::Task<void> refreshVipAndRetry();
  QCoro::Task<void> showGuestUnlockUnavailable();
  QCoro::Task<void> showMobileAdUnlock();
  QCoro::Task<void> openLoginAndRetry();

  // ---- player section ----
  QCoro::Task<void> playVideo();

  // ---- progress, history and watched episodes (detail_progress.cpp) ----
  // Fails with the save's failure.
  QCoro::Task<void> saveCurrentPlaybackState(std::optional<AuthSession> playbackOwner = std::nullopt);
  using SaveAction = std::function<QCoro::Task<void>(AuthSession)>;
  // Never fails.
  QCoro::Task<void> enqueuePlaybackSave(SaveAction action,
                                        std::optional<AuthSession> owner = std::nullopt);
  QCoro::Task<void> savePlaybackPosition(std::int64_t positionMs, AuthSession owner);
  QCoro::Task<void> clearPlaybackPosition(std::int64_t episodeIndex, AuthSession owner,
                                          std::int64_t sourceIndex);
  // Fails with the write's failure.
  QCoro::Task<void> recordPlayback(Json episode);
  QCoro::Task<void> updateHistoryWithPlayback(std::int64_t positionMs, std::int64_t episodeIndex,
                                              AuthSession owner, std::int64_t sourceIndex,
                                              bool syncCloud = true, bool queueCloudOnly = false);
  QCoro::Task<void> markEpisodeWatched(std::int64_t episodeIndex, AuthSession owner,
                                       std::int64_t sourceIndex);
  QCoro::Task<void> markEpisodeWatchedIfEligible(std::int64_t episodeIndex,
                                                 std::int64_t durationMs, AuthSession owner,
                                                 std::int64_t positionMs, std::int64_t sourceIndex);
  QCoro::Task<void> markCurrentEpisodeWatchedIfEligible();
  QCoro::Task<void> loadWatchedEpisodes(AuthSession owner);
  QCoro::Task<void> toggleEpisodeWatched(std::int64_t episodeIndex);
  // Waits until every save queued so far has run.
  QCoro::Task<void> whenSavesIdle();

 private:
  // Loading.
  struct ResumeChoice;
  QCoro::Task<bool> historyResume(QString id, AuthSession owner, ResumeChoice& choice);
  QCoro::Task<bool> finishResumeChoice(QString id, AuthSession owner, ResumeChoice& choice);
  QCoro::Task<std::optional<Json>> fetchDetail(QString id, qint64 number, AuthSession owner,
                                               bool& stopped);
  void showLoadError(QString message);
  void scheduleAutoPlay();

  // Permission.
  QCoro::Task<void> readGuestConfig();
  Json guestConfig() const;
  bool hasAccessToken() const;
  bool isActiveVip() const;

  // Progress.
  struct HistoryValues;
  HistoryValues historyValues(std::int64_t sourceIndex) const;
  QCoro::Task<void> runSaveAction(SaveAction action, AuthSession owner);
  QCoro::Task<void> saveStateTask(QString id, std::int64_t sourceIndex, std::int64_t episodeIndex,
                                  std::int64_t rawPosition, std::int64_t resumePosition,
                                  AuthSession owner);
  QCoro::Task<void> positionSaveTask(QString id, std::int64_t sourceIndex,
                                     std::int64_t episodeIndex, std::int64_t positionMs,
                                     AuthSession owner);
  QCoro::Task<void> recordTask(HistoryEntryFields entry, AuthSession owner);
  QCoro::Task<void> storeWatchedEpisodes(AuthSession owner);
  bool clearedFor(const QString& key) const;

  // Player section and reports.
  bool canPlay() const;
  Json currentEpisode() const;
  void rebuildPlayerSection();
  void buildPlayerRequest();
  void onPositionReport(std::int64_t positionMs, std::int64_t sourceIndex,
                        std::int64_t episodeIndex, AuthSession owner);
  void onDurationReport(std::int64_t durationMs, std::int64_t sourceIndex,
                        std::int64_t episodeIndex);

  // Shared.
  // Takes a part of the page out of view and deletes it once control is back
  // in the event loop: a button of that part may be the one whose click is
  // being handled.
  static void retirePart(QWidget*& part);
  AuthSession currentSession() const;
  AuthSession ownerOrCurrent() const;
  std::chrono::system_clock::time_point now() const;
  QCoro::Task<bool> stillCurrent(AuthSession owner);
  void rebuild();
  void buildOverlay();
  template <class T>
  void forget(QCoro::Task<T> task, const char* label);

  DetailScreenServices services_;
  Json video_;
  OnBack onBack_;
  OnOpenVideo onOpenVideo_;
  OnOpenLogin onOpenLogin_;
  VideoPlayerPauseController* pauseController_;
  DetailScreenState state_;
  platform::SerialQueue saveQueue_;
  // Positions cleared since they were last stored, by "<video>/<source>/<episode>".
  QSet<QString> clearedPositions_;
  // Set once the guest configuration and counters are read (or failed to be).
  platform::Completion<void> guestConfigLoaded_;

  QLabel* status_ = nullptr;
  QWidget* playerArea_ = nullptr;
  QStackedLayout* playerStack_ = nullptr;
  QWidget* poster_ = nullptr;
  StandInVideoPlayer* player_ = nullptr;
  QWidget* overlay_ = nullptr;

  // Last member: its tokens end before anything else of the page.
  platform::LifetimeGuard lifetime_;
};

}  // namespace vorn
