#pragma once

#include <QAbstractButton>
#include <QImage>
#include <QWidget>
#include <vector>

#include "app/theme/app_icons.h"
#include "app/ui/elided_label.h"
#include "app/ui/responsive_grid.h"
#include "app/theme/themed_widget.h"
#include "platform/async/lifetime_guard.h"

class QHBoxLayout;
class QLabel;
class QPainter;
class QVBoxLayout;

namespace vorn {

class NetworkImageCache;
class ThemeController;

// Colours a label through its own style sheet: the window's style sheet may
// replace a palette set on it.
void setProfileLabelColour(QLabel* label, const QColor& colour);
// The same in a colour of the theme, again after every switch.
void setProfileLabelColour(QLabel* label, const ThemeController& theme, ThemeColorPick pick);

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
  const QImage& image() const { return image_; }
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

// The tinted rounded square an icon of the profile pages stands in.
void paintProfileIconBox(QPainter& painter, const QRectF& box, AppIcon icon, const QColor& colour);

// An icon in its tinted box, as a widget of its own (dialog rows).
class ProfileIconBox : public QWidget {
 public:
  ProfileIconBox(AppIcon icon, const QColor& colour, int size, QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  AppIcon icon_;
  QColor colour_;
};

// An on/off switch: a track in the primary colour while on, with a round
// knob at the end of its state.
class ProfileSwitch : public QAbstractButton {
 public:
  explicit ProfileSwitch(const ThemeController& theme, QWidget* parent = nullptr);

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  const ThemeController& theme_;
};

// One choice of a settings dialog: a card with an icon, a title, a subtitle
// and a round selection mark; the selected card is highlighted. The texts wrap
// between the icon and the mark, so the card grows to show them whole at every
// text size.
// Checkable: put the cards of one question into an exclusive QButtonGroup.
class ProfileChoiceCard : public QAbstractButton {
 public:
  ProfileChoiceCard(const ThemeController& theme, AppIcon icon, const QString& title,
                    const QString& subtitle, QWidget* parent = nullptr);

  const QString& subtitle() const { return subtitle_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  const ThemeController& theme_;
  AppIcon icon_;
  QString subtitle_;
};

// A small rounded label with an icon.
class StatusPill : public QWidget {
 public:
  StatusPill(const ThemeController& theme, AppIcon icon, const QColor& iconColour,
             const QString& text, QWidget* parent = nullptr);

  const QString& text() const { return text_; }
  void setIconColour(const QColor& colour);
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
  // Tappable and under the pointer.
  bool isHovered() const;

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
