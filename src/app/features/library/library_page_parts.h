#pragma once

#include <QLabel>
#include <QString>
#include <QWidget>

#include "app/theme/app_icons.h"
#include "app/theme/desktop_theme_colors.h"

class QAbstractButton;
class QHBoxLayout;

namespace vorn {

class ThemeController;

// The header card of the history and favourites pages: an icon tile, the
// title, a pill (an icon and a count text) with a one-line subtitle, then the
// page's own buttons and the refresh button at the right end. Object names
// start with the page's prefix: prefix + "Header", "Title", "CountPill",
// "Subtitle", "RefreshButton".
class LibraryHeader : public QWidget {
  Q_OBJECT

 public:
  struct Texts {
    QString prefix;
    AppIcon icon;
    QString title;
    AppIcon pillIcon;
    QString subtitle;
  };

  LibraryHeader(const Texts& texts, const ThemeController& theme, QWidget* parent = nullptr);

  void setCountText(const QString& text);
  QString countText() const;
  // Placed before the refresh button.
  void addAction(QWidget* action);
  QAbstractButton* refreshButton() const { return refresh_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  const ThemeController& theme_;
  QHBoxLayout* actions_ = nullptr;
  QLabel* count_ = nullptr;
  QAbstractButton* refresh_ = nullptr;
};

// The centred empty state: a large icon, a line and a hint under it.
QWidget* libraryEmptyState(const QString& objectName, AppIcon icon, const QString& line,
                           const QString& hint, const ThemeController& theme, QWidget* parent);
// A centred progress indicator.
QWidget* libraryLoadingState(const QString& objectName, const ThemeController& theme,
                             QWidget* parent);

// A one-line text cut with an ellipsis when it does not fit. A text wider
// than any line it is given asks for the room of as much of it as a wide line
// shows, so a very long one is never laid out whole.
class LibraryElidedLabel : public QLabel {
 public:
  explicit LibraryElidedLabel(QWidget* parent = nullptr) : QLabel(parent) {
    setTextFormat(Qt::PlainText);
  }

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
};

// A small icon drawn in a colour, as a label of its size.
QLabel* libraryIconLabel(AppIcon icon, const ThemeController& theme, QColor DesktopThemeColors::*role,
                         int size, QWidget* parent);

}  // namespace vorn
