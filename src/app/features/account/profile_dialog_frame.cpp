#include "app/features/account/profile_dialog_frame.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "app/theme/profile_metrics.h"
#include "app/theme/theme_controller.h"
#include "app/theme/themed_widget.h"
#include "app/ui/dialog_parts.h"
#include "app/ui/modal_overlay.h"

namespace vorn {

namespace pm = metrics::profile;

namespace {

QString profileDialogStyleSheet(const AppThemeData& theme) {
  const auto hex = [](const QColor& colour) { return colour.name(QColor::HexArgb); };
  return QStringLiteral(
             "QLineEdit, QPlainTextEdit, QComboBox { background: %2; color: %1;"
             " border: 1px solid %3; border-radius: 10px; padding: 0 10px;"
             " lineedit-password-character: 8226; }"
             "QPlainTextEdit { padding: 6px 8px; }"
             "QLineEdit:focus, QPlainTextEdit:focus, QComboBox:focus { border: 1px solid %4; }"
             "QLineEdit:disabled, QPlainTextEdit:disabled, QComboBox:disabled { color: %5; }"
             "QComboBox QAbstractItemView { background: %2; color: %1; selection-background-color: %4; }"
             "QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"
             "QSlider::groove:horizontal { height: %6px; background: %3; border-radius: %7px; }"
             "QSlider::sub-page:horizontal { background: %8; border-radius: %7px; }"
             "QSlider::handle:horizontal { background: %8; width: %9px; margin: -%10px 0;"
             " border-radius: %11px; }")
      .arg(hex(theme.colors.textPrimary), hex(theme.colors.surfaceVariant),
           hex(theme.colors.borderColor), hex(QColor::fromRgba(AppTheme::kAccent)),
           hex(theme.colors.textHint))
      .arg(pm::kSliderGroove)
      .arg(pm::kSliderGroove / 2)
      .arg(hex(theme.scheme.primary))
      .arg(pm::kSliderHandle)
      .arg((pm::kSliderHandle - pm::kSliderGroove) / 2)
      .arg(pm::kSliderHandle / 2);
}

}  // namespace

ProfileDialogFrame makeProfileDialog(QWidget* host, const ThemeController& theme,
                                     const QString& objectName, const QString& title,
                                     bool barrierDismissible, int width) {
  ProfileDialogFrame frame;
  frame.overlay = new ModalOverlay(host, theme, barrierDismissible, width);
  frame.overlay->setObjectName(objectName);
  frame.card = frame.overlay->card();
  frame.card->setFixedWidth(width);
  // A dialog left open across a theme switch takes the new colours.
  setThemedStyleSheet(frame.card, theme, profileDialogStyleSheet);
  useTextColour(frame.card, theme);
  auto* column = new QVBoxLayout(frame.card);
  column->setContentsMargins(pm::kDialogPadding, pm::kDialogPadding, pm::kDialogPadding,
                             pm::kDialogPadding);
  column->setSpacing(16);
  // The overlay lets a card shrink to its content's width; these dialogs keep
  // the width they were made with.
  column->addStrut(width - 2 * pm::kDialogPadding);
  auto* heading = new QLabel(title, frame.card);
  heading->setObjectName(objectName + QStringLiteral("Title"));
  setThemedFont(heading, theme, [](const AppThemeData& now) { return now.font(now.dialogTitle); });
  // Its own colour: a label under a style sheet takes the application's
  // palette, not the card's, once the card is polished.
  setThemedLabelColor(heading, theme, &DesktopThemeColors::textPrimary);
  column->addWidget(heading);
  frame.body = new QVBoxLayout;
  frame.body->setSpacing(12);
  column->addLayout(frame.body, 1);
  frame.buttons = new QHBoxLayout;
  frame.buttons->setSpacing(8);
  frame.buttons->addStretch(1);
  column->addLayout(frame.buttons);
  return frame;
}

QPushButton* addProfileDialogButton(const ProfileDialogFrame& frame, const QString& text,
                                    const QString& objectName, DialogButtonRole role) {
  auto* button = new QPushButton(text, frame.card);
  button->setObjectName(objectName);
  button->setAutoDefault(false);
  button->setCursor(Qt::PointingHandCursor);
  if (role == DialogButtonRole::text) button->setProperty("buttonRole", QStringLiteral("text"));
  if (role == DialogButtonRole::danger) button->setProperty("buttonRole", QStringLiteral("danger"));
  frame.buttons->addWidget(button);
  return button;
}

DialogScrollArea::DialogScrollArea(QWidget* content, int maximumHeight, QWidget* parent)
    : QScrollArea(parent) {
  setWidgetResizable(true);
  setFrameShape(QFrame::NoFrame);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setMaximumHeight(maximumHeight);
  setWidget(content);
  seeThrough(this, content);
}

QSize DialogScrollArea::sizeHint() const {
  const QSize content = widget() ? widget()->sizeHint() : QSize();
  return {content.width(), std::min(content.height(), maximumHeight())};
}

QSize DialogScrollArea::minimumSizeHint() const {
  const QSize content = widget() ? widget()->minimumSizeHint() : QSize();
  return {content.width(), std::min(content.height(), metrics::profile::kDialogMinScrollHeight)};
}

QLineEdit* newProfileDialogField(QWidget* parent, const QString& objectName,
                                 const QString& placeholder, bool secret) {
  auto* field = new QLineEdit(parent);
  field->setObjectName(objectName);
  field->setPlaceholderText(placeholder);
  field->setMinimumHeight(metrics::profile::kFieldHeight);
  if (secret) field->setEchoMode(QLineEdit::Password);
  return field;
}

}  // namespace vorn
