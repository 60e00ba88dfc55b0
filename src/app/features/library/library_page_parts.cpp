#include "app/features/library/library_page_parts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include "app/theme/browse_colors.h"
#include "app/theme/browse_metrics.h"
#include "app/theme/text_metrics.h"
#include "app/theme/theme_controller.h"
#include "app/theme/themed_widget.h"
#include "app/ui/clamped_label.h"
#include "app/ui/icon_button.h"
#include "app/ui/plain_text_label.h"
#include "app/ui/progress_spinner.h"

namespace vorn {

namespace bm = metrics::browse;

namespace {

// The accent tile with the page's icon.
class LibraryIconTile : public QWidget {
 public:
  LibraryIconTile(AppIcon icon, QWidget* parent) : QWidget(parent), icon_(icon) {
    setFixedSize(bm::kPageIconTile, bm::kPageIconTile);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(
        browse_colors::rgba(browse_colors::kAccent, browse_colors::kAccentTileOpacity));
    painter.drawRoundedRect(QRectF(rect()), bm::kPageIconTileRadius, bm::kPageIconTileRadius);
    const double icon = bm::kPageIconTileIcon;
    AppIcons::paint(painter, icon_, QRectF((width() - icon) / 2, (height() - icon) / 2, icon, icon),
                    QColor::fromRgba(browse_colors::kAccent));
  }

 private:
  AppIcon icon_;
};

}  // namespace

QLabel* libraryIconLabel(AppIcon icon, const ThemeController& theme, QColor DesktopThemeColors::*role,
                         int size, QWidget* parent) {
  auto* label = new QLabel(parent);
  setThemedIcon(label, theme, icon, role, size);
  label->setFixedSize(size, size);
  return label;
}

void LibraryElidedLabel::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setFont(font());
  painter.setPen(palette().color(QPalette::WindowText));
  const QString shown = elideToWidth(text(), fontMetrics(), width());
  painter.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter, shown);
}

QSize LibraryElidedLabel::sizeHint() const {
  ensurePolished();
  const QString shown = elideToWidth(text(), fontMetrics(), metrics::kTextPreferredWidthMax);
  if (shown == text()) return QLabel::sizeHint();
  const QMargins margins = contentsMargins();
  const QSize extra(margins.left() + margins.right() + 2 * margin(),
                    margins.top() + margins.bottom() + 2 * margin());
  const QRect line = fontMetrics().boundingRect(QRect(0, 0, metrics::kTextPreferredWidthMax, 2000),
                                                Qt::AlignLeft | Qt::AlignTop, shown);
  return (line.size() + extra).expandedTo(minimumSize());
}

QSize LibraryElidedLabel::minimumSizeHint() const {
  ensurePolished();
  if (elideToWidth(text(), fontMetrics(), metrics::kTextPreferredWidthMax) == text()) {
    return QLabel::minimumSizeHint();
  }
  return sizeHint();
}

