// Start-up: the session, the preload, the keys, the home page's first load
// under the cover, then ready, the resume prompt and the background services.
#include <QDebug>
#include <QTimer>
#include <chrono>

#include "app/app_context.h"
#include "app/controllers/notification_controller.h"
#include "app/features/shell/main_screen.h"
#include "app/ui/listenable_bool.h"
#include "app/services/api/api_service.h"
#include "app/services/encryption/encryption_service.h"
#include "app/services/log/diagnostic_log_service.h"
#include "app/services/playback/playback_memory_service.h"
#include "app/services/preferences/shared_preferences.h"
#include "app/services/session/auth_service.h"
#include "app/services/sync/cloud_sync_service.h"
#include "app/utils/history_resume.h"
#include "app/features/shell/resume_prompt_card.h"
#include "app/features/shell/startup_cover.h"
#include "app/features/shell/user_area.h"
#include "platform/async/alive_token.h"
#include "platform/async/delay.h"
#include "platform/async/with_timeout.h"
#include "platform/core/json.h"

namespace vorn {

namespace {

using Clock = std::chrono::steady_clock;

QCoro::Task<void> waitFor(platform::Completion<void> completion) { co_await completion; }

// The non-blank "keyword" texts of the map items, in order.
QStringList hotKeywordsOf(const Json& reply) {
  QStringList words;
  if (!reply.is_array()) return words;
  for (const Json& item : reply) {
    if (!item.is_object()) continue;
    const auto keyword = item.find("keyword");
    if (keyword == item.end() || keyword->is_null()) continue;
    const QString text = (keyword->is_string() ? QString::fromStdString(keyword->get<std::string>())
                                               : QString::fromStdString(keyword->dump()))
                             .trimmed();
    if (!text.isEmpty()) words << text;
  }
  return words;
}

}  // namespace

const QStringList& MainScreen::builtInHotKeywords() {
  static const QStringList words = {"庆余年", "斗破苍穹", "诛仙",     "雪中悍刀行",
                                    "琅琊榜", "甄嬛传",   "长安三万里", "封神第一部"};
  return words;
}

bool MainScreen::isStartupReady() const { return startupReady_->value(); }

const Json& MainScreen::preloadedFavorites() const { return *preloadedFavorites_; }

void MainScreen::completeHomeInitialLoad() { homeFirstLoad_.complete(); }

QCoro::Task<void> MainScreen::initializeStartup() {
  const platform::AliveToken alive = lifetime_.token();
  const Clock::time_point started = Clock::now();
  const MainScreenLimits limits = settings_.limits;
  AuthService& auth = context_.auth();
  EncryptionService& encryption = context_.encryption();
  try {
    co_await auth.init();
  } catch (...) {
    // Left as it is, the cover would stay for ever: go on as a guest.
    if (alive.alive()) {
      context_.forget(context_.diagnosticLog().error(QStringLiteral("主界面会话初始化失败，以游客身份继续"),
                                                     std::current_exception()),
                      QStringLiteral("session init line"));
    }
  }
  if (!alive.alive()) co_return;
  try {
    co_await preloadLocalStartupData();
  } catch (...) {
  }
  if (!alive.alive()) co_return;
  applyUserState();
  try {
    co_await encryption.ensureValidKeys();
  } catch (...) {
  }
  if (!alive.alive()) co_return;
  context_.forget(loadCustomPages(), QStringLiteral("custom pages"));
  try {
    auto waiting = platform::withTimeout(waitFor(homeFirstLoad_), limits.homeFirstLoad,
                                         QStringLiteral("home first load"));
    co_await std::move(waiting);
  } catch (...) {
  }
  if (!alive.alive()) co_return;
  const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - started);
  if (elapsed < limits.minimumCover) co_await platform::delay(limits.minimumCover - elapsed);
  if (!alive.alive()) co_return;
  becomeReady();
}

QCoro::Task<void> MainScreen::preloadLocalStartupData() {
  const platform::AliveToken alive = lifetime_.token();
  const platform::Generation::Token favoritesRead = favoritesPreloads_.next();
  // Both at once; either failing ends the preload.
  auto preferencesTask = SharedPreferences::getInstance(context_.preferences());
  auto favoritesTask = context_.cloudSync().getFavorites();
  const SharedPreferences preferences = co_await std::move(preferencesTask);
  const Json favorites = co_await std::move(favoritesTask);
  if (!alive.alive()) co_return;
  // A change of account meanwhile has read its own favourites.
  if (favoritesPreloads_.isCurrent(favoritesRead)) {
    *preloadedFavorites_ = favorites.is_array() ? favorites : Json::array();
  }
  searchHistory_ = preferences.getStringList(kSearchHistoryKey).value_or(QStringList());
  syncTitleBar();
  co_await loadHotKeywords();
}

QCoro::Task<void> MainScreen::loadHotKeywords() {
  const platform::AliveToken alive = lifetime_.token();
  Json reply;
  try {
    auto fetching = platform::withTimeout(context_.api().fetchSearchHot(),
                                          settings_.limits.hotKeywords,
                                          QStringLiteral("hot keywords"));
    reply = co_await std::move(fetching);
  } catch (...) {
    co_return;  // the built-in words stay
  }
  if (!alive.alive()) co_return;
  const QStringList words = hotKeywordsOf(reply);
  if (!words.isEmpty()) hotKeywords_ = words;
  syncTitleBar();
}

