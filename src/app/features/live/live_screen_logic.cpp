#include "app/features/live/live_screen_logic.h"

#include <QDebug>
#include <QStringList>

#include "app/features/live/live_channels.h"
#include "app/services/player/player_clock.h"
#include "app/services/preferences/shared_preferences.h"
#include "app/utils/safe_error.h"
#include "platform/async/fire_and_forget.h"
#include "platform/async/worker.h"
#include "platform/core/errors.h"
#include "platform/core/json_parse.h"

namespace vorn {

namespace {

void writeLiveConsole(const QString& line) { qDebug().noquote() << line; }

// A stored list read on its own: a value of another kind under the key counts
// as an empty list (and is replaced at the next save); entries that are not
// JSON objects are dropped.
Json readStoredChannelList(const SharedPreferences& preferences, const char* key) {
  std::optional<QStringList> stored;
  try {
    stored = preferences.getStringList(key);
  } catch (...) {
    return Json::array();
  }
  Json channels = Json::array();
  if (!stored) return channels;
  for (const QString& text : *stored) {
    if (auto channel = live_channels::decodeChannel(text)) channels.push_back(std::move(*channel));
  }
  return channels;
}

// Stored catalogues shorter than this are read on the event loop, longer ones
// (a catalogue of a few thousand channels runs to hundreds of KiB) on a worker.
constexpr qsizetype kLiveCatalogReadHereBelow = 32 * 1024;

// The stored copy of a catalogue, when it is one: an object with a list of groups.
std::optional<Json> readStoredLiveCatalog(const QByteArray& bytes) {
  std::optional<Json> decoded = tryParseJson(byteView(bytes));
  if (!decoded || !decoded->is_object()) return std::nullopt;
  const auto groupList = decoded->find("groups");
  if (groupList == decoded->end() || !groupList->is_array()) return std::nullopt;
  return decoded;
}

QString encodeLiveCatalog(const Json& catalog) {
  return QString::fromStdString(catalog.dump(-1, ' ', false, Json::error_handler_t::replace));
}

QStringList encodeChannelList(const Json& channels) {
  QStringList texts;
  for (const Json& channel : channels) texts.append(live_channels::encodeChannel(channel));
  return texts;
}

void removeChannelsWithKey(Json& list, const QString& key) {
  Json kept = Json::array();
  for (Json& entry : list) {
    if (!entry.is_object() || live_channels::channelKey(entry) != key) kept.push_back(std::move(entry));
  }
  list = std::move(kept);
}

}  // namespace

LiveScreenLogic::LiveScreenLogic(LiveScreenServices services, QObject* parent)
    : QObject(parent), services_(std::move(services)) {}

LiveScreenLogic::~LiveScreenLogic() {
  // Tokens first: whatever resumes below (a load woken from its retry wait, a
  // selection waiting for the lists) finds the page gone and touches nothing.
  lifetime_.end();
  loadGeneration_.next();
  endRetryWait();
  platform::Completion<void> lists = listsReady_;
  lists.complete();
}

void LiveScreenLogic::start() {
  const platform::AliveToken alive = lifetime_.token();
  platform::fireAndForget(loadSavedChannels(), QStringLiteral("live saved channels"));
  if (!alive) return;
  platform::fireAndForget(loadCachedCatalog(), QStringLiteral("live stored catalogue"));
  if (!alive) return;
  platform::fireAndForget(loadLiveCatalog(), QStringLiteral("live catalogue"));
}

const Json& LiveScreenLogic::groups() const {
  if (!catalog_ || !catalog_->is_object()) return emptyList_;
  const auto found = catalog_->find("groups");
  return found != catalog_->end() && found->is_array() ? *found : emptyList_;
}

const Json& LiveScreenLogic::channels() const {
  if (showFavorites_) return favorites_;
  if (showRecent_) return recent_;
  const Json& all = groups();
  if (selectedGroupIndex_ < 0 || selectedGroupIndex_ >= static_cast<int>(all.size())) {
    return emptyList_;
  }
  const Json& group = all[static_cast<std::size_t>(selectedGroupIndex_)];
  if (!group.is_object()) return emptyList_;
  const auto found = group.find("channels");
  return found != group.end() && found->is_array() ? *found : emptyList_;
}

void LiveScreenLogic::setCatalog(Json catalog) {
  catalog_ = std::move(catalog);
  ++catalogVersion_;
}

// ---- saved lists and stored catalogue ----

QCoro::Task<void> LiveScreenLogic::loadSavedChannels() {
  const platform::AliveToken alive = lifetime_.token();
  std::optional<SharedPreferences> preferences;
  try {
    QCoro::Task<SharedPreferences> opening = services_.openPreferences();
    preferences.emplace(co_await std::move(opening));
  } catch (...) {
  }
  if (!alive) co_return;
  if (preferences) {
    favorites_ = readStoredChannelList(*preferences, kFavoritesKey);
    recent_ = readStoredChannelList(*preferences, kRecentKey);
    ++listsVersion_;
    listsWritable_ = true;
  }
  emit changed();
  if (!alive) co_return;
  platform::Completion<void> lists = listsReady_;
  lists.complete();
}

QCoro::Task<void> LiveScreenLogic::loadCachedCatalog() {
  const platform::AliveToken alive = lifetime_.token();
  try {
    QCoro::Task<SharedPreferences> opening = services_.openPreferences();
    const SharedPreferences preferences = co_await std::move(opening);
    if (!alive) co_return;
    const std::optional<QString> stored = preferences.getString(kCatalogCacheKey);
    if (!stored || stored->isEmpty() || networkEverSettled_) co_return;
    const QByteArray bytes = stored->toUtf8();
    const auto read = [bytes] { return readStoredLiveCatalog(bytes); };
    QCoro::Task<std::optional<Json>> reading =
        platform::runHereOrOnWorker(bytes.size() >= kLiveCatalogReadHereBelow, read);
    std::optional<Json> decoded = co_await std::move(reading);
    if (!alive || !decoded || networkEverSettled_) co_return;
    setCatalog(std::move(*decoded));
    isLoading_ = false;
    errorMessage_.reset();
    emit changed();
    if (!alive) co_return;
    if (!channels().empty() && !selected_) {
      QCoro::Task<void> selecting = selectChannel(channels()[0]);
      co_await std::move(selecting);
    }
  } catch (...) {
    // A stored copy that cannot be used is ignored without a trace.
  }
}

// ---- network load ----

QCoro::Task<void> LiveScreenLogic::loadLiveCatalog() {
  const platform::AliveToken alive = lifetime_.token();
  if (!alive) co_return;
  const platform::Generation::Token load = loadGeneration_.next();
  endRetryWait();
  catalogSettled_ = false;
  isLoading_ = !catalog_.has_value();
  errorMessage_.reset();
  emit changed();
  if (!alive) co_return;

  std::exception_ptr lastError;
  for (int attempt = 1; attempt <= 2; ++attempt) {
    if (attempt == 2) {
      const platform::Completion<void> pause = waitForCatalogRetry();
      co_await pause;
      if (!alive || !loadGeneration_.isCurrent(load)) co_return;
    }
    try {
      QCoro::Task<AttemptEnd> running = runCatalogAttempt(alive, load);
      co_await std::move(running);
      co_return;
    } catch (...) {
      lastError = std::current_exception();
    }
    if (!alive || !loadGeneration_.isCurrent(load)) co_return;
    writeLiveConsole(QStringLiteral("[LiveCatalog] 第 %1 次加载失败").arg(attempt));
  }
  if (!alive || !loadGeneration_.isCurrent(load)) co_return;
  finishFailedLoad(lastError);
}

QCoro::Task<LiveScreenLogic::AttemptEnd> LiveScreenLogic::runCatalogAttempt(
    platform::AliveToken alive, platform::Generation::Token load) {
  if (!alive || !loadGeneration_.isCurrent(load)) co_return AttemptEnd::stopped;
  QCoro::Task<Json> fetching = services_.fetchCatalog();
  Json fetched = co_await std::move(fetching);
  if (!alive || !loadGeneration_.isCurrent(load)) co_return AttemptEnd::stopped;
  catalogSettled_ = true;
  networkEverSettled_ = true;
  setCatalog(fetched);
  selectedGroupIndex_ = 0;
  isLoading_ = false;
  errorMessage_.reset();
  emit changed();
  if (!alive) co_return AttemptEnd::stopped;
  QCoro::Task<void> storing = cacheCatalog(std::move(fetched), load);
  co_await std::move(storing);
  if (!alive || !loadGeneration_.isCurrent(load)) co_return AttemptEnd::stopped;
  if (!channels().empty() && !selected_) {
    QCoro::Task<void> selecting = selectChannel(channels()[0]);
    co_await std::move(selecting);
  }
  co_return AttemptEnd::done;
}

void LiveScreenLogic::finishFailedLoad(const std::exception_ptr& error) {
  catalogSettled_ = true;
  networkEverSettled_ = true;
  if (catalog_) {
    writeLiveConsole(QStringLiteral("[LiveCatalog] 刷新失败，继续使用缓存目录"));
    isLoading_ = false;
    emit changed();
    return;
  }
  errorMessage_ = safeErrorMessage(error, SafeErrorKind::network);
  isLoading_ = false;
  emit changed();
  writeLiveConsole(QStringLiteral("[LiveCatalog] 加载直播目录失败，错误码 ") +
                   safeErrorCode(error, SafeErrorKind::network));
}

QCoro::Task<void> LiveScreenLogic::cacheCatalog(Json catalog, platform::Generation::Token load) {
  const platform::AliveToken alive = lifetime_.token();
  auto encode = [catalog = std::move(catalog)] { return encodeLiveCatalog(catalog); };
  QCoro::Task<QString> encoding = platform::runOnWorker(std::move(encode));
  const QString text = co_await std::move(encoding);
  if (!alive || !loadGeneration_.isCurrent(load)) co_return;  // a newer catalogue is stored
  QCoro::Task<SharedPreferences> opening = services_.openPreferences();
  SharedPreferences preferences = co_await std::move(opening);
  if (!alive) co_return;
  QCoro::Task<bool> writing = preferences.setString(kCatalogCacheKey, text);
  co_await std::move(writing);
}

platform::Completion<void> LiveScreenLogic::waitForCatalogRetry() {
  endRetryWait();
  platform::Completion<void> pause;
  retryWait_ = pause;
  retryTimer_ = services_.clock->startTimer(kRetryPause, [this, pause]() mutable {
    platform::Completion<void> due = pause;
    retryTimer_.reset();
    retryWait_.reset();
    due.complete();
  });
  return pause;
}

void LiveScreenLogic::endRetryWait() {
  retryTimer_.reset();
  if (!retryWait_) return;
  platform::Completion<void> pending = *retryWait_;
  retryWait_.reset();
  pending.complete();
}

// ---- channels ----

QCoro::Task<void> LiveScreenLogic::selectChannel(Json value) {
  if (!value.is_object()) co_return;
  const platform::AliveToken alive = lifetime_.token();
  if (!alive) co_return;
  Json copy = value;
  selected_ = copy;
  errorMessage_.reset();
  emit changed();
  if (!alive) co_return;
  QCoro::Task<void> remembering = rememberChannel(std::move(copy));
  co_await std::move(remembering);
}

QCoro::Task<void> LiveScreenLogic::rememberChannel(Json channel) {
  const platform::AliveToken alive = lifetime_.token();
  const platform::Completion<void> lists = listsReady_;
  co_await lists;
  if (!alive) co_return;
  removeChannelsWithKey(recent_, live_channels::channelKey(channel));
  recent_.insert(recent_.begin(), std::move(channel));
  if (recent_.size() > static_cast<std::size_t>(kRecentLimit)) {
    recent_.erase(recent_.begin() + kRecentLimit, recent_.end());
  }
  ++listsVersion_;
  emit changed();
  if (!alive) co_return;
  QCoro::Task<void> saving = saveChannels();
  co_await std::move(saving);
}

QCoro::Task<void> LiveScreenLogic::saveChannels() {
  const platform::AliveToken alive = lifetime_.token();
  const platform::Completion<void> lists = listsReady_;
  co_await lists;
  if (!alive || !listsWritable_) co_return;
  QCoro::Task<SharedPreferences> opening = services_.openPreferences();
  SharedPreferences preferences = co_await std::move(opening);
  if (!alive) co_return;
  // Each write encodes the lists as they are when it runs.
  QCoro::Task<bool> favorites = preferences.setStringList(kFavoritesKey, encodeChannelList(favorites_));
  co_await std::move(favorites);
  if (!alive) co_return;
  QCoro::Task<bool> recent = preferences.setStringList(kRecentKey, encodeChannelList(recent_));
  co_await std::move(recent);
}

QCoro::Task<void> LiveScreenLogic::toggleFavorite() {
  if (!selected_) co_return;
  const platform::AliveToken alive = lifetime_.token();
  const platform::Completion<void> lists = listsReady_;
  co_await lists;
  if (!alive || !selected_) co_return;
  const QString key = live_channels::channelKey(*selected_);
  if (isFavorite(*selected_)) {
    removeChannelsWithKey(favorites_, key);
  } else {
    favorites_.insert(favorites_.begin(), *selected_);
  }
  ++listsVersion_;
  emit changed();
  if (!alive) co_return;
  QCoro::Task<void> saving = saveChannels();
  co_await std::move(saving);
}

bool LiveScreenLogic::isFavorite(const Json& channel) const {
  const QString key = live_channels::channelKey(channel);
  for (const Json& favorite : favorites_) {
    if (favorite.is_object() && live_channels::channelKey(favorite) == key) return true;
  }
  return false;
}

QCoro::Task<void> LiveScreenLogic::switchChannel(int step) {
  const Json& listed = channels();
  if (listed.empty()) co_return;
  const int count = static_cast<int>(listed.size());
  int target = 0;
  if (selected_) {
    const QString key = live_channels::channelKey(*selected_);
    for (int index = 0; index < count; ++index) {
      const Json& entry = listed[static_cast<std::size_t>(index)];
      if (entry.is_object() && live_channels::channelKey(entry) == key) {
        target = ((index + step) % count + count) % count;
        break;
      }
    }
  }
  QCoro::Task<void> selecting = selectChannel(listed[static_cast<std::size_t>(target)]);
  co_await std::move(selecting);
}

void LiveScreenLogic::selectGroup(int index) {
  showFavorites_ = false;
  showRecent_ = false;
  selectedGroupIndex_ = index;
  emit changed();
  selectFirstListed();
}

void LiveScreenLogic::showChannelCollection(bool favorites) {
  showFavorites_ = favorites;
  showRecent_ = !favorites;
  emit changed();
  selectFirstListed();
}

void LiveScreenLogic::selectFirstListed() {
  if (channels().empty()) return;
  platform::fireAndForget(selectChannel(channels()[0]), QStringLiteral("live channel selection"));
}

}  // namespace vorn
