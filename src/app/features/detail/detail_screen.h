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

#include "app/features/detail/detail_screen_state.h"
#include "app/services/player/video_player_environment.h"
#include "app/services/playback/history_entries.h"
#include "app/services/session/auth_session.h"
#include "app/features/player/video_player_parameters.h"
#include "platform/async/completion.h"
#include "platform/async/lifetime_guard.h"
#include "platform/async/serial_queue.h"
#include "platform/core/json.h"

class QLabel;
class QStackedLayout;
class QStackedWidget;

namespace vorn {

class ApiService;
class AuthService;
class CloudSyncService;
class DetailCommentsController;
class DetailRelatedController;
class DesktopPreferences;
class DiagnosticLogService;
class PlaybackExitSyncService;
class NetworkImageCache;
class PlaybackMemoryService;
class SnackBar;
struct AppThemeData;
class ThemeController;
class VideoPlayerPauseController;
class VideoPlayerWidget;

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
  // The window's player environment the page's player component is made with.
  VideoPlayerEnvironment player;
  // The window's posters; none shows the empty poster.
  NetworkImageCache* images = nullptr;
  // The window's search token, sent and renewed by the actor works; none
  // keeps no token.
  std::optional<QString>* searchToken = nullptr;
  // How long an episode selection waits for its player's report before the
  // lock opens by itself (above the 30 s of the address resolution). The
  // wait runs on `player.clock` when set.
  std::chrono::milliseconds episodeLockLimit{35000};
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
               OnOpenLogin onOpenLogin,
               std::shared_ptr<VideoPlayerPauseController> pauseController = nullptr,
               QWidget* parent = nullptr);
  // Empties the window's slots while they still hold this page.
  ~DetailScreen() override;

  const DetailScreenState& state() const { return state_; }
  const Json& video() const { return video_; }
  VideoPlayerPauseController* pauseController() const { return pauseController_.get(); }
  // The player component shown while playing, else none.
  VideoPlayerWidget* player() const { return player_; }
  // "vp-" and the video id: the same for every source and episode of the page.
  QString playerKey() const;

  // The empty places of the frame that other parts of the page fill; none
  // before the frame is built.
  struct Places {
    QWidget* sourceSelector = nullptr;
    QWidget* episodePreview = nullptr;
    QWidget* discussionPreview = nullptr;
    QWidget* allEpisodes = nullptr;
    QWidget* commentsPanel = nullptr;
    QWidget* recommendations = nullptr;
  };
  const Places& places() const { return places_; }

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

  // ---- player section (detail_player_section.cpp) ----
  QCoro::Task<void> playVideo();
  // A snack-bar message of 4 s while the page is shown.
  QCoro::Task<void> showPlaybackFeedback(QString text);
  // The player component's parameters for the present state.
  VideoPlayerParameters playerParameters() const;

  // ---- source and episode switching (detail_switching.cpp) ----
  QCoro::Task<void> switchSource(std::int64_t index);
  QCoro::Task<void> selectEpisode(std::int64_t target);
  // True when it started the selection of the episode after `expected`.
  bool advanceToNextEpisode(std::int64_t expected);
  // After the next frame: asks the range tabs to bring `episodePage` into view.
  void ensureEpisodePageVisible(bool animate = false);
  // A range tab's tap: shows that range of the all-episodes grid
  // (detail_episode_area.cpp).
  void showEpisodePage(std::int64_t page);

  // ---- information, favourite and back (detail_info_panel.cpp) ----
  QCoro::Task<void> toggleFavorite();
  QCoro::Task<void> checkFavorite();
  QCoro::Task<void> handleBack();
  // The video panel's content: the default list, the introduction or all episodes.
  void showIntroductionPanel(bool shown);
  void showAllEpisodesPanel(bool shown);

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

 signals:
  // Every rebuild of the page from its state (the parts other widgets draw
  // follow it).
  void stateChanged();
  // The range tab of `episodePage` should come into view.
  void episodePageVisibilityRequested(bool animate);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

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
  struct ReportContext;
  bool canPlay() const;
  Json currentEpisode() const;
  QString episodeLabel() const;
  void buildPlayerSection();
  void buildPoster();
  void retirePlayer();
  bool isCurrent(const ReportContext& context) const;
  bool ownerHolds(const AuthSession& owner) const;
  Json reportFields(const ReportContext& context, bool accepted) const;
  void onMediaReadyReport(const ReportContext& context);
  void recordSelection();
  void onPlaybackErrorReport(const ReportContext& context, QString message);
  void offerSignInAfterSessionExpired(const QString& message);
  void onPositionReport(const ReportContext& context, std::int64_t positionMs);
  void onDurationReport(const ReportContext& context, std::int64_t durationMs);
  void dropResumePastEnd();
  QCoro::Task<void> onCompletedReport(ReportContext context);
  QCoro::Task<void> completionStep(QCoro::Task<void> step, ReportContext context,
                                   const char* what);
  bool completionApplies(const ReportContext& context) const;
  void logInfo(const QString& message, Json fields);
  void logWarning(const QString& message, Json fields);

  // Switching.
  Json selectionFields(std::int64_t target, int generation) const;
  QCoro::Task<void> selectEpisodeSteps(std::int64_t target, int generation, bool& waiting);
  QCoro::Task<void> releaseLockAfterLimit(int generation);
  bool awaitMediaOfSelection(bool handedNewMedia);
  bool retryFailedPlayback();
  QCoro::Task<void> saveLastPlayed(std::int64_t sourceIndex, std::int64_t episodeIndex,
                                   std::int64_t positionMs);

  // Layout and information.
  void buildFrame();
  void applyGeometry();
  void buildBelowPlayer();
  void buildSidePanel();
  void rebuildContent();
  void rebuildVideoPanel();
  void rebuildIntroductionPanel();
  QWidget* buildCompactVideoInfo(QWidget* parent);
  QWidget* buildResumePill(QWidget* parent);
  QWidget* buildPrimaryActions(QWidget* parent);
  QWidget* buildErrorCard(QWidget* parent);
  // The first key holding a value (not null), in the detail and then the
  // video map, as text (untrimmed, possibly empty); none when no key holds one.
  std::optional<QString> detailValue(std::initializer_list<const char*> detailKeys,
                                     std::initializer_list<const char*> videoKeys) const;
  QString detailText(std::initializer_list<const char*> detailKeys,
                     std::initializer_list<const char*> videoKeys) const {
    return detailValue(detailKeys, videoKeys).value_or(QString());
  }

  // Comments and recommendations (detail_discussion_parts.cpp).
  void buildDiscussionAndRelated();
  void loadDiscussionAndRelated(const QString& id);
  void showSideTab(int index);
  // The tab row below the player follows the selected actor.
  void syncBelowPlayerTabs();
  void chooseRecommendationsTab();
  void chooseActorTab(const QString& actor);
  void retireDiscussionAndRelated();

  // Shared.
  // Takes a part of the page out of view and deletes it once control is back
  // in the event loop: a button of that part may be the one whose click is
  // being handled.
  static void retirePart(QWidget*& part);
  // A part's own look from the window's theme, now and after every switch
  // (nothing when the page has no theme).
  void followTheme(QWidget* part, const QString& aspect,
                   std::function<void(const AppThemeData&)> apply) const;
  void themedStyleSheet(QWidget* part, std::function<QString(const AppThemeData&)> make) const;
  void themedFont(QWidget* part, double size, int designWeight = 400) const;
  AuthSession currentSession() const;
  AuthSession ownerOrCurrent() const;
  void followCurrentSession();
  void dropFavoriteWhenSignedOut();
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
  std::shared_ptr<VideoPlayerPauseController> pauseController_;
  DetailScreenState state_;
  // Both work on state_ and end before it.
  std::unique_ptr<DetailCommentsController> comments_;
  std::unique_ptr<DetailRelatedController> related_;
  platform::SerialQueue saveQueue_;
  // Positions cleared since they were last stored, by "<video>/<source>/<episode>".
  QSet<QString> clearedPositions_;
  // Set once the guest configuration and counters are read (or failed to be).
  platform::Completion<void> guestConfigLoaded_;

  // Frame: loading, error card and content.
  QStackedWidget* pages_ = nullptr;
  QWidget* loadingPage_ = nullptr;
  QWidget* errorPage_ = nullptr;
  QLabel* errorText_ = nullptr;
  QWidget* content_ = nullptr;
  QWidget* playerColumn_ = nullptr;
  QWidget* belowPlayer_ = nullptr;
  QWidget* belowPlayerTabs_ = nullptr;
  QWidget* sidePanel_ = nullptr;
  QWidget* videoTabButton_ = nullptr;
  QWidget* discussionTabButton_ = nullptr;
  QStackedWidget* sideTabs_ = nullptr;
  QStackedWidget* videoPanel_ = nullptr;
  QWidget* videoPanelList_ = nullptr;
  QWidget* infoBlock_ = nullptr;
  QWidget* introductionPanel_ = nullptr;
  Places places_;
  QString infoSignature_;
  std::optional<QString> belowSignature_;
  QLabel* resumePillText_ = nullptr;
  SnackBar* snackBar_ = nullptr;
  QPointer<QWidget> commentsPanel_;
  QPointer<QWidget> discussionTeaser_;
  QPointer<QWidget> relatedPanel_;

  // Player section.
  QWidget* playerArea_ = nullptr;
  QStackedLayout* playerStack_ = nullptr;
  QWidget* poster_ = nullptr;
  QString posterSignature_;
  VideoPlayerWidget* player_ = nullptr;
  QWidget* overlay_ = nullptr;
  // The media last handed to the player component and the selection
  // generation it was handed under: reports of that media compare with it.
  QString handedMediaSignature_;
  int handedMediaGeneration_ = 0;

  // Last member: its tokens end before anything else of the page.
  platform::LifetimeGuard lifetime_;
};

}  // namespace vorn
