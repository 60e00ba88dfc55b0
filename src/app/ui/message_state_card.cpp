#include "app/ui/message_state_card.h"

#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/theme/browse_metrics.h"
#include "app/theme/theme_controller.h"
#include "app/theme/themed_widget.h"
#include "app/ui/plain_text_label.h"

namespace vorn {

namespace bm = metrics::browse;

namespace {

QLabel* cardText(const QString& text, double size, int designWeight, const ThemeController& theme,
                 QColor DesktopThemeColors::*role, QWidget* parent) {
  auto* label = plainTextLabel(text, parent);
  setThemedFont(label, theme, size, designWeight);
  label->setAlignment(Qt::AlignHCenter);
  label->setWordWrap(true);
  setThemedLabelColor(label, theme, role);
  return label;
}

}  // namespace

MessageStateCard::MessageStateCard(Content content, const ThemeController& theme, QWidget* parent)
    : QFrame(parent) {
  setObjectName(QStringLiteral("messageStateCard"));
  setFixedWidth(bm::kMessageCardWidth);
  setThemedStyleSheet(this, theme, [](const AppThemeData& now) {
    return QStringLiteral("#messageStateCard { background: %1; border-radius: %2px; }")
        .arg(now.palette.card.name(QColor::HexArgb))
        .arg(bm::kMessageCardRadius);
  });
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(bm::kMessageCardPadding, bm::kMessageCardPadding,
                             bm::kMessageCardPadding, bm::kMessageCardPadding);
  column->setSpacing(bm::kMessageCardGap);
  column->addWidget(
      new BrowseGlyphMark(content.glyph, theme, &DesktopThemeColors::textHint, bm::kMessageCardIcon, this), 0,
      Qt::AlignHCenter);
  QLabel* title = cardText(content.title, bm::kMessageCardTitleSize, 700, theme,
                           &DesktopThemeColors::textPrimary, this);
  title->setObjectName(QStringLiteral("messageStateTitle"));
  column->addWidget(title);
  QLabel* message = cardText(content.message, bm::kMessageCardTextSize, 400, theme,
                             &DesktopThemeColors::textSecondary, this);
  message->setObjectName(QStringLiteral("messageStateMessage"));
  column->addWidget(message);
  if (!content.actionLabel.isEmpty()) {
    auto* action = new QPushButton(content.actionLabel, this);
    action->setObjectName(QStringLiteral("messageStateAction"));
    action->setCursor(Qt::PointingHandCursor);
    connect(action, &QPushButton::clicked, this, [run = std::move(content.onAction)] {
      if (run) run();
    });
    column->addWidget(action, 0, Qt::AlignHCenter);
  }
}

}  // namespace vorn
