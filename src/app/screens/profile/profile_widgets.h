#pragma once

#include <QAbstractButton>
#include <QImage>
#include <QWidget>
#include <vector>

#include "app/theme/app_icons.h"
#include "platform/async/lifetime_guard.h"

class QGridLayout;
class QHBoxLayout;
class QLabel;
class QVBoxLayout;

namespace vorn {

class NetworkImageCache;
class ThemeController;

// Colours a label through its own style sheet: the window's style sheet may
// replace a palette set on it.
void setProfileLabelColour(QLabel* label, const QColor& colour);

// The user's avatar: the network image clipped to a rounded square, else
// (no address, or an image that failed) the fallback on the brand gradient:
// the letter in white, or a person icon when the letter is empty.
class ProfileAvatar : public QWidget {
 public:
  struct Sizes {
    int image = 76;
    int icon = 34;
    int letter = 30;
  };

  ProfileAvatar(const ThemeController& theme, Sizes sizes, QWidget* parent = nullptr);

  // Shows the fallback at once and loads the image of a non-empty address.
  void setAvatar(NetworkImageCache& images, const QString& imageUrl, const QString& letter);

  bool showsImage() const { return !image_.isNull(); }
  bool hasFailed() const { return failed_; }
  const QString& letter() const { return letter_; }
  const QString& imageUrl() const { return url_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  const ThemeController& theme_;
  Sizes sizes_;
  QString url_;
  QString letter_;
  QImage image_;
  bool failed_ = false;
  platform::LifetimeGuard lifetime_;
};

// A small rounded label with an icon.
class StatusPill : public QWidget {
 public:
  StatusPill(const ThemeController& theme, AppIcon icon, const QColor& iconColour,
             const QString& text, QWidget* parent = nullptr);

  const QString& text() const { return text_; }
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  const ThemeController& theme_;
  AppIcon icon_;
  QColor iconColour_;
  QString text_;
};

// A card with an icon, a title, a one-line subtitle and (when it can be
// tapped) an arrow. Its labels are named after it: "<name>Title",
// "<name>Subtitle".
class ProfileTile : public QAbstractButton {
 public:
  struct Look {
    bool tappable = true;
    bool danger = false;
    bool valueEmphasis = false;  // overview cards: the subtitle is the value
  };

  ProfileTile(const ThemeController& theme, AppIcon icon, const QString& title,
              const QString& subtitle, Look look, QWidget* parent = nullptr);

  void setNames(const QString& objectName);
  QString title() const;
  QString subtitle() const;
  void setSubtitle(const QString& text);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  const ThemeController& theme_;
  AppIcon icon_;
  Look look_;
  QLabel* title_;
  QLabel* subtitle_;
  bool hovered_ = false;
};

// Items in equal columns: `wideColumns` a row from `breakpoint` wide on,
// else `narrowColumns`.
class ResponsiveGrid : public QWidget {
 public:
  ResponsiveGrid(int breakpoint, int wideColumns, int narrowColumns, int gap,
                 QWidget* parent = nullptr);

  void addItem(QWidget* item);
  int columns() const { return columns_; }
  static int columnsFor(int width, int breakpoint, int wideColumns, int narrowColumns);

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void arrange(int columns);

  int breakpoint_;
  int wideColumns_;
  int narrowColumns_;
  int columns_ = 0;
  QGridLayout* grid_;
  std::vector<QWidget*> items_;
};

// One line of text cut with an ellipsis at its width.
class ElidedLabel : public QWidget {
 public:
  ElidedLabel(const QString& text, const QFont& font, const QColor& colour,
              QWidget* parent = nullptr);

  const QString& text() const { return text_; }
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString text_;
  QColor colour_;
};

// The hero's frame: the avatar and the details side by side, and an optional
// action at the right of that row, or across the full width below it when
// the hero is narrower than `breakpoint`.
class ProfileHeroFrame : public QWidget {
 public:
  ProfileHeroFrame(const ThemeController& theme, QWidget* avatar, QWidget* details,
                   QWidget* action, int breakpoint, QWidget* parent = nullptr);

  bool isActionBelow() const { return actionBelow_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void placeAction(bool below);

  const ThemeController& theme_;
  QWidget* action_;
  int breakpoint_;
  bool actionBelow_ = false;
  QHBoxLayout* row_;
  QVBoxLayout* column_;
};

}  // namespace vorn