LibraryHeader::LibraryHeader(const Texts& texts, const ThemeController& theme, QWidget* parent)
    : QWidget(parent), theme_(theme) {
  setObjectName(texts.prefix + QStringLiteral("Header"));
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(bm::kLibraryHeaderPaddingX, bm::kLibraryHeaderPaddingY,
                          bm::kLibraryHeaderPaddingX, bm::kLibraryHeaderPaddingY);
  row->setSpacing(bm::kPageHeaderGap);
  row->addWidget(new LibraryIconTile(texts.icon, this));

  auto* column = new QVBoxLayout;
  column->setSpacing(bm::kPageHeaderLineGap);
  auto* title = plainTextLabel(texts.title, this);
  title->setObjectName(texts.prefix + QStringLiteral("Title"));
  setThemedFont(title, theme, bm::kPageTitleSize, 800);
  setThemedLabelColor(title, theme, &DesktopThemeColors::textPrimary);
  column->addWidget(title);

  auto* line = new QHBoxLayout;
  line->setSpacing(bm::kPagePillGap);
  auto* pill = new QWidget(this);
  pill->setObjectName(texts.prefix + QStringLiteral("CountPill"));
  pill->setAttribute(Qt::WA_StyledBackground, true);
  setThemedStyleSheet(pill, theme, [name = pill->objectName()](const AppThemeData& now) {
    return QStringLiteral("#%1 { background: %2; border-radius: %3px; }")
        .arg(name, now.colors.surfaceVariant.name(QColor::HexArgb))
        .arg(bm::kPagePillRadius);
  });
  auto* pillRow = new QHBoxLayout(pill);
  pillRow->setContentsMargins(bm::kLibraryPillPaddingX, bm::kLibraryPillPaddingY,
                              bm::kLibraryPillPaddingX, bm::kLibraryPillPaddingY);
  pillRow->setSpacing(bm::kLibraryPillGap);
  pillRow->addWidget(
      libraryIconLabel(texts.pillIcon, theme, &DesktopThemeColors::textSecondary, bm::kPagePillIcon, pill));
  count_ = new QLabel(pill);
  count_->setObjectName(texts.prefix + QStringLiteral("Count"));
  setThemedFont(count_, theme, bm::kPagePillTextSize, 600);
  setThemedLabelColor(count_, theme, &DesktopThemeColors::textSecondary);
  pillRow->addWidget(count_);
  line->addWidget(pill);
  auto* subtitle = new LibraryElidedLabel(this);
  subtitle->setObjectName(texts.prefix + QStringLiteral("Subtitle"));
  setThemedFont(subtitle, theme, bm::kPageSubtitleSize, 400);
  setThemedLabelColor(subtitle, theme, &DesktopThemeColors::textHint);
  subtitle->setMinimumWidth(bm::kLibrarySubtitleMinWidth);
  subtitle->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  // One line, cut with an ellipsis when the header is narrow.
  subtitle->setText(texts.subtitle);
  subtitle->setToolTip(plainToolTip(texts.subtitle));
  line->addWidget(subtitle, 1);
  column->addLayout(line);
  row->addLayout(column, 1);

  actions_ = new QHBoxLayout;
  actions_->setSpacing(bm::kLibraryActionGap);
  row->addLayout(actions_);
  auto* refresh = new IconButton(AppIcon::refresh, QStringLiteral("刷新"), theme,
                                 bm::kPageRefreshButton, bm::kPageRefreshIcon, this);
  refresh->setObjectName(texts.prefix + QStringLiteral("RefreshButton"));
  refresh_ = refresh;
  row->addWidget(refresh);
}

void LibraryHeader::setCountText(const QString& text) { count_->setText(text); }

QString LibraryHeader::countText() const { return count_->text(); }

void LibraryHeader::addAction(QWidget* action) { actions_->addWidget(action); }

void LibraryHeader::paintEvent(QPaintEvent*) {
  const AppThemeData& data = theme_.theme();
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(data.colors.borderColor, bm::kLibraryBorder));
  painter.setBrush(data.scheme.surface);
  painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), bm::kLibraryHeaderRadius,
                          bm::kLibraryHeaderRadius);
}

QWidget* libraryEmptyState(const QString& objectName, AppIcon icon, const QString& line,
                           const QString& hint, const ThemeController& theme, QWidget* parent) {
  auto* state = new QWidget(parent);
  state->setObjectName(objectName);
  auto* column = new QVBoxLayout(state);
  column->addStretch(1);
  column->addWidget(libraryIconLabel(icon, theme, &DesktopThemeColors::textHint, bm::kPageEmptyIcon, state), 0,
                    Qt::AlignHCenter);
  auto* first = new QLabel(line, state);
  first->setObjectName(objectName + QStringLiteral("Text"));
  setThemedFont(first, theme, bm::kMessageCardTitleSize, 600);
  setThemedLabelColor(first, theme, &DesktopThemeColors::textSecondary);
  column->addWidget(first, 0, Qt::AlignHCenter);
  auto* second = new QLabel(hint, state);
  second->setObjectName(objectName + QStringLiteral("Hint"));
  setThemedFont(second, theme, bm::kMessageCardTextSize, 400);
  setThemedLabelColor(second, theme, &DesktopThemeColors::textHint);
  column->addWidget(second, 0, Qt::AlignHCenter);
  column->addStretch(2);
  return state;
}

QWidget* libraryLoadingState(const QString& objectName, const ThemeController& theme,
                             QWidget* parent) {
  auto* state = new QWidget(parent);
  state->setObjectName(objectName);
  auto* column = new QVBoxLayout(state);
  column->addStretch(1);
  column->addWidget(new ProgressSpinner(theme, bm::kPageSpinner, state), 0, Qt::AlignHCenter);
  column->addStretch(1);
  return state;
}

}  // namespace vorn
