#pragma once

#include <QAbstractButton>

#include "app/theme/app_icons.h"

namespace vorn {

class ThemeController;

// A flat button showing one icon, with a tooltip; the hover fill is the
// scheme's highest surface-container step.
class IconButton : public QAbstractButton {
  Q_OBJECT

 public:
  IconButton(AppIcon icon, const QString& toolTip, const ThemeController& theme, int size,
             int iconSize, QWidget* parent = nullptr);

  void setAppIcon(AppIcon icon);
  AppIcon appIcon() const { return icon_; }

  QSize sizeHint() const override { return QSize(size_, size_); }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  AppIcon icon_;
  const ThemeController& theme_;
  int size_;
  int iconSize_;
  bool hovered_ = false;
};

}  // namespace vorn
