// Navigation: the page cache, selection, the search over the pages and the
// opening of a video in the player window.
#include <QGraphicsOpacityEffect>
#include <QPropertyAnimation>
#include <QStackedWidget>

#include "app/app_context.h"
#include "app/controllers/navigation_controller.h"
#include "app/controllers/notification_controller.h"
#include "app/features/shell/main_screen.h"
#include "app/ui/activatable_page.h"
#include "app/ui/listenable_bool.h"
#include "app/services/preferences/shared_preferences.h"
#include "app/services/windows/player_window_service.h"
#include "app/features/shell/custom_title_bar.h"
#include "app/features/search/search_results_view.h"
#include "app/theme/theme_metrics.h"
#include "app/ui/snack_bar.h"
#include "app/features/shell/main_sidebar.h"
#include "app/features/shell/opening_overlay.h"
#include "platform/async/alive_token.h"
#include "platform/core/json.h"

namespace vorn {

namespace {

// The first of "vod_name", "title", "name" that is present and not null, as
// text and trimmed; "影片" when none is.
QString openingTitleOf(const Json& video) {
  if (video.is_object()) {
    for (const char* key : {"vod_name", "title", "name"}) {
      const auto it = video.find(key);
      if (it == video.end() || it->is_null()) continue;
      const QString text = it->is_string() ? QString::fromStdString(it->get<std::string>())
                                           : QString::fromStdString(it->dump());
      return text.trimmed();
    }
  }
  return QStringLiteral("影片");
}

}  // namespace

QWidget* MainScreen::page(int index) const {
  const auto it = pageCache_.find(index);
  return it == pageCache_.end() ? nullptr : it->second.data();
}

QString MainScreen::pageKey(int index) const {
  const auto it = pageKeys_.find(index);
  return it == pageKeys_.end() ? QString() : it->second;
}

void MainScreen::selectNavItem(int index) {
  if (index < 0 || index >= kPageCount) return;
  select(index, index == kHistoryIndex);
  context_.navigation().syncIndex(index);
}

void MainScreen::selectSettings() { selectNavItem(MainSidebar::kSettingsIndex); }

void MainScreen::navigateToHistory() {
  resumeTimer_->stop();
  resumeEntry_.reset();
  resumeSecondsLeft_ = kResumeSeconds;
  hideResumePrompt();
  select(kHistoryIndex, true);
  context_.navigation().syncIndex(kHistoryIndex);
}

void MainScreen::selectFavorites() {
  select(kFavoritesIndex, false);
  context_.navigation().syncIndex(kFavoritesIndex);
}

void MainScreen::onNavigationIndexChanged(int index) {
  // A switch made elsewhere, such as the home page's ranking strip.
  if (index == selectedIndex_ || index < 0 || index >= kPageCount) return;
  if (index == kFavoritesIndex) {
    ++favoritesVisits_;
    dropCachedPage(kFavoritesIndex);
  }
  select(index, index == kHistoryIndex);
}

void MainScreen::select(int index, bool countHistoryVisit) {
  if (countHistoryVisit) {
    ++historyVisits_;
    dropCachedPage(kHistoryIndex);
  }
  selectedIndex_ = index;
  clearSelectionState();
  refreshPages();
}

void MainScreen::clearSelectionState() {
  selectedCustomPage_.reset();
  searchQuery_.reset();
}

void MainScreen::dropCachedPage(int index) {
  const auto it = pageCache_.find(index);
  if (it == pageCache_.end()) return;
  if (QWidget* old = it->second) {
    pages_->removeWidget(old);
    old->deleteLater();
  }
  pageCache_.erase(it);
  pageKeys_.erase(index);
}

// The pages as the current selection shows them: the live page always, the
// selected page built on its first selection, the search results over them.
void MainScreen::refreshPages() {
  sidebar_->setSelectedIndex(selectedIndex_, selectedCustomPage_.has_value());
  buildCachedPage(kLiveIndex);
  QWidget* shown = selectedCustomPage_ ? customPageSlot() : buildCachedPage(selectedIndex_);
  if (!selectedCustomPage_) customPageSlot();  // a screen shown before goes
  updateCustomNavSelection();
  pages_->setCurrentWidget(shown ? shown : emptyPage_);
  updateSearchResults();
  updatePageActivity();
  updateUnreadBadge();
  syncTitleBar();
}

void MainScreen::syncTitleBar() {
  titleBar_->setQuery(searchQuery_);
  titleBar_->setSearchHistory(searchHistory_);
  titleBar_->setHotKeywords(hotKeywords_);
  if (auto* results = qobject_cast<SearchResultsView*>(searchResults_.data())) {
    results->setSearchHistory(searchHistory_);
    results->setHotKeywords(hotKeywords_);
  }
}

QWidget* MainScreen::buildCachedPage(int index) {
  if (QWidget* cached = page(index)) return cached;
  if (index != kLiveIndex && (selectedCustomPage_ || index != selectedIndex_)) return nullptr;
  QWidget* created = createPage(index);
  pageCache_[index] = created;
  pages_->addWidget(created);
  return created;
}

PageInputs MainScreen::pageInputs(int index) const {
  PageInputs inputs;
  inputs.index = index;
  switch (index) {
    case 0: inputs.key = QStringLiteral("home"); break;
    case 1: inputs.key = QStringLiteral("discover"); break;
    case 2: inputs.key = QStringLiteral("ranking"); break;
    case 3: inputs.key = QStringLiteral("schedule"); break;
    case 4: inputs.key = QStringLiteral("live"); break;
    case 5: inputs.key = QStringLiteral("favorites_%1").arg(favoritesVisits_); break;
    case 6: inputs.key = QStringLiteral("history_%1").arg(historyVisits_); break;
    case 7: inputs.key = QStringLiteral("profile"); break;
    case 8: inputs.key = QStringLiteral("settings"); break;
    default: inputs.key = QStringLiteral("notifications"); break;
  }
  inputs.appName = inputs_.appName;
  inputs.context = &context_;
  inputs.theme = &theme_;
  auto* self = const_cast<MainScreen*>(this);
  inputs.openVideo = [self](Json video) {
    self->context_.forget(self->navigateToDetail(std::move(video)), QStringLiteral("open video"));
  };
  inputs.showMessage = [alive = lifetime_.token(), self](const QString& text) {
    if (alive.alive()) self->showSnackBar(text);
  };
  inputs.hideMessage = [alive = lifetime_.token(), self] {
    if (alive.alive()) self->snackBar()->hide();
  };
  inputs.startupReady = startupReady_;
  inputs.onInitialLoadComplete = [alive = lifetime_.token(), self] {
    if (alive.alive()) self->completeHomeInitialLoad();
  };
  inputs.initialFavorites = preloadedFavorites_.get();
  inputs.openLogin = [self] { return self->openLoginPage(); };
  inputs.openHistory = [self] { self->navigateToHistory(); };
  inputs.openFavorites = [self] { self->selectFavorites(); };
  inputs.openAppearance = [self] { return self->showSettings(self); };
  inputs.clearCache = [self] { return self->clearCache(self); };
  return inputs;
}

QWidget* MainScreen::createPage(int index) {
  const PageInputs inputs = pageInputs(index);
  pageKeys_[index] = inputs.key;
  QWidget* created = settings_.createPage ? settings_.createPage(inputs, pages_) : nullptr;
  return created ? created : createDefaultPage(inputs, pages_);
}

// Only the active page is drawn and animates; the live page's flag follows
// the selection whatever the search.
void MainScreen::updatePageActivity() {
  const bool searching = searchQuery_ && !searchQuery_->isEmpty();
  for (const auto& [index, widget] : pageCache_) {
    auto* page = dynamic_cast<ActivatablePage*>(widget.data());
    if (!page) continue;
    const bool selected = !selectedCustomPage_ && index == selectedIndex_;
    page->setPageActive(index == kLiveIndex ? selected : selected && !searching);
  }
}

void MainScreen::updateSearchResults() {
  const bool searching = searchQuery_ && !searchQuery_->isEmpty();
  const QString key = searching ? QStringLiteral("search_") + *searchQuery_ : QString();
  if (searchResults_ && (!searching || searchResults_->property("searchKey").toString() != key)) {
    content_->removeWidget(searchResults_);
    searchResults_->deleteLater();
    searchResults_ = nullptr;
  }
  if (searching && !searchResults_) {
    searchResults_ = createSearchResults(*searchQuery_, content_);
    searchResults_->setProperty("searchKey", key);
    content_->addWidget(searchResults_);
    fadeInSearchResults();
  }
  content_->setCurrentWidget(searchResults_ ? searchResults_.data() : pages_);
}

// The effect goes once the results are fully shown: it would otherwise draw
// every later repaint of the results through an off-screen copy.
void MainScreen::fadeInSearchResults() {
  auto* effect = new QGraphicsOpacityEffect(searchResults_);
  effect->setOpacity(0);
  searchResults_->setGraphicsEffect(effect);
  auto* fade = new QPropertyAnimation(effect, "opacity", effect);
  fade->setObjectName(QStringLiteral("searchResultsSwitch"));
  fade->setDuration(metrics::kSearchResultsSwitchMs);
  fade->setStartValue(0.0);
  fade->setEndValue(1.0);
  connect(fade, &QPropertyAnimation::finished, searchResults_.data(),
          [results = searchResults_] {
            if (results) results->setGraphicsEffect(nullptr);
          });
  fade->start();
}

QString MainScreen::unreadBadgeText(bool signedIn, qint64 total) {
  if (!signedIn || total < 1) return QString();
  return total > 99 ? QStringLiteral("99+") : QString::number(total);
}

void MainScreen::updateUnreadBadge() {
  sidebar_->setBadgeText(kMessagesIndex,
                         unreadBadgeText(signedIn_, context_.notificationController().totalUnread()));
}

void MainScreen::onSearch(const QString& text) {
  const QString query = text.trimmed();
  if (query.isEmpty()) return;
  searchQuery_ = query;
  refreshPages();
  context_.forget(saveSearchHistory(query), QStringLiteral("search history"));
}

QCoro::Task<void> MainScreen::saveSearchHistory(QString text) {
  const QString query = text.trimmed();
  if (query.isEmpty()) co_return;
  const platform::AliveToken alive = lifetime_.token();
  DesktopPreferences& store = context_.preferences();
  auto view = co_await SharedPreferences::getInstance(store);
  if (!alive.alive()) co_return;
  searchHistory_.removeOne(query);
  searchHistory_.prepend(query);
  while (searchHistory_.size() > kSearchHistoryLimit) searchHistory_.removeLast();
  syncTitleBar();
  const QStringList stored = searchHistory_;
  try {
    auto writing = view.setStringList(kSearchHistoryKey, stored);
    co_await std::move(writing);
  } catch (...) {
    // Not reported and not retried: the list on screen keeps the change.
  }
}

QCoro::Task<void> MainScreen::clearSearchHistory() {
  const platform::AliveToken alive = lifetime_.token();
  DesktopPreferences& store = context_.preferences();
  try {
    auto view = co_await SharedPreferences::getInstance(store);
    auto removing = view.remove(kSearchHistoryKey);
    co_await std::move(removing);
  } catch (...) {
  }
  if (!alive.alive()) co_return;
  searchHistory_.clear();
  syncTitleBar();
}

QCoro::Task<void> MainScreen::navigateToDetail(Json video) {
  if (openingPlayer_) co_return;  // one open at a time
  const platform::AliveToken alive = lifetime_.token();
  const QString title = openingTitleOf(video);
  searchQuery_.reset();
  openingPlayer_ = true;
  openingOverlay_->setTitle(title);
  openingOverlay_->show();
  openingOverlay_->raise();
  refreshPages();
  PlayerWindowService& players = context_.playerWindows();
  bool failed = false;
  try {
    auto opening = players.open(std::move(video));
    co_await std::move(opening);
  } catch (...) {
    failed = true;
  }
  if (!alive.alive()) co_return;
  if (failed) showSnackBar(QStringLiteral("播放窗口打开失败，请稍后重试"));
  openingPlayer_ = false;
  openingOverlay_->hide();
}

}  // namespace vorn
