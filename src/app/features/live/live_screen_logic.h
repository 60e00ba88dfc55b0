#pragma once

#include <qcoro/qcorotask.h>

#include <QObject>
#include <QString>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include "platform/async/completion.h"
#include "platform/async/generation.h"
#include "platform/async/lifetime_guard.h"
#include "platform/core/json.h"

namespace vorn {

class PlayerClock;
class PlayerTimer;
class SharedPreferences;

// What the live page takes from its window.
struct LiveScreenServices {
  // The service's live catalogue (ApiService::fetchTvLive).
  std::function<QCoro::Task<vorn::Json>()> fetchCatalog;
  // The preference facade (SharedPreferences::getInstance).
  std::function<QCoro::Task<SharedPreferences>()> openPreferences;
  // Runs the pause between two catalogue attempts.
  std::shared_ptr<PlayerClock> clock;
};

// The live page's state and operations, without widgets: the catalogue with
// its retry and stored copy, the favourite and recent channel lists, the
// selected channel and what the channel panel lists. The page widget shows
// it and rebuilds on changed().
class LiveScreenLogic : public QObject {
  Q_OBJECT

 public:
  static constexpr int kRecentLimit = 20;
  static constexpr std::chrono::milliseconds kRetryPause{800};
  static constexpr const char* kFavoritesKey = "desktop_live_favorites";
  static constexpr const char* kRecentKey = "desktop_live_recent";
  static constexpr const char* kCatalogCacheKey = "desktop_live_catalog_cache";

  explicit LiveScreenLogic(LiveScreenServices services, QObject* parent = nullptr);
  ~LiveScreenLogic() override;

  // Starts the saved lists, the stored catalogue and the network load
  // together, none waiting for another.
  void start();

  const std::optional<vorn::Json>& catalog() const { return catalog_; }
  const std::optional<vorn::Json>& selectedChannel() const { return selected_; }
  bool isLoading() const { return isLoading_; }
  const std::optional<QString>& errorMessage() const { return errorMessage_; }
  int selectedGroupIndex() const { return selectedGroupIndex_; }
  bool showFavorites() const { return showFavorites_; }
  bool showRecent() const { return showRecent_; }
  const vorn::Json& favoriteChannels() const { return favorites_; }
  const vorn::Json& recentChannels() const { return recent_; }
  bool catalogSettled() const { return catalogSettled_; }
  bool listsLoaded() const { return listsReady_.isDone(); }

  // The catalogue's groups, and the entries the channel panel lists (views
  // into the state: valid until the next change).
  const vorn::Json& groups() const;
  const vorn::Json& channels() const;
  // Raised whenever the catalogue, or the favourite or recent list, is replaced
  // or changed: a shown list is still current while its number is.
  int catalogVersion() const { return catalogVersion_; }
  int listsVersion() const { return listsVersion_; }

  QCoro::Task<void> loadLiveCatalog();
  QCoro::Task<void> selectChannel(vorn::Json value);
  QCoro::Task<void> toggleFavorite();
  bool isFavorite(const vorn::Json& channel) const;
  // Step -1 or +1 through the listed channels, wrapping at the ends.
  QCoro::Task<void> switchChannel(int step);
  void selectGroup(int index);
  void showChannelCollection(bool favorites);

 signals:
  // The page's state changed: rebuild.
  void changed();

 private:
  enum class AttemptEnd { done, stopped };

  QCoro::Task<void> loadSavedChannels();
  QCoro::Task<void> loadCachedCatalog();
  QCoro::Task<AttemptEnd> runCatalogAttempt(platform::AliveToken alive,
                                            platform::Generation::Token load);
  void finishFailedLoad(const std::exception_ptr& error);
  QCoro::Task<void> cacheCatalog(vorn::Json catalog, platform::Generation::Token load);
  platform::Completion<void> waitForCatalogRetry();
  void endRetryWait();
  QCoro::Task<void> rememberChannel(vorn::Json channel);
  QCoro::Task<void> saveChannels();
  // Selects the first listed channel, nobody waiting for it.
  void selectFirstListed();
  void setCatalog(vorn::Json catalog);

  LiveScreenServices services_;
  std::optional<vorn::Json> catalog_;
  std::optional<vorn::Json> selected_;
  bool isLoading_ = true;
  std::optional<QString> errorMessage_;
  int selectedGroupIndex_ = 0;
  bool showFavorites_ = false;
  bool showRecent_ = false;
  vorn::Json favorites_ = vorn::Json::array();
  vorn::Json recent_ = vorn::Json::array();
  int catalogVersion_ = 0;
  int listsVersion_ = 0;
  const vorn::Json emptyList_ = vorn::Json::array();
  bool catalogSettled_ = false;
  // Some network load has ended (loaded or given up). Unlike catalogSettled_,
  // a refresh does not clear it: the stored copy never replaces a result.
  bool networkEverSettled_ = false;
  platform::Generation loadGeneration_;
  std::unique_ptr<PlayerTimer> retryTimer_;
  std::optional<platform::Completion<void>> retryWait_;
  // Set once the saved lists are read; selections, toggles and saves wait
  // for it. The lists are written only when the store could be read.
  platform::Completion<void> listsReady_;
  bool listsWritable_ = false;
  platform::LifetimeGuard lifetime_;
};

}  // namespace vorn
