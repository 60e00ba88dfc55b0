#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/core/json_fwd.h"

class QScrollArea;

namespace vorn {

class ThemeController;

namespace search_dropdown_detail {
class SuggestionRow;
}

// What the dropdown shows: the trimmed field text, the suggestion state and
// the recent and hot searches.
struct SearchDropdownState {
  QString text;
  bool loading = false;
  const vorn::Json* suggestions = nullptr;
  // Raised by the box each time it replaces the suggestions: the list is rebuilt only then.
  int suggestionsRevision = 0;
  int highlighted = -1;
  QStringList history;
  QStringList hotKeywords;
};

// The layer under the search box. Nothing in it takes the focus, so a click
// leaves the field focused. Its content follows the trimmed field text: a
// progress ring while suggestions load, the row offering the typed text when
// none came, the suggestions, or (empty text) the recent and hot searches.
class SearchDropdown : public QWidget {
  Q_OBJECT

 public:
  struct Actions {
    // The text to search; none: the field's text.
    std::function<void(const std::optional<QString>& text)> search;
    std::function<void(int index)> highlight;
    std::function<void()> clearHistory;
  };

  SearchDropdown(const ThemeController& theme, Actions actions, QWidget* parent);
  ~SearchDropdown() override;

  // Rebuilds the content when what it shows changed; else only the highlight.
  void present(const SearchDropdownState& state);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QWidget* buildContent(const SearchDropdownState& state);
  QWidget* buildDiscovery(const SearchDropdownState& state);

  const ThemeController& theme_;
  Actions actions_;
  QScrollArea* scroll_ = nullptr;
  QString contentKey_;
  std::vector<search_dropdown_detail::SuggestionRow*> rows_;
};

}  // namespace vorn
