#include "app/features/detail/source_selector.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPropertyAnimation>
#include <QScrollArea>
#include <QScrollBar>
#include <QScroller>
#include <QVariantAnimation>
#include <QVBoxLayout>

#include "app/features/detail/detail_rules.h"
#include "app/theme/app_icons.h"
#include "app/theme/player_window_metrics.h"
#include "app/theme/theme_controller.h"
#include "app/ui/label_text_color.h"
#include "app/ui/plain_text_label.h"

namespace vorn {

namespace {

constexpr int kSourceIconGap = 6;
constexpr int kSourceBadgePaddingX = 5;
constexpr int kSourceBadgeHeight = 16;

// An outlined play triangle (the selected button's is filled).
void paintSourcePlayMark(QPainter& painter, const QRectF& box, const QColor& color, bool filled) {
  if (filled) {
    AppIcons::paint(painter, AppIcon::play, box, color);
    return;
  }
  QPainterPath triangle;
  const double inset = box.width() * 0.22;
  triangle.moveTo(box.left() + inset, box.top() + inset * 0.8);
  triangle.lineTo(box.right() - inset * 0.6, box.center().y());
  triangle.lineTo(box.left() + inset, box.bottom() - inset * 0.8);
  triangle.closeSubpath();
  painter.setPen(QPen(color, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  painter.setBrush(Qt::NoBrush);
  painter.drawPath(triangle);
}

QColor sourceBadgeColor(const QString& badge) {
  return QColor::fromRgba(badge == QStringLiteral("VIP") ? metrics::kSourceVipBadge
                                                        : metrics::kSourceLoginBadge);
}

// The two arrows of the header's tinted square.
void paintSourceSwapGlyph(QPainter& painter, const QRectF& box, const QColor& color) {
  painter.setPen(QPen(color, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  const double left = box.left() + box.width() * 0.2;
  const double right = box.right() - box.width() * 0.2;
  const double upper = box.top() + box.height() * 0.35;
  const double lower = box.top() + box.height() * 0.65;
  const double head = box.width() * 0.15;
  painter.drawLine(QPointF(left, upper), QPointF(right, upper));
  painter.drawLine(QPointF(right, upper), QPointF(right - head, upper - head));
  painter.drawLine(QPointF(left, lower), QPointF(right, lower));
  painter.drawLine(QPointF(left, lower), QPointF(left + head, lower + head));
}

class SourceHeaderIcon : public QWidget {
 public:
  SourceHeaderIcon(const ThemeController& theme, QWidget* parent)
      : QWidget(parent), theme_(theme) {
    setFixedSize(metrics::kSourceHeaderIconBox, metrics::kSourceHeaderIconBox);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor tint = QColor::fromRgba(metrics::kSelectionGradientStart);
    tint.setAlphaF(0.15);
    painter.setPen(Qt::NoPen);
    painter.setBrush(tint);
    painter.drawRoundedRect(rect(), metrics::kSourceHeaderIconRadius,
                            metrics::kSourceHeaderIconRadius);
    const double icon = metrics::kSourceHeaderIcon;
    paintSourceSwapGlyph(painter,
                         QRectF((width() - icon) / 2, (height() - icon) / 2, icon, icon),
                         QColor::fromRgba(metrics::kSelectionGradientStart));
  }

 private:
  const ThemeController& theme_;
};

}  // namespace

// ---- SourceButton ----

QString SourceButton::nameOf(int index, const Json& source) {
  const std::optional<Json> name = detail_rules::firstPresent(source, {"source_name", "name"});
  return name ? detail_rules::textOf(*name) : QStringLiteral("线路") + QString::number(index + 1);
}

QString SourceButton::badgeOf(const Json& source) {
  const std::optional<Json> level = detail_rules::firstPresent(source, {"access_level"});
  const QString access = level ? detail_rules::textOf(*level) : QStringLiteral("free");
  if (access == QStringLiteral("vip")) return QStringLiteral("VIP");
  if (access == QStringLiteral("login")) return QStringLiteral("登录");
  return {};
}

SourceButton::SourceButton(int index, const Json& source, const ThemeController& theme,
                           QWidget* parent)
    : QAbstractButton(parent),
      theme_(theme),
      name_(nameOf(index, source.is_object() ? source : Json::object())),
      badge_(badgeOf(source.is_object() ? source : Json::object())) {
  setObjectName(QStringLiteral("sourceButton%1").arg(index));
  setCursor(Qt::PointingHandCursor);
  setToolTip(plainToolTip(name_));
  setFixedHeight(metrics::kSourceButtonHeight);
  setFixedWidth(sizeHint().width());
  // The name's width follows the font settings.
  connect(&theme_, &ThemeController::changed, this, [this] {
    setFixedWidth(sizeHint().width());
    update();
  });
}

QSize SourceButton::sizeHint() const {
  const QFontMetrics name(theme_.theme().font(metrics::kSourceNameSize, 600));
  int width = metrics::kSourceButtonPaddingX * 2 + metrics::kSourceButtonIcon + kSourceIconGap +
              name.horizontalAdvance(name_);
  if (!badge_.isEmpty()) {
    const QFontMetrics badge(theme_.theme().font(metrics::kSourceBadgeSize, 700));
    width += kSourceIconGap + badge.horizontalAdvance(badge_) + kSourceBadgePaddingX * 2;
  }
  return QSize(width, metrics::kSourceButtonHeight);
}

void SourceButton::setSelected(bool selected) {
  if (selected == selected_) return;
  selected_ = selected;
  auto* animation = new QVariantAnimation(this);
  animation->setDuration(metrics::kSelectionAnimationMs);
  animation->setStartValue(selection_);
  animation->setEndValue(selected ? 1.0 : 0.0);
  connect(animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
    selection_ = value.toDouble();
    update();
  });
  animation->start(QAbstractAnimation::DeleteWhenStopped);
}

void SourceButton::paintEvent(QPaintEvent*) {
  const AppThemeData& theme = theme_.theme();
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  const double radius = metrics::kSourceButtonRadius;

  // Unselected look, then the selected one over it by the animation's share.
  painter.setPen(QPen(theme.colors.borderColor, 1));
  painter.setBrush(theme.scheme.surface);
  painter.drawRoundedRect(box, radius, radius);
  if (selection_ > 0) {
    QLinearGradient gradient(box.topLeft(), box.bottomRight());
    gradient.setColorAt(0, QColor::fromRgba(metrics::kSelectionGradientStart));
    gradient.setColorAt(1, QColor::fromRgba(metrics::kSelectionGradientEnd));
    painter.setOpacity(selection_);
    painter.setPen(Qt::NoPen);
    painter.setBrush(gradient);
    painter.drawRoundedRect(box, radius, radius);
    painter.setOpacity(1);
  }
  const bool selectedLook = selection_ >= 0.5;
  const QColor text =
      selectedLook ? QColor::fromRgba(metrics::kSelectionText) : theme.colors.textSecondary;
  double x = metrics::kSourceButtonPaddingX;
  const double icon = metrics::kSourceButtonIcon;
  paintSourcePlayMark(painter, QRectF(x, (height() - icon) / 2, icon, icon), text, selectedLook);
  x += icon + kSourceIconGap;
  const QFont nameFont = theme.font(metrics::kSourceNameSize, 600);
  painter.setFont(nameFont);
  painter.setPen(text);
  const int nameWidth = QFontMetrics(nameFont).horizontalAdvance(name_);
  painter.drawText(QRectF(x, 0, nameWidth + 1, height()), Qt::AlignVCenter | Qt::AlignLeft, name_);
  x += nameWidth + kSourceIconGap;
  if (badge_.isEmpty()) return;
  const QFont badgeFont = theme.font(metrics::kSourceBadgeSize, 700);
  const double badgeWidth = QFontMetrics(badgeFont).horizontalAdvance(badge_) +
                            kSourceBadgePaddingX * 2;
  const QRectF badgeBox(x, (height() - kSourceBadgeHeight) / 2.0, badgeWidth, kSourceBadgeHeight);
  QColor fill = sourceBadgeColor(badge_);
  if (selectedLook) fill = QColor::fromRgba(metrics::kSelectionBadgeFill);
  painter.setPen(Qt::NoPen);
  painter.setBrush(fill);
  painter.drawRoundedRect(badgeBox, 4, 4);
  painter.setFont(badgeFont);
  painter.setPen(QColor::fromRgba(metrics::kSelectionText));
  painter.drawText(badgeBox, Qt::AlignCenter, badge_);
}

// ---- SourceSelector ----

SourceSelector::SourceSelector(Inputs inputs, const ThemeController& theme, QWidget* parent)
    : QWidget(parent), inputs_(std::move(inputs)), theme_(theme) {
  setObjectName(QStringLiteral("sourceSelector"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(metrics::kEpisodeSectionGap);

  auto* header = new QHBoxLayout();
  header->setSpacing(metrics::kSourceHeaderGap);
  header->addWidget(new SourceHeaderIcon(theme_, this));
  title_ = new QLabel(QStringLiteral("播放线路"), this);
  title_->setObjectName(QStringLiteral("sourceSelectorTitle"));
  header->addWidget(title_);
  count_ = new QLabel(this);
  count_->setObjectName(QStringLiteral("sourceSelectorCount"));
  header->addWidget(count_);
  header->addStretch(1);
  hint_ = new QWidget(this);
  hint_->setObjectName(QStringLiteral("sourceSelectorDragHint"));
  auto* hintRow = new QHBoxLayout(hint_);
  hintRow->setContentsMargins(0, 0, 0, 0);
  hintRow->setSpacing(metrics::kSourceHintGap);
  auto* hintIcon = new QLabel(hint_);
  hintIcon->setObjectName(QStringLiteral("sourceSelectorDragIcon"));
  hintRow->addWidget(hintIcon);
  hintRow->addWidget(new QLabel(QStringLiteral("拖动查看更多"), hint_));
  header->addWidget(hint_);
  column->addLayout(header);

  row_ = new QScrollArea(this);
  row_->setObjectName(QStringLiteral("sourceSelectorRow"));
  row_->setFixedHeight(metrics::kSourceRowHeight);
  row_->setFrameShape(QFrame::NoFrame);
  row_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  row_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  row_->setWidgetResizable(true);
  row_->setStyleSheet(QStringLiteral("background: transparent;"));
  // Dragged with the mouse, touch or pen; the ends bounce.
  QScroller::grabGesture(row_->viewport(), QScroller::LeftMouseButtonGesture);
  QScrollerProperties properties = QScroller::scroller(row_->viewport())->scrollerProperties();
  properties.setScrollMetric(QScrollerProperties::HorizontalOvershootPolicy,
                             QScrollerProperties::OvershootWhenScrollable);
  properties.setScrollMetric(QScrollerProperties::VerticalOvershootPolicy,
                             QScrollerProperties::OvershootAlwaysOff);
  QScroller::scroller(row_->viewport())->setScrollerProperties(properties);
  column->addWidget(row_);

  rebuildButtons();
  applyTheme();
  connect(&theme_, &ThemeController::changed, this, [this] { applyTheme(); });
}

void SourceSelector::setInputs(Inputs inputs) {
  const bool sameSources = inputs.sources == inputs_.sources;
  inputs_ = std::move(inputs);
  if (!sameSources) {
    rebuildButtons();
    return;
  }
  for (std::size_t i = 0; i < buttons_.size(); ++i) {
    buttons_[i]->setSelected(std::int64_t(i) == inputs_.currentSourceIndex);
  }
}

void SourceSelector::rebuildButtons() {
  // A click of an old button may be running: the old row goes on the next turn.
  if (QWidget* old = row_->takeWidget()) {
    old->hide();
    old->deleteLater();
  }
  buttons_.clear();
  rowContent_ = new QWidget();
  rowContent_->setObjectName(QStringLiteral("sourceSelectorButtons"));
  auto* line = new QHBoxLayout(rowContent_);
  line->setContentsMargins(0, (metrics::kSourceRowHeight - metrics::kSourceButtonHeight) / 2, 0,
                           (metrics::kSourceRowHeight - metrics::kSourceButtonHeight) / 2);
  line->setSpacing(metrics::kSourceButtonGap);
  const Json& sources = inputs_.sources;
  const int count = sources.is_array() ? int(sources.size()) : 0;
  for (int i = 0; i < count; ++i) {
    auto* button = new SourceButton(i, sources[std::size_t(i)], theme_, rowContent_);
    button->setSelected(i == inputs_.currentSourceIndex);
    connect(button, &QAbstractButton::clicked, this, [this, i] {
      if (inputs_.onSwitchSource) inputs_.onSwitchSource(i);
    });
    line->addWidget(button);
    buttons_.push_back(button);
  }
  line->addStretch(1);
  row_->setWidget(rowContent_);
  count_->setText(QString::number(count) + QStringLiteral(" 条可用"));
  hint_->setVisible(count >= metrics::kSourceDragHintThreshold);
}

SourceButton* SourceSelector::sourceButton(std::int64_t index) const {
  if (index < 0 || index >= std::int64_t(buttons_.size())) return nullptr;
  return buttons_[std::size_t(index)];
}

void SourceSelector::ensureSourceVisible(std::int64_t index, bool animate) {
  SourceButton* button = sourceButton(index);
  if (!button) return;
  QScrollBar* bar = row_->horizontalScrollBar();
  const int target = std::clamp(button->x() + button->width() / 2 - row_->viewport()->width() / 2,
                                bar->minimum(), bar->maximum());
  if (!animate) {
    bar->setValue(target);
    return;
  }
  auto* animation = new QPropertyAnimation(bar, "value", this);
  animation->setDuration(metrics::kSourceScrollAnimationMs);
  animation->setEndValue(target);
  animation->start(QAbstractAnimation::DeleteWhenStopped);
}

void SourceSelector::applyTheme() {
  const AppThemeData& theme = theme_.theme();
  title_->setFont(theme.font(metrics::kSourceHeaderTextSize, 600));
  count_->setFont(theme.font(metrics::kSourceHintTextSize));
  QPalette primary = title_->palette();
  primary.setColor(QPalette::WindowText, theme.colors.textPrimary);
  setPaletteKeptByStyle(title_, primary);
  QPalette secondary = count_->palette();
  secondary.setColor(QPalette::WindowText, theme.colors.textSecondary);
  setPaletteKeptByStyle(count_, secondary);
  setPaletteKeptByStyle(hint_, secondary);
  for (QLabel* label : hint_->findChildren<QLabel*>()) {
    label->setFont(theme.font(metrics::kSourceHintTextSize));
    label->setPalette(secondary);
  }
  if (auto* icon = hint_->findChild<QLabel*>(QStringLiteral("sourceSelectorDragIcon"))) {
    icon->setPixmap(AppIcons::icon(AppIcon::dragArrows, theme.colors.textSecondary, metrics::kSourceHintIcon)
            .pixmap(metrics::kSourceHintIcon, metrics::kSourceHintIcon));
  }
}

}  // namespace vorn
