#pragma once

#include <QAbstractButton>
#include <QString>
#include <optional>

#include "app/ui/search_glyphs.h"

namespace vorn {

class ThemeController;

// A keyword chip of the search box and the results page: on the highest
// surface-container step with round corners, led by a small glyph or by a
// rank (1 to 3 in orange, later ranks in the hint colour), then the keyword.
// Takes no focus, so a click leaves the search field focused.
class SearchChip : public QAbstractButton {
  Q_OBJECT

 public:
  SearchChip(const QString& keyword, std::optional<SearchGlyph> glyph, std::optional<int> rank,
             const ThemeController& theme, QWidget* parent = nullptr);

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString leadText() const;

  std::optional<SearchGlyph> glyph_;
  std::optional<int> rank_;
  const ThemeController& theme_;
};

}  // namespace vorn
