#pragma once

#include <QAbstractButton>

namespace vorn {

class ThemeController;

// A round 48 x 48 paging arrow with a 30-point chevron.
class RecommendationArrow : public QAbstractButton {
  Q_OBJECT

 public:
  RecommendationArrow(bool forward, const ThemeController& theme, QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  bool forward_;
  const ThemeController& theme_;
};

}  // namespace vorn
