#include "app/screens/library_page_parts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include "app/theme/browse_colors.h"
#include "app/theme/theme_controller.h"
#include "app/widgets/icon_button.h"
#include "app/widgets/progress_spinner.h"

namespace vorn {

namespace {

constexpr int kHeaderRadius = 16;
constexpr int kTileSize = 48;
constexpr int kPillIconSize = 14;

// The accent tile with the page's icon.
class LibraryIconTile : public QWidget {
 public:
  LibraryIconTile(AppIcon icon, QWidget* parent) : QWidget(parent), icon_(icon) {
    setFixedSize(kTileSize, kTileSize);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(browse_colors::rgba(browse_colors::kAccent, 0.14));
    painter.drawRoundedRect(QRectF(rect()), 14, 14);
    AppIcons::paint(painter, icon_, QRectF(12, 12, 24, 24), QColor::fromRgba(browse_colors::kAccent));
  }

 private:
  AppIcon icon_;
};

// A small icon drawn in a colour, as a label.
QLabel* libraryIconLabel(AppIcon icon, const QColor& color, int size, QWidget* parent) {
  auto* label = new QLabel(parent);
  label->setPixmap(AppIcons::icon(icon, color, size).pixmap(size, size));
  label->setFixedSize(size, size);
  return label;
}

}  // namespace

void LibraryElidedLabel::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setFont(font());
  painter.setPen(palette().color(QPalette::WindowText));
  const QString shown = fontMetrics().elidedText(text(), Qt::ElideRight, width());
  painter.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter, shown);
}

void setLibraryLabelColor(QLabel* label, const QColor& color) {
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, color);
  label->setPalette(palette);
}

LibraryHeader::LibraryHeader(const Texts& texts, const ThemeController& theme, QWidget* parent)
    : QWidget(parent), theme_(theme) {
  const AppThemeData& data = theme.theme();
  setObjectName(texts.prefix + QStringLiteral("Header"));
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(20, 18, 20, 18);
  row->setSpacing(14);
  row->addWidget(new LibraryIconTile(texts.icon, this));

  auto* column = new QVBoxLayout;
  column->setSpacing(6);
  auto* title = new QLabel(texts.title, this);
  title->setObjectName(texts.prefix + QStringLiteral("Title"));
  title->setFont(data.font(22, 800));
  setLibraryLabelColor(title, data.colors.textPrimary);
  column->addWidget(title);

  auto* line = new QHBoxLayout;
  line->setSpacing(10);
  auto* pill = new QWidget(this);
  pill->setObjectName(texts.prefix + QStringLiteral("CountPill"));
  pill->setAttribute(Qt::WA_StyledBackground, true);
  pill->setStyleSheet(QStringLiteral("#%1 { background: %2; border-radius: 11px; }")
                          .arg(pill->objectName(), data.colors.surfaceVariant.name(QColor::HexArgb)));
  auto* pillRow = new QHBoxLayout(pill);
  pillRow->setContentsMargins(10, 3, 10, 3);
  pillRow->setSpacing(5);
  pillRow->addWidget(
      libraryIconLabel(texts.pillIcon, data.colors.textSecondary, kPillIconSize, pill));
  count_ = new QLabel(pill);
  count_->setObjectName(texts.prefix + QStringLiteral("Count"));
  count_->setFont(data.font(12, 600));
  setLibraryLabelColor(count_, data.colors.textSecondary);
  pillRow->addWidget(count_);
  line->addWidget(pill);
  auto* subtitle = new LibraryElidedLabel(this);
  subtitle->setObjectName(texts.prefix + QStringLiteral("Subtitle"));
  subtitle->setFont(data.font(13, 400));
  setLibraryLabelColor(subtitle, data.colors.textHint);
  subtitle->setMinimumWidth(40);
  subtitle->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  // One line, cut with an ellipsis when the header is narrow.
  subtitle->setText(texts.subtitle);
  subtitle->setToolTip(texts.subtitle);
  line->addWidget(subtitle, 1);
  column->addLayout(line);
  row->addLayout(column, 1);

  actions_ = new QHBoxLayout;
  actions_->setSpacing(8);
  row->addLayout(actions_);
  auto* refresh = new IconButton(AppIcon::refresh, QStringLiteral("刷新"), theme, 40, 20, this);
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
  painter.setPen(QPen(data.colors.borderColor, 1));
  painter.setBrush(data.scheme.surface);
  painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kHeaderRadius,
                          kHeaderRadius);
}

QWidget* libraryEmptyState(const QString& objectName, AppIcon icon, const QString& line,
                           const QString& hint, const ThemeController& theme, QWidget* parent) {
  const AppThemeData& data = theme.theme();
  auto* state = new QWidget(parent);
  state->setObjectName(objectName);
  auto* column = new QVBoxLayout(state);
  column->addStretch(1);
  column->addWidget(libraryIconLabel(icon, data.colors.textHint, 72, state), 0, Qt::AlignHCenter);
  auto* first = new QLabel(line, state);
  first->setObjectName(objectName + QStringLiteral("Text"));
  first->setFont(data.font(17, 600));
  setLibraryLabelColor(first, data.colors.textSecondary);
  column->addWidget(first, 0, Qt::AlignHCenter);
  auto* second = new QLabel(hint, state);
  second->setObjectName(objectName + QStringLiteral("Hint"));
  second->setFont(data.font(13, 400));
  setLibraryLabelColor(second, data.colors.textHint);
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
  column->addWidget(new ProgressSpinner(theme, 36, state), 0, Qt::AlignHCenter);
  column->addStretch(1);
  return state;
}

}  // namespace vorn
