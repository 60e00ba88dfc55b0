#include "app/features/messages/notification_card.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "app/features/messages/notification_glyphs.h"
#include "app/theme/notification_colors.h"
#include "app/theme/theme_controller.h"
#include "app/theme/themed_widget.h"
#include "app/ui/clamped_label.h"

namespace vorn {

namespace nc = notification_colors;

namespace {

// Plain text on at most `maxLines` lines, the last one cut with an ellipsis
// at the current width.
class NotificationCardLabel : public QLabel {
 public:
  NotificationCardLabel(QString text, int maxLines) : fullText_(std::move(text)), maxLines_(maxLines) {
    setTextFormat(Qt::PlainText);
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    setFixedHeight(fontMetrics().lineSpacing() * maxLines_ + 2);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
  }

  const QString& fullText() const { return fullText_; }
  void setFullText(const QString& text) {
    if (text == fullText_) return;
    fullText_ = text;
    setText(elided(width()));
  }

 protected:
  void resizeEvent(QResizeEvent* event) override {
    QLabel::resizeEvent(event);
    setText(elided(width()));
  }

  void changeEvent(QEvent* event) override {
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
      setFixedHeight(fontMetrics().lineSpacing() * maxLines_ + 2);
      setText(elided(width()));
    }
  }

 private:
  QString elided(int width) const {
    if (width <= 0) return fullText_;
    return clampedLines(fullText_, font(), width, maxLines_).join(QLatin1Char('\n'));
  }

  QString fullText_;
  int maxLines_;
};

void setCardLabelText(QLabel* label, const QString& text) {
  static_cast<NotificationCardLabel*>(label)->setFullText(text);
}

}  // namespace

NotificationCard::NotificationCard(const QString& objectName, const NotificationModel& notification,
                                   NotificationType listKind, const ThemeController& theme,
                                   QWidget* parent)
    : QPushButton(parent), notification_(notification), listKind_(listKind), theme_(theme) {
  // Before the style sheet, which names the card.
  setObjectName(objectName);
  setCursor(Qt::PointingHandCursor);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(16, 12, 12, 12);
  row->setSpacing(14);
  // The icon of the list's kind, not of the item's own.
  iconBox_ = new QLabel;
  iconBox_->setObjectName(QStringLiteral("notificationCardIcon"));
  iconBox_->setFixedSize(nc::kCardIconBox, nc::kCardIconBox);
  iconBox_->setAlignment(Qt::AlignCenter);
  row->addWidget(iconBox_, 0, Qt::AlignTop);
  auto* column = new QVBoxLayout;
  column->setSpacing(4);
  row->addLayout(column, 1);
  auto* head = new QHBoxLayout;
  title_ = new NotificationCardLabel(notification_.title(), 1);
  title_->setObjectName(QStringLiteral("notificationCardTitle"));
  time_ = new QLabel;
  time_->setObjectName(QStringLiteral("notificationCardTime"));
  setThemedFont(time_, theme_, [](const AppThemeData& now) { return now.font(now.text.bodySmall); });
  setNotificationTextColour(time_, theme_, &DesktopThemeColors::textHint);
  head->addWidget(title_, 1);
  head->addWidget(time_);
  column->addLayout(head);
  content_ = new NotificationCardLabel(notification_.content(), 2);
  content_->setObjectName(QStringLiteral("notificationCardContent"));
  setThemedFont(content_, theme_, [](const AppThemeData& now) { return now.font(now.text.bodyMedium); });
  setNotificationTextColour(content_, theme_, &DesktopThemeColors::textSecondary);
  column->addWidget(content_);
  auto* chevron = notificationGlyphLabel(NotificationGlyph::chevronRight, theme_,
                                         [](const AppThemeData& now) { return now.scheme.outline; }, 20);
  chevron->setObjectName(QStringLiteral("notificationCardChevron"));
  row->addWidget(chevron, 0, Qt::AlignVCenter);
  for (auto* label : findChildren<QLabel*>()) {
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
  }
  setMinimumHeight(nc::kCardMinHeight);
  applyTexts();
  applyReadState();
}

void NotificationCard::setNotification(const NotificationModel& notification) {
  const bool readChanged = notification.isRead() != notification_.isRead();
  notification_ = notification;
  applyTexts();
  if (readChanged) applyReadState();
}

void NotificationCard::applyTexts() {
  setCardLabelText(title_, notification_.title());
  setCardLabelText(content_, notification_.content());
  time_->setText(notification_.formattedTime());
}

void NotificationCard::applyReadState() {
  const bool unread = !notification_.isRead();
  setProperty("unread", unread);
  const QColor accent = QColor::fromRgba(nc::kUnread);
  QColor tint = accent;
  tint.setAlphaF(0.08);
  setThemedStyleSheet(this, theme_, [name = objectName(), unread, tint, accent](const AppThemeData& now) {
    return QStringLiteral("QPushButton#%1 { text-align: left; background: %2; border: 1px solid %3;"
                          " border-radius: %4px; }")
        .arg(name, unread ? tint.name(QColor::HexArgb) : now.scheme.surfaceContainerLow.name(),
             unread ? accent.name() : now.scheme.outlineVariant.name())
        .arg(nc::kBoxRadius);
  });
  QColor boxTint = accent;
  boxTint.setAlphaF(0.14);
  bindToTheme(iconBox_, theme_, QStringLiteral("iconBox"),
              [box = iconBox_, unread, boxTint, accent, glyph = notificationKindGlyph(listKind_)](
                  const AppThemeData& now) {
                box->setStyleSheet(
                    QStringLiteral("QLabel { background: %1; border: 1px solid %2; border-radius: 10px; }")
                        .arg(unread ? boxTint.name(QColor::HexArgb) : now.scheme.surfaceContainerHigh.name(),
                             unread ? accent.name() : now.scheme.outlineVariant.name()));
                box->setPixmap(notificationGlyphPixmap(
                    glyph, unread ? accent : now.scheme.onSurfaceVariant, nc::kCardGlyph));
              });
  setThemedFont(title_, theme_, 15, unread ? 700 : 500);
  setNotificationTextColour(title_, theme_, [unread, accent](const AppThemeData& now) {
    return unread ? accent : now.colors.textPrimary;
  });
}

}  // namespace vorn
