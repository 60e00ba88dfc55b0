#pragma once

#include <qcoro/qcorotask.h>

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <optional>

#include "platform/async/lifetime_guard.h"
#include "platform/core/json_fwd.h"

class QLineEdit;
class QTimer;
class QVariantAnimation;

namespace vorn {

class SearchDropdown;
class ThemeController;

// The title bar's search box: the field with its clear and search buttons,
// and under it the dropdown with suggestions while the user types, or recent
// and hot searches while the field is empty. Suggestions are asked 280 ms
// after the last keystroke; a reply is applied only while no later request
// or search has made it stale. The dropdown never takes the focus from the
// field.
class TitleSearchBox : public QWidget {
  Q_OBJECT

 public:
  struct Inputs {
    // Always called with a trimmed, non-empty text.
    std::function<void(const QString& text)> onSearch;
    std::function<void()> onClearHistory;
    // A list of suggestion maps {"name", "type_name"}; never fails.
    std::function<QCoro::Task<vorn::Json>(QString text)> fetchSuggestions;
    QStringList searchHistory;
    QStringList hotKeywords;
  };

  TitleSearchBox(Inputs inputs, const ThemeController& theme, QWidget* parent = nullptr);
  ~TitleSearchBox() override;

  QLineEdit* field() const { return field_; }
  SearchDropdown* dropdown() const;
  bool isDropdownOpen() const { return dropdownOpen_; }
  int highlighted() const { return highlighted_; }
  const vorn::Json& suggestions() const;
  bool isLoadingSuggestions() const { return loadingSuggestions_; }
  int requestCounter() const { return requestCounter_; }
  // Where "Enter 搜索" stands, as wide as the text at the window's font; empty
  // while it is not shown (a focused or filled field, or too little room).
  QRectF hintRect() const;

  void setSearchHistory(const QStringList& history);
  void setHotKeywords(const QStringList& words);
  // The query whose results are shown (none: no results); a change is copied
  // into the field without asking for suggestions.
  void setQuery(const std::optional<QString>& query);

  // Searches the text (else the field's), trimmed; a blank text does nothing.
  void performSearch(const std::optional<QString>& text = std::nullopt);
  void clearSearch();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void moveEvent(QMoveEvent* event) override;

 private:
  class FieldButton;

  void onSearchChanged(const QString& text);
  QCoro::Task<void> loadSuggestions(QString text);
  bool handleKey(int key);
  void showSearchOverlay();
  void hideSearchOverlay();
  void ensureDropdown();
  void placeDropdown();
  void refreshDropdown();
  void replaceSuggestions(vorn::Json suggestions);
  void updateControls();
  QRectF fieldRect() const;
  QFont hintFont() const;
  int hintWidth() const;
  bool hintWanted() const;

  Inputs inputs_;
  const ThemeController& theme_;
  QLineEdit* field_ = nullptr;
  FieldButton* clearButton_ = nullptr;
  FieldButton* searchButton_ = nullptr;
  QPointer<SearchDropdown> dropdown_;
  QTimer* debounce_ = nullptr;
  QVariantAnimation* focusAnimation_ = nullptr;
  double focusProgress_ = 0;
  std::unique_ptr<vorn::Json> suggestions_;
  int suggestionsRevision_ = 0;
  bool loadingSuggestions_ = false;
  bool dropdownOpen_ = false;
  int highlighted_ = -1;
  int requestCounter_ = 0;
  QString pendingText_;
  std::optional<QString> query_;

  platform::LifetimeGuard lifetime_;
};

}  // namespace vorn