QCoro::Task<void> MainScreen::loadUserState() {
  const platform::AliveToken alive = lifetime_.token();
  AuthService& auth = context_.auth();
  try {
    co_await auth.init();
  } catch (...) {
    qDebug().noquote() << QStringLiteral("加载用户状态失败");
  }
  if (alive.alive()) applyUserState();
}

void MainScreen::applyUserState() {
  const AuthService& auth = context_.auth();
  signedIn_ = !auth.accessToken().value_or(QString()).isEmpty();
  nickname_ = auth.nickname();
  avatar_ = auth.avatar();
  vip_ = auth.isVip();
  refreshUserArea();
  updateUnreadBadge();
}

void MainScreen::refreshUserArea() {
  if (!signedIn_) {
    userArea_->showUser(std::nullopt);
    return;
  }
  userArea_->showUser(UserArea::User{nickname_, avatar_, vip_});
}

void MainScreen::becomeReady() {
  startupReady_->setValue(true);
  coverShown_ = false;
  cover_->hide();
  if (inputs_.onStartupReady) inputs_.onStartupReady();
  context_.forget(waitAndShowResumePrompt(), QStringLiteral("resume prompt"));
  context_.forget(startBackgroundServices(), QStringLiteral("background services"));
}

QCoro::Task<void> MainScreen::waitAndShowResumePrompt() {
  const platform::AliveToken alive = lifetime_.token();
  if (!alive.alive()) co_return;
  PlaybackMemoryService& memory = context_.playbackMemory();
  Json history;
  try {
    auto reading = memory.getHistory();
    history = co_await std::move(reading);
  } catch (...) {
    co_return;
  }
  if (!alive.alive()) co_return;
  std::optional<Json> entry = history_resume::firstResumableEntry(history);
  if (entry) showResumePrompt(std::move(*entry));
}

void MainScreen::showResumePrompt(Json entry) {
  resumeTimer_->stop();
  resumeSecondsLeft_ = kResumeSeconds;
  resumeCard_->showEntry(entry, resumeSecondsLeft_);
  resumeEntry_ = std::make_unique<Json>(std::move(entry));
  layOverlays();
  if (coverShown_) cover_->raise();
  resumeTimer_->start(settings_.limits.resumeTick);
}

void MainScreen::hideResumePrompt() { resumeCard_->hide(); }

void MainScreen::onResumeTick() {
  if (!resumeEntry_) {
    resumeTimer_->stop();
    return;
  }
  if (resumeSecondsLeft_ > 1) {
    --resumeSecondsLeft_;
    resumeCard_->setSecondsLeft(resumeSecondsLeft_);
    return;
  }
  resumeTimer_->stop();
  resumeSecondsLeft_ = 0;
  resumeEntry_.reset();
  hideResumePrompt();
}

void MainScreen::dismissResumePrompt() {
  resumeTimer_->stop();
  if (!resumeEntry_) return;
  resumeEntry_.reset();
  resumeSecondsLeft_ = kResumeSeconds;
  hideResumePrompt();
}

void MainScreen::resumeLastVideo() {
  if (!resumeEntry_) return;
  resumeTimer_->stop();
  Json entry = std::move(*resumeEntry_);
  resumeEntry_.reset();
  resumeSecondsLeft_ = kResumeSeconds;
  hideResumePrompt();
  context_.forget(navigateToDetail(std::move(entry)), QStringLiteral("resume video"));
}

QCoro::Task<void> MainScreen::startBackgroundServices() {
  AuthService& auth = context_.auth();
  auth.startBackgroundServices();
  if (auth.accessToken().value_or(QString()).isEmpty()) co_return;
  context_.forget(context_.notificationController().fetchUnreadCounts(),
                  QStringLiteral("unread counts"));
  context_.forget(context_.cloudSync().syncWatchHistory(auth.currentSession()),
                  QStringLiteral("history sync"));
}

QCoro::Task<void> MainScreen::reloadPreloadedFavorites() {
  const platform::AliveToken alive = lifetime_.token();
  const platform::Generation::Token read = favoritesPreloads_.next();
  Json favorites;
  try {
    auto reading = context_.cloudSync().getFavorites();
    favorites = co_await std::move(reading);
  } catch (...) {
    co_return;  // stays empty, as after a failed preload
  }
  if (!alive.alive() || !favoritesPreloads_.isCurrent(read)) co_return;
  *preloadedFavorites_ = favorites.is_array() ? std::move(favorites) : Json::array();
}

void MainScreen::onAuthStateChanged() {
  // What was read for the previous account is not shown for this one.
  *preloadedFavorites_ = Json::array();
  context_.forget(reloadPreloadedFavorites(), QStringLiteral("preloaded favourites"));
  context_.forget(loadUserState(), QStringLiteral("user state"));
  context_.forget(loadCustomPages(), QStringLiteral("custom pages"));
  context_.forget(context_.notificationController().fetchUnreadCounts(),
                  QStringLiteral("unread counts"));
}

}  // namespace vorn
