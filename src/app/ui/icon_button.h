#pragma once

#include <QAbstractButton>
#include <QColor>
#include <optional>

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
  // Draws the icon in `colour` in every theme: for a button that sits on a
  // picture rather than on a themed surface.
  void setFixedIconColour(const QColor& colour);
  QColor iconColour() const;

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
  std::optional<QColor> fixedIconColour_;
};

}  // namespace vorn
