#include "app/services/sync/cloud_sync_service.h"

#include <QTimer>
#include <utility>

#include "app/services/preferences/desktop_preferences.h"
#include "app/services/preferences/shared_preferences.h"
#include "app/services/session/auth_service.h"
#include "app/services/sync/cloud_sync_internals.h"
#include "app/services/sync/favorite_entries.h"
#include "app/utils/iso_date_time.h"
#include "platform/async/fire_and_forget.h"
#include "platform/core/errors.h"

namespace vorn {

using Json = vorn::Json;

// ---- the shared context ----

bool CloudSyncService::Context::hasAccessToken() const {
  const auto& token = auth->accessToken();
  return token && !token->trimmed().isEmpty();
}

bool CloudSyncService::Context::ownerCurrent(const AuthSession& owner) const {
  return alive && auth->isSessionCurrent(owner);
}

void CloudSyncService::Context::requireAlive() const {
  platform::requireAlive(alive, "the window's cloud synchronisation is gone");
}

namespace cloud_sync {

std::string accountKey(const AuthSession& owner, const char* prefix) {
  return owner.key(QString::fromLatin1(prefix)).toStdString();
}

QCoro::Task<bool> isSyncEnabled(ContextPtr context, AuthSession owner) {
  context->requireAlive();
  const SharedPreferences view = co_await SharedPreferences::getInstance(*context->preferences);
  context->requireAlive();
  co_return view.getBool(accountKey(owner, "cloud_sync_enabled")).value_or(true);
}

QCoro::Task<bool> passesGate(ContextPtr context, AuthSession owner) {
  if (!context->alive || !context->hasAccessToken()) co_return false;
  if (!co_await isSyncEnabled(context, owner)) co_return false;
  context->requireAlive();
  const bool current = co_await context->auth->verifySessionCurrent(owner);
  co_return current && context->alive;
}

namespace {

QCoro::Task<bool> fullSync(ContextPtr context, StatePtr state, AuthSession owner) {
  if (!co_await passesGate(context, owner)) co_return false;
  QCoro::Task<bool> historySync = syncWatchHistory(context, state, owner);
  const bool history = co_await historySync;
  if (!context->ownerCurrent(owner)) co_return false;
  QCoro::Task<bool> favoritesSync = syncFavorites(context, state, owner);
  const bool favorites = co_await favoritesSync;
  if (!context->ownerCurrent(owner)) co_return false;
  QCoro::Task<bool> statisticsSync = syncWatchStatistics(context, state, owner);
  const bool statistics = co_await statisticsSync;
  if (!context->ownerCurrent(owner)) co_return false;
  const bool succeeded = history && favorites && statistics;
  if (succeeded) {
    co_await context->preferences->set(accountKey(owner, "cloud_last_sync_time"),
                                       Json(isoLocalText(context->now()).toStdString()), owner);
  }
  co_return succeeded;
}

// Whether a flush last started at `last` may start another at `now`.
bool flushDue(std::optional<std::chrono::system_clock::time_point>& last,
              std::chrono::system_clock::time_point now, std::chrono::seconds spacing) {
  if (last && std::chrono::floor<std::chrono::seconds>(now - *last) < spacing) return false;
  last = now;
  return true;
}

}  // namespace
}  // namespace cloud_sync

// ---- the service ----

CloudSyncService::CloudSyncService(Dependencies dependencies, CloudSyncSettings settings)
    : context_(std::make_shared<Context>()) {
  if (!settings.clock) settings.clock = [] { return std::chrono::system_clock::now(); };
  context_->preferences = dependencies.preferences;
  context_->auth = dependencies.auth;
  context_->api = dependencies.api;
  context_->history = dependencies.history;
  context_->relay = dependencies.relay;
  context_->settings = std::move(settings);
  context_->alive = lifetime_.token();
}

CloudSyncService::~CloudSyncService() = default;

std::shared_ptr<CloudSyncService::SyncState> CloudSyncService::stateFor(const QString& account) {
  std::shared_ptr<SyncState>& state = states_[account];
  if (!state) state = std::make_shared<SyncState>();
  return state;
}

QCoro::Task<bool> CloudSyncService::isSyncEnabled(AuthSession owner) {
  return cloud_sync::isSyncEnabled(context_, std::move(owner));
}

QCoro::Task<bool> CloudSyncService::queueWatchHistoryItem(HistoryEntryFields entry,
                                                          AuthSession owner) {
  return cloud_sync::queueWatchHistoryItem(context_, stateFor(owner.account), std::move(entry),
                                           owner);
}

QCoro::Task<void> CloudSyncService::addWatchHistoryItem(HistoryEntryFields entry,
                                                        AuthSession owner) {
  return cloud_sync::addWatchHistoryItem(context_, stateFor(owner.account), std::move(entry),
                                         owner);
}

QCoro::Task<void> CloudSyncService::uploadPendingWatchHistory(AuthSession owner) {
  return cloud_sync::uploadPendingWatchHistory(context_, stateFor(owner.account), owner);
}

QCoro::Task<bool> CloudSyncService::syncWatchHistory(std::optional<AuthSession> owner) {
  const AuthSession syncOwner = owner.value_or(context_->auth->currentSession());
  return cloud_sync::syncWatchHistory(context_, stateFor(syncOwner.account), syncOwner);
}

QCoro::Task<Json> CloudSyncService::getHistory() {
  const AuthSession owner = context_->auth->currentSession();
  return cloud_sync::getHistory(context_, stateFor(owner.account), owner);
}

QCoro::Task<bool> CloudSyncService::deleteWatchHistoryItem(QString videoId) {
  const AuthSession owner = context_->auth->currentSession();
  return cloud_sync::deleteWatchHistoryItem(context_, stateFor(owner.account), std::move(videoId),
                                            owner);
}

QCoro::Task<bool> CloudSyncService::clearWatchHistory() {
  const AuthSession owner = context_->auth->currentSession();
  return cloud_sync::clearWatchHistory(context_, stateFor(owner.account), owner);
}

QCoro::Task<bool> CloudSyncService::acceptUploadItem(Json item, AuthSession owner) {
  return cloud_sync::acceptUploadItem(context_, std::move(item), std::move(owner));
}

void CloudSyncService::startUpload(AuthSession owner) {
  platform::fireAndForget(cloud_sync::uploadOnRequest(context_, stateFor(owner.account), owner),
                          QStringLiteral("history upload for the player window"));
}

QCoro::Task<Json> CloudSyncService::getFavorites() {
  return cloud_sync::getFavorites(context_, context_->auth->currentSession());
}

QCoro::Task<bool> CloudSyncService::syncFavorites(std::optional<AuthSession> owner) {
  const AuthSession syncOwner = owner.value_or(context_->auth->currentSession());
  return cloud_sync::syncFavorites(context_, stateFor(syncOwner.account), syncOwner);
}

QCoro::Task<bool> CloudSyncService::addFavorite(QString videoId, QString title, QString cover,
                                                QString typeName) {
  const AuthSession owner = context_->auth->currentSession();
  return cloud_sync::addFavorite(context_, stateFor(owner.account), owner, std::move(videoId),
                                 std::move(title), std::move(cover), std::move(typeName));
}

QCoro::Task<bool> CloudSyncService::removeFavorite(QString videoId) {
  const AuthSession owner = context_->auth->currentSession();
  return cloud_sync::removeFavorite(context_, stateFor(owner.account), owner, std::move(videoId));
}

QCoro::Task<bool> CloudSyncService::syncWatchStatistics(std::optional<AuthSession> owner) {
  const AuthSession syncOwner = owner.value_or(context_->auth->currentSession());
  return cloud_sync::syncWatchStatistics(context_, stateFor(syncOwner.account), syncOwner);
}

QCoro::Task<bool> CloudSyncService::fullSync() {
  const AuthSession owner = context_->auth->currentSession();
  return cloud_sync::fullSync(context_, stateFor(owner.account), owner);
}

void CloudSyncService::startPeriodicSync() {
  stopPeriodicSync();
  platform::fireAndForget(syncWatchHistory(), QStringLiteral("cloud history synchronisation"));
  periodicTimer_ = std::make_unique<QTimer>();
  periodicTimer_->setInterval(context_->settings.periodicInterval);
  QObject::connect(periodicTimer_.get(), &QTimer::timeout, [this] {
    platform::fireAndForget(fullSync(), QStringLiteral("periodic cloud synchronisation"));
  });
  periodicTimer_->start();
}

void CloudSyncService::stopPeriodicSync() { periodicTimer_.reset(); }

bool CloudSyncService::periodicSyncRunning() const { return periodicTimer_ != nullptr; }

QCoro::Task<void> CloudSyncService::flushWatchHistory() {
  const AuthSession owner = context_->auth->currentSession();
  const std::shared_ptr<SyncState> state = stateFor(owner.account);
  if (!cloud_sync::flushDue(state->lastHistoryFlush, context_->now(),
                            context_->settings.flushSpacing)) {
    co_return;
  }
  QCoro::Task<bool> sync = cloud_sync::syncWatchHistory(context_, state, owner);
  co_await sync;
}

QCoro::Task<void> CloudSyncService::flushFavorites() {
  const AuthSession owner = context_->auth->currentSession();
  const std::shared_ptr<SyncState> state = stateFor(owner.account);
  if (!cloud_sync::flushDue(state->lastFavoritesFlush, context_->now(),
                            context_->settings.flushSpacing)) {
    co_return;
  }
  QCoro::Task<bool> sync = cloud_sync::syncFavorites(context_, state, owner);
  co_await sync;
}

}  // namespace vorn
