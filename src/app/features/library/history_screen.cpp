#include "app/features/library/history_screen.h"

#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <unordered_map>

#include "app/features/library/history_entry_card.h"
#include "app/features/library/history_screen_rules.h"
#include "app/features/library/library_page_parts.h"
#include "app/services/playback/playback_memory_service.h"
#include "app/services/session/auth_service.h"
#include "app/services/sync/cloud_sync_service.h"
#include "app/theme/app_theme.h"
#include "app/theme/browse_metrics.h"
#include "app/theme/theme_controller.h"
#include "app/features/library/confirm_dialog.h"
#include "app/ui/dialog_parts.h"
#include "app/ui/pull_to_refresh.h"
#include "platform/async/fire_and_forget.h"

namespace vorn {

namespace bm = metrics::browse;

namespace {

ConfirmDialogContent historyDeleteDialog(const QString& title) {
  return {QStringLiteral("historyDeleteDialog"), QStringLiteral("删除观看记录"),
          QStringLiteral("确定删除“") + title + QStringLiteral("”的观看记录吗？"),
          QStringLiteral("取消"), QStringLiteral("删除")};
}

ConfirmDialogContent historyClearDialog() {
  return {QStringLiteral("historyClearDialog"), QStringLiteral("确认清空"),
          QStringLiteral("确定要清空所有观看历史吗？"), QStringLiteral("取消"),
          QStringLiteral("清空")};
}

}  // namespace

HistoryScreen::HistoryScreen(OpenVideo onOpenVideo, LibraryServices services, QWidget* parent)
    : QWidget(parent),
      onOpenVideo_(std::move(onOpenVideo)),
      services_(services),
      shownSession_(services_.auth.currentSession()) {
  setObjectName(QStringLiteral("historyScreen"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(bm::kPageMargin, bm::kPageMargin, bm::kPageMargin, 0);
  layout->setSpacing(bm::kPageSectionGap);
  buildHeader(layout);
  buildContent(layout);
  render();
  connect(&services_.memory, &PlaybackMemoryService::historyVersionChanged, this, [this] {
    platform::fireAndForget(_loadLocalHistory(), QStringLiteral("history local change"));
  });
  connect(&services_.auth, &AuthService::authStateVersionChanged, this,
          [this] { onAccountChanged(); });
  platform::fireAndForget(_loadHistory(), QStringLiteral("history load"));
}

HistoryScreen::~HistoryScreen() {
  // An open question goes with the page: its answer would reach nobody.
  if (dialog_) {
    dialog_->hide();
    dialog_->deleteLater();
  }
}

// ---- loads ----

QCoro::Task<void> HistoryScreen::_loadHistory() {
  const platform::AliveToken alive = lifetime_.token();
  const platform::Generation::Token token = _loadGeneration.next();
  _isLoading = true;
  render();

  QCoro::Task<Json> reading = services_.memory.getHistory();
  std::optional<Json> local;
  try {
    local = co_await platform::whileAlive(alive, std::move(reading));
  } catch (...) {
  }
  if (!alive || !_loadGeneration.isCurrent(token)) co_return;
  if (local) setHistory(std::move(*local));
  _isLoading = false;
  render();

  QCoro::Task<Json> syncing = services_.sync.getHistory();
  try {
    if (!co_await platform::whileAlive(alive, std::move(syncing))) co_return;
  } catch (...) {
    co_return;  // the local list stays; nothing is said
  }
  if (!alive || !_loadGeneration.isCurrent(token)) co_return;

  QCoro::Task<Json> rereading = services_.memory.getHistory();
  std::optional<Json> synced;
  try {
    synced = co_await platform::whileAlive(alive, std::move(rereading));
  } catch (...) {
  }
  if (!alive || !synced || !_loadGeneration.isCurrent(token)) co_return;
  setHistory(std::move(*synced));
  _isLoading = false;
  render();
}

QCoro::Task<void> HistoryScreen::_loadLocalHistory() {
  const platform::AliveToken alive = lifetime_.token();
  const int authVersion = services_.auth.authStateVersion();
  QCoro::Task<Json> reading = services_.memory.getHistory();
  std::optional<Json> list;
  try {
    list = co_await platform::whileAlive(alive, std::move(reading));
  } catch (...) {
  }
  if (!alive || !list || services_.auth.authStateVersion() != authVersion) co_return;
  std::string text = list->dump();
  if (text == _lastLocalHistoryJson) co_return;
  _lastLocalHistoryJson = std::move(text);
  setHistory(std::move(*list));
  render();
}

void HistoryScreen::onAccountChanged() {
  // New tokens of the same sign-in (a refresh) change nothing shown here.
  const AuthSession session = services_.auth.currentSession();
  if (session == shownSession_) return;
  shownSession_ = session;
  // The entries were the previous account's: none of them may be shown,
  // opened or deleted (a deletion would reach the new account's history).
  setHistory(Json::array());
  _lastLocalHistoryJson.clear();
  if (dialog_) dialog_->dismiss();
  platform::fireAndForget(_loadHistory(), QStringLiteral("history account change"));
}

void HistoryScreen::setHistory(Json list) {
  _history = list.is_array() ? std::move(list) : Json::array();
  entriesChanged_ = true;
}

// ---- actions ----

void HistoryScreen::openEntry(const Json& entry) {
  if (onOpenVideo_) onOpenVideo_(history_screen::openedVideo(entry));
}

void HistoryScreen::showDialog(ConfirmDialog* dialog, std::function<void()> onConfirmed) {
  if (dialog_) dialog_->dismiss();
  dialog_ = dialog;
  connect(dialog, &ConfirmDialog::finished, this, [onConfirmed = std::move(onConfirmed)](bool yes) {
    if (yes) onConfirmed();
  });
  dialog->open();
}

void HistoryScreen::_deleteHistoryItem(const Json& entry) {
  const QString videoId = history_screen::videoIdOf(entry);
  if (videoId.isEmpty() || _deletingIds.contains(videoId)) return;
  const QString title = history_screen::readEntry(entry).title;
  const int authVersion = services_.auth.authStateVersion();
  auto* dialog = new ConfirmDialog(window(), services_.theme, historyDeleteDialog(title));
  showDialog(dialog, [this, videoId, authVersion] {
    platform::fireAndForget(runDelete(videoId, authVersion), QStringLiteral("history delete"));
  });
}

QCoro::Task<void> HistoryScreen::runDelete(QString videoId, int authVersion) {
  const platform::AliveToken alive = lifetime_.token();
  // Asked for another account's entry: send nothing.
  if (services_.auth.authStateVersion() != authVersion || _deletingIds.contains(videoId)) {
    co_return;
  }
  _deletingIds.insert(videoId);
  renderDeleting();
  QCoro::Task<bool> deleting = services_.sync.deleteWatchHistoryItem(videoId);
  bool deleted = false;
  try {
    const std::optional<bool> result = co_await platform::whileAlive(alive, std::move(deleting));
    if (!result) co_return;
    deleted = *result;
  } catch (...) {
  }
  if (!alive) co_return;
  _deletingIds.remove(videoId);
  // The account changed meanwhile: the list shown is another account's.
  if (services_.auth.authStateVersion() != authVersion) {
    renderDeleting();
    co_return;
  }
  if (deleted) {
    Json kept = Json::array();
    for (const Json& entry : _history) {
      if (history_screen::videoIdOf(entry) != videoId) kept.push_back(entry);
    }
    setHistory(std::move(kept));
  }
  render();
  renderDeleting();
  emit snackBarRequested(deleted ? QStringLiteral("已删除观看记录")
                                 : QStringLiteral("删除失败，请稍后重试"));
}

void HistoryScreen::_clearHistory() {
  const int authVersion = services_.auth.authStateVersion();
  auto* dialog = new ConfirmDialog(window(), services_.theme, historyClearDialog());
  showDialog(dialog, [this, authVersion] {
    platform::fireAndForget(runClear(authVersion), QStringLiteral("history clear"));
  });
}

QCoro::Task<void> HistoryScreen::runClear(int authVersion) {
  const platform::AliveToken alive = lifetime_.token();
  if (services_.auth.authStateVersion() != authVersion) co_return;
  QCoro::Task<bool> clearing = services_.sync.clearWatchHistory();
  bool cleared = false;
  try {
    const std::optional<bool> result = co_await platform::whileAlive(alive, std::move(clearing));
    if (!result) co_return;
    cleared = *result;
  } catch (...) {
  }
  if (!alive || services_.auth.authStateVersion() != authVersion) co_return;
  if (cleared) setHistory(Json::array());
  render();
  emit snackBarRequested(cleared ? QStringLiteral("已清空观看历史")
                                 : QStringLiteral("清空失败，请稍后重试"));
}

// ---- building ----

void HistoryScreen::buildHeader(QVBoxLayout* layout) {
  header_ = new LibraryHeader({QStringLiteral("history"), AppIcon::history,
                               QStringLiteral("观看历史"), AppIcon::timer,
                               QStringLiteral("自动记录播放进度，方便下次继续观看")},
                              services_.theme, this);
  const QColor onError = QColor::fromRgba(AppTheme::kOnAccent);
  auto* clear = new QPushButton(AppIcons::icon(AppIcon::trash, onError, bm::kHistoryClearIcon),
                                QStringLiteral("清空"), header_);
  clear->setObjectName(QStringLiteral("historyClearButton"));
  clear->setStyleSheet(dangerButtonStyleSheet());
  connect(clear, &QAbstractButton::clicked, this, [this] { _clearHistory(); });
  header_->addAction(clear);
  clear_ = clear;
  connect(header_->refreshButton(), &QAbstractButton::clicked, this,
          [this] { platform::fireAndForget(_loadHistory(), QStringLiteral("history refresh")); });
  layout->addWidget(header_);
}

void HistoryScreen::buildContent(QVBoxLayout* layout) {
  const ThemeController& theme = services_.theme;
  content_ = new QStackedWidget(this);
  loading_ = libraryLoadingState(QStringLiteral("historyLoading"), theme, content_);
  content_->addWidget(loading_);
  empty_ = libraryEmptyState(QStringLiteral("historyEmpty"), AppIcon::film,
                             QStringLiteral("暂无观看记录"),
                             QStringLiteral("观看影片后会自动记录在这里"), theme, content_);
  content_->addWidget(empty_);
  list_ = new PullToRefreshArea(theme, [this] { return _loadHistory(); }, content_);
  list_->setObjectName(QStringLiteral("historyList"));
  list_->setWidgetResizable(true);
  list_->setFrameShape(QFrame::NoFrame);
  entries_ = new QWidget;
  entries_->setObjectName(QStringLiteral("historyEntries"));
  entryColumn_ = new QVBoxLayout(entries_);
  entryColumn_->setContentsMargins(0, 0, 0, bm::kPageMargin);
  entryColumn_->setSpacing(bm::kHistoryEntryGap);
  entryColumn_->addStretch(1);
  list_->setWidget(entries_);
  // The page's own background shows between the cards.
  list_->viewport()->setAutoFillBackground(false);
  entries_->setAutoFillBackground(false);
  content_->addWidget(list_);
  layout->addWidget(content_, 1);
}

void HistoryScreen::render() {
  header_->setCountText(QString::number(_history.size()) + QStringLiteral(" 条记录"));
  clear_->setVisible(!_history.empty());
  header_->refreshButton()->setEnabled(!_isLoading);
  if (_isLoading) {
    content_->setCurrentWidget(loading_);
    return;
  }
  if (_history.empty()) {
    content_->setCurrentWidget(empty_);
    if (entriesChanged_) syncEntryCards();
    return;
  }
  if (entriesChanged_) syncEntryCards();
  content_->setCurrentWidget(list_);
}

// Cards of entries that did not change stay the same widgets (their
// watched-time labels brought up to now): a position saved while a video
// plays rebuilds that entry's card only, a new entry adds one card and a
// removed entry takes its card away.
void HistoryScreen::syncEntryCards() {
  entriesChanged_ = false;
  std::unordered_multimap<std::string, HistoryEntryCard*> shown;
  for (HistoryEntryCard* card : cards_) shown.emplace(card->entry().dump(), card);
  std::vector<HistoryEntryCard*> cards;
  cards.reserve(_history.size());
  const QDateTime now = services_.currentTime();
  for (const Json& entry : _history) {
    const auto same = shown.find(entry.dump());
    if (same != shown.end()) {
      // Kept, but its watched-time label counts days up to now.
      same->second->setNow(now);
      cards.push_back(same->second);
      shown.erase(same);
    } else {
      cards.push_back(buildEntryCard(entry, now));
    }
  }
  // Later, not now: the card whose button started this may still be in its
  // click.
  for (const auto& [text, card] : shown) {
    entryColumn_->removeWidget(card);
    card->hide();
    card->deleteLater();
  }
  cards_ = std::move(cards);
  placeEntryCards();
  renderDeleting();
}

HistoryEntryCard* HistoryScreen::buildEntryCard(const Json& entry, const QDateTime& now) {
  auto* card = new HistoryEntryCard(entry, now, services_.theme, services_.images, entries_);
  connect(card, &HistoryEntryCard::openRequested, this, [this, card] { openEntry(card->entry()); });
  connect(card, &HistoryEntryCard::deleteRequested, this,
          [this, card] { _deleteHistoryItem(card->entry()); });
  return card;
}

// Puts the cards in list order ahead of the column's closing stretch, moving
// only those not already in place.
void HistoryScreen::placeEntryCards() {
  for (std::size_t position = 0; position < cards_.size(); ++position) {
    HistoryEntryCard* card = cards_[position];
    const int row = static_cast<int>(position);
    QLayoutItem* item = entryColumn_->itemAt(row);
    if (item != nullptr && item->widget() == card) continue;
    entryColumn_->removeWidget(card);
    entryColumn_->insertWidget(row, card);
    card->show();
  }
}

void HistoryScreen::renderDeleting() {
  for (HistoryEntryCard* card : cards_) {
    card->setDeleting(!card->videoId().isEmpty() && _deletingIds.contains(card->videoId()));
  }
}

}  // namespace vorn
