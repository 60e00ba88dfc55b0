#pragma once

#include <qcoro/qcorotask.h>

#include <QDateTime>
#include <QPointer>
#include <QSet>
#include <QWidget>
#include <functional>
#include <string>
#include <vector>

#include "app/features/library/library_services.h"
#include "app/services/session/auth_session.h"
#include "platform/async/generation.h"
#include "platform/async/lifetime_guard.h"
#include "platform/core/json.h"

class QAbstractButton;
class QStackedWidget;
class QVBoxLayout;

namespace vorn {

class ConfirmDialog;
class HistoryEntryCard;
class LibraryHeader;
class PullToRefreshArea;

// The watch history page: the current account's local history, newest first,
// shown at once and again after the cloud synchronisation; a tap reopens the
// video, an entry can be deleted and the whole history cleared (both through
// the cloud service, which changes the local history only when the service
// agreed). Changes of the local history made elsewhere in the window show
// without a reload; a change of the signed-in account drops the entries and
// loads again.
class HistoryScreen : public QWidget {
  Q_OBJECT

 public:
  using OpenVideo = std::function<void(const Json& video)>;

  HistoryScreen(OpenVideo onOpenVideo, LibraryServices services, QWidget* parent = nullptr);
  ~HistoryScreen() override;

  // State, read by the window's tests.
  const Json& history() const { return _history; }
  bool isLoading() const { return _isLoading; }
  const QSet<QString>& deletingIds() const { return _deletingIds; }
  const std::vector<HistoryEntryCard*>& entryCards() const { return cards_; }

  QCoro::Task<void> _loadHistory();
  void _deleteHistoryItem(const Json& entry);
  void _clearHistory();

 signals:
  // A text for the window's snack bar.
  void snackBarRequested(const QString& text);

 private:
  QCoro::Task<void> _loadLocalHistory();
  QCoro::Task<void> runDelete(QString videoId, int authVersion);
  QCoro::Task<void> runClear(int authVersion);
  void onAccountChanged();
  void openEntry(const Json& entry);
  void setHistory(Json list);
  void showDialog(ConfirmDialog* dialog, std::function<void()> onConfirmed);

  void buildHeader(QVBoxLayout* layout);
  void buildContent(QVBoxLayout* layout);
  void render();
  void syncEntryCards();
  HistoryEntryCard* buildEntryCard(const Json& entry, const QDateTime& now);
  void placeEntryCards();
  void renderDeleting();

  OpenVideo onOpenVideo_;
  LibraryServices services_;

  Json _history = Json::array();
  bool _isLoading = true;
  platform::Generation _loadGeneration;
  std::string _lastLocalHistoryJson;
  // Whose entries are shown: a change of the signed-in state that keeps it
  // (new tokens of the same sign-in) keeps the cards.
  AuthSession shownSession_;
  QSet<QString> _deletingIds;
  bool entriesChanged_ = true;

  LibraryHeader* header_ = nullptr;
  QAbstractButton* clear_ = nullptr;
  QStackedWidget* content_ = nullptr;
  QWidget* loading_ = nullptr;
  QWidget* empty_ = nullptr;
  PullToRefreshArea* list_ = nullptr;
  QWidget* entries_ = nullptr;
  QVBoxLayout* entryColumn_ = nullptr;
  std::vector<HistoryEntryCard*> cards_;
  QPointer<ConfirmDialog> dialog_;
  platform::LifetimeGuard lifetime_;
};

}  // namespace vorn
