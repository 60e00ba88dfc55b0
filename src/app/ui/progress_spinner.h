#pragma once

#include <QWidget>

class QVariantAnimation;

namespace vorn {

class ThemeController;

// A turning arc in the scheme's primary colour: work in progress.
class ProgressSpinner : public QWidget {
  Q_OBJECT

 public:
  ProgressSpinner(const ThemeController& theme, int size, QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  const ThemeController& theme_;
  QVariantAnimation* turn_;
  double angle_ = 0;
};

}  // namespace vorn
