#pragma once

#include "app/features/browse/ranking_page_parts.h"

namespace vorn {

// A category tab or filter chip of the discover page. Unselected it looks
// like the ranking page's chip; selected, a tab is filled with the accent
// gradient in white bold text and a filter chip takes an accent tint with
// heavier accent text.
class DiscoverChip : public RankingCategoryChip {
  Q_OBJECT

 public:
  enum class Look { tab, filter };

  DiscoverChip(const QString& label, qint64 id, Look look, const ThemeController& theme,
               QWidget* parent);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  Look look_;
  const ThemeController& theme_;
};

}  // namespace vorn
