#include "app/features/detail/episode_lists.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <cmath>

#include "app/features/detail/detail_rules.h"
#include "app/theme/app_icons.h"
#include "app/theme/player_window_metrics.h"
#include "app/theme/theme_controller.h"
#include "app/theme/themed_widget.h"
#include "app/ui/label_text_color.h"
#include "app/ui/plain_text_label.h"
#include "app/ui/retire_widget.h"

namespace vorn {

namespace {

constexpr int kEpisodeTilePadding = 10;
constexpr int kEpisodeRangeScrollMs = 250;

QColor episodeAccent() { return QColor::fromRgba(metrics::kEpisodeAccent); }

void setEpisodeTextColor(QPalette& palette, const QColor& color) {
  palette.setColor(QPalette::WindowText, color);
  palette.setColor(QPalette::ButtonText, color);
}

void setEpisodeTextColor(QWidget* widget, const QColor& color) {
  QPalette palette = widget->palette();
  setEpisodeTextColor(palette, color);
  setPaletteKeptByStyle(widget, palette);
}

// The text in one of the theme's colours, now and after every switch.
void setEpisodeTextColor(QWidget* widget, const ThemeController& theme,
                         QColor DesktopThemeColors::*role) {
  setThemedPalette(widget, theme, [role](QPalette& palette, const AppThemeData& now) {
    setEpisodeTextColor(palette, now.colors.*role);
  });
}

void paintSoundWave(QPainter& painter, const QRectF& box, const QColor& color) {
  painter.setPen(Qt::NoPen);
  painter.setBrush(color);
  const double heights[] = {0.45, 0.9, 0.6, 0.8};
  const double bar = box.width() / 7;
  for (int i = 0; i < 4; ++i) {
    const double h = box.height() * heights[i];
    painter.drawRoundedRect(QRectF(box.left() + bar * (2 * i), box.bottom() - h, bar, h), bar / 2,
                            bar / 2);
  }
}

void paintWatchedMark(QPainter& painter, const QRectF& box) {
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor::fromRgba(metrics::kEpisodeWatchedMark));
  painter.drawEllipse(box);
  AppIcons::paint(painter, AppIcon::check, box.adjusted(2.5, 2.5, -2.5, -2.5),
                  QColor::fromRgba(metrics::kSelectionText));
}

// A small chevron pointing left, for the panel's back button.
QIcon episodeBackIcon(const QColor& color, int size) {
  QPixmap pixmap(size * 2, size * 2);
  pixmap.setDevicePixelRatio(2);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(color, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  painter.drawLine(QPointF(size * 0.62, size * 0.2), QPointF(size * 0.32, size * 0.5));
  painter.drawLine(QPointF(size * 0.32, size * 0.5), QPointF(size * 0.62, size * 0.8));
  return QIcon(pixmap);
}

QToolButton* episodePanelButton(const char* name, const QString& tooltip, QWidget* parent) {
  auto* button = new QToolButton(parent);
  button->setObjectName(QString::fromLatin1(name));
  button->setToolTip(tooltip);
  button->setAutoRaise(true);
  button->setCursor(Qt::PointingHandCursor);
  return button;
}

}  // namespace

// ---- inputs ----

int EpisodeListInputs::rangeSize() const { return isVariety ? 5 : 60; }

int EpisodeListInputs::previewWindow() const {
  return isVariety ? metrics::kEpisodePreviewWindowVariety : metrics::kEpisodePreviewWindow;
}

int EpisodeListInputs::episodeCount() const {
  return episodes.is_array() ? int(episodes.size()) : 0;
}

// ---- tile ----

QString EpisodeTile::labelOf(const Json& episode, std::int64_t index) {
  const std::optional<Json> label = detail_rules::firstPresent(episode, {"title", "name"});
  return label ? detail_rules::textOf(*label) : QString::number(index + 1);
}

EpisodeTile::EpisodeTile(const EpisodeListInputs& inputs, std::int64_t index,
                         const ThemeController& theme, QWidget* parent)
    : QAbstractButton(parent),
      theme_(theme),
      index_(index),
      label_(labelOf(inputs.episodes[std::size_t(index)], index)),
      current_(index == inputs.currentEpisodeIndex),
      playing_(inputs.isPlaying),
      watched_(inputs.watchedEpisodes.contains(
          detail_rules::watchedEpisodeKey(inputs.currentSourceIndex, index))),
      variety_(inputs.isVariety),
      highlight_(current_ ? 1 : 0),
      onLongPress_(inputs.onToggleWatched) {
  setObjectName(QStringLiteral("episodeTile%1").arg(index));
  setToolTip(plainToolTip(label_));
  setCursor(Qt::PointingHandCursor);
  if (variety_) {
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
  } else {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(metrics::kEpisodeTileHeight);
  }
  longPress_ = new QTimer(this);
  longPress_->setSingleShot(true);
  longPress_->setInterval(metrics::kEpisodeLongPressMs);
  connect(longPress_, &QTimer::timeout, this, [this] {
    longPressed_ = true;
    if (onLongPress_) onLongPress_(index_);
  });
  const std::function<void(std::int64_t)> onSelect = inputs.onSelectEpisode;
  connect(this, &QAbstractButton::clicked, this, [this, onSelect] {
    if (onSelect) onSelect(index_);
  });
  // The text's height for a width follows the font settings.
  connect(&theme_, &ThemeController::changed, this, [this] {
    updateGeometry();
    update();
  });
}

QString EpisodeTile::shownText() const { return variety_ ? label_ : QString::number(index_ + 1); }

QSize EpisodeTile::sizeHint() const {
  return QSize(metrics::kEpisodeTileHeight * 2, metrics::kEpisodeTileHeight);
}

int EpisodeTile::heightForWidth(int width) const {
  const QFontMetrics fontMetrics(theme_.theme().font(metrics::kEpisodeTileTextSize, 600));
  const QRect text = fontMetrics.boundingRect(
      QRect(0, 0, std::max(1, width - kEpisodeTilePadding * 2), 100000), Qt::TextWordWrap, label_);
  return std::max(metrics::kEpisodeTileHeight, text.height() + kEpisodeTilePadding * 2);
}

void EpisodeTile::mousePressEvent(QMouseEvent* event) {
  longPressed_ = false;
  if (event->button() == Qt::LeftButton) longPress_->start();
  QAbstractButton::mousePressEvent(event);
}

void EpisodeTile::mouseReleaseEvent(QMouseEvent* event) {
  longPress_->stop();
  if (longPressed_) {
    // A long press is no tap.
    longPressed_ = false;
    setDown(false);
    event->accept();
    return;
  }
  QAbstractButton::mouseReleaseEvent(event);
}

void EpisodeTile::paintEvent(QPaintEvent*) {
  const AppThemeData& theme = theme_.theme();
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  const double radius = metrics::kEpisodeTileRadius;
  QColor fill = theme.scheme.surface;
  QColor border = theme.colors.borderColor;
  if (current_) {
    fill = episodeAccent();
    fill.setAlphaF(metrics::kEpisodeCurrentTint * highlight_);
    border = episodeAccent();
  }
  painter.setPen(QPen(border, current_ ? 1.5 : 1));
  painter.setBrush(fill);
  painter.drawRoundedRect(box, radius, radius);

  const QColor text = current_ ? episodeAccent() : theme.colors.textSecondary;
  const QRectF inner = box.adjusted(kEpisodeTilePadding, kEpisodeTilePadding / 2.0,
                                    -kEpisodeTilePadding, -kEpisodeTilePadding / 2.0);
  if (showsSoundWave()) {
    const double wave = metrics::kEpisodeWaveIcon;
    paintSoundWave(painter, QRectF(box.center().x() - wave / 2, box.center().y() - wave / 2, wave,
                                   wave),
                   episodeAccent());
  } else {
    painter.setFont(theme.font(metrics::kEpisodeTileTextSize, current_ ? 700 : 500));
    painter.setPen(text);
    if (variety_) {
      painter.drawText(inner, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextWordWrap, label_);
    } else {
      const QFontMetrics fontMetrics(painter.font());
      const QString shown =
          fontMetrics.elidedText(shownText(), Qt::ElideRight, int(inner.width()) * 2);
      painter.drawText(inner, Qt::AlignCenter | Qt::TextWordWrap, shown);
    }
  }
  if (watched_) {
    const double mark = metrics::kEpisodeWatchedIcon;
    paintWatchedMark(painter, QRectF(box.right() - mark - 3, box.bottom() - mark - 3, mark, mark));
  }
}

// ---- range tabs ----

QString EpisodeRangeTabs::rangeLabel(int range, int rangeSize, int episodeCount) {
  const int first = range * rangeSize + 1;
  const int last = std::clamp(rangeSize * (range + 1), 1, std::max(1, episodeCount));
  return QString::number(first) + QStringLiteral("-") + QString::number(last);
}

EpisodeRangeTabs::EpisodeRangeTabs(const EpisodeListInputs& inputs, const ThemeController& theme,
                                   QWidget* parent)
    : QWidget(parent), inputs_(inputs) {
  setObjectName(QStringLiteral("episodeRangeTabs"));
  setFixedHeight(metrics::kEpisodeRangeTabHeight);
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  row_ = new QScrollArea(this);
  row_->setObjectName(QStringLiteral("episodeRangeRow"));
  row_->setFrameShape(QFrame::NoFrame);
  row_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  row_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  row_->setWidgetResizable(true);
  row_->setStyleSheet(QStringLiteral("background: transparent;"));
  layout->addWidget(row_);

  auto* content = new QWidget();
  content->setAttribute(Qt::WA_TransparentForMouseEvents);
  auto* line = new QHBoxLayout(content);
  line->setContentsMargins(0, 0, 0, 0);
  line->setSpacing(metrics::kEpisodeRangeTabGap);
  const int size = inputs_.rangeSize();
  const int count = inputs_.episodeCount();
  const int ranges = (count + size - 1) / size;
  for (int r = 0; r < ranges; ++r) {
    auto* tab = new QLabel(rangeLabel(r, size, count), content);
    tab->setObjectName(QStringLiteral("episodeRangeTab%1").arg(r));
    tab->setAttribute(Qt::WA_TransparentForMouseEvents);
    tab->setAlignment(Qt::AlignCenter);
    const bool selected = r == inputs_.episodePage;
    tab->setProperty("selected", selected);
    setThemedFont(tab, theme, metrics::kEpisodeTileTextSize, selected ? 700 : 500);
    tab->setContentsMargins(metrics::kEpisodeRangeTabPaddingX, 0, metrics::kEpisodeRangeTabPaddingX,
                            0);
    if (selected) {
      setEpisodeTextColor(tab, episodeAccent());
    } else {
      setEpisodeTextColor(tab, theme, &DesktopThemeColors::textSecondary);
    }
    line->addWidget(tab);
    tabs_.push_back(tab);
  }
  line->addStretch(1);
  row_->setWidget(content);
  row_->viewport()->setCursor(Qt::OpenHandCursor);
  row_->viewport()->installEventFilter(this);
}

QWidget* EpisodeRangeTabs::tab(int range) const {
  return range >= 0 && range < int(tabs_.size()) ? tabs_[std::size_t(range)] : nullptr;
}

int EpisodeRangeTabs::scrollOffset() const { return row_->horizontalScrollBar()->value(); }

int EpisodeRangeTabs::maximumScrollOffset() const {
  return row_->horizontalScrollBar()->maximum();
}

void EpisodeRangeTabs::setOffset(double offset) {
  QScrollBar* bar = row_->horizontalScrollBar();
  bar->setValue(int(std::lround(std::clamp(offset, 0.0, double(bar->maximum())))));
}

int EpisodeRangeTabs::tabAt(double x) const {
  const double contentX = x + scrollOffset();
  for (std::size_t r = 0; r < tabs_.size(); ++r) {
    const QRect box = tabs_[r]->geometry();
    if (contentX >= box.left() && contentX <= box.right()) return int(r);
  }
  return -1;
}

void EpisodeRangeTabs::ensureRangeVisible(int range, bool animate) {
  QWidget* target = tab(range);
  if (!target) return;
  QScrollBar* bar = row_->horizontalScrollBar();
  const int centred = std::clamp(target->x() + target->width() / 2 - row_->viewport()->width() / 2,
                                 bar->minimum(), bar->maximum());
  if (!animate) {
    bar->setValue(centred);
    return;
  }
  auto* animation = new QPropertyAnimation(bar, "value", this);
  animation->setDuration(kEpisodeRangeScrollMs);
  animation->setEndValue(centred);
  animation->start(QAbstractAnimation::DeleteWhenStopped);
}

void EpisodeRangeTabs::pointerDown(double x) {
  pressed_ = true;
  dragging_ = false;
  dragStartX_ = x;
  dragStartOffset_ = scrollOffset();
  dragDistance_ = 0;
}

void EpisodeRangeTabs::pointerMove(double x) {
  if (!pressed_) return;
  const double moved = x - dragStartX_;
  dragDistance_ = std::abs(moved);
  if (dragDistance_ < metrics::kEpisodeRangeDragThreshold) return;
  if (!dragging_) {
    dragging_ = true;
    row_->viewport()->setCursor(Qt::ClosedHandCursor);
  }
  setOffset(dragStartOffset_ - moved);
}

void EpisodeRangeTabs::pointerUp(double x) {
  const bool wasDragging = dragging_;
  const bool tap = pressed_ && !wasDragging &&
                   dragDistance_ < metrics::kEpisodeRangeDragThreshold;
  pressed_ = false;
  dragging_ = false;
  dragDistance_ = 0;
  row_->viewport()->setCursor(Qt::OpenHandCursor);
  if (!tap) return;
  const int range = tabAt(x);
  if (range < 0) return;
  const QPointer<EpisodeRangeTabs> self(this);
  if (inputs_.onEpisodePageChanged) inputs_.onEpisodePageChanged(range);
  if (self) ensureRangeVisible(range, true);
}

bool EpisodeRangeTabs::eventFilter(QObject* watched, QEvent* event) {
  if (watched != row_->viewport()) return QWidget::eventFilter(watched, event);
  switch (event->type()) {
    case QEvent::MouseButtonPress: {
      auto* mouse = static_cast<QMouseEvent*>(event);
      if (mouse->button() != Qt::LeftButton) return false;
      pointerDown(mouse->position().x());
      return true;
    }
    case QEvent::MouseMove:
      pointerMove(static_cast<QMouseEvent*>(event)->position().x());
      return true;
    case QEvent::MouseButtonRelease: {
      auto* mouse = static_cast<QMouseEvent*>(event);
      if (mouse->button() != Qt::LeftButton) return false;
      pointerUp(mouse->position().x());
      return true;
    }
    case QEvent::Wheel: {
      auto* wheel = static_cast<QWheelEvent*>(event);
      const QPoint pixels = wheel->pixelDelta();
      const QPoint delta = pixels.isNull() ? wheel->angleDelta() : pixels;
      const int step = delta.x() != 0 ? delta.x() : delta.y();
      setOffset(scrollOffset() - step);
      return true;
    }
    default:
      return false;
  }
}

// ---- grid ----

EpisodeGrid::EpisodeGrid(const EpisodeListInputs& inputs, const ThemeController& theme,
                         std::optional<std::int64_t> episodeStart,
                         std::optional<std::int64_t> episodeLimit, QWidget* parent)
    : QWidget(parent) {
  setObjectName(QStringLiteral("episodeGrid"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  const std::int64_t size = inputs.rangeSize();
  const std::int64_t count = inputs.episodeCount();
  const std::int64_t start = std::max<std::int64_t>(0, episodeStart.value_or(size * inputs.episodePage));
  const std::int64_t end = std::min(count, start + episodeLimit.value_or(size));
  const std::int64_t ranges = (count + size - 1) / size;
  if (!episodeLimit && ranges > 1) {
    rangeTabs_ = new EpisodeRangeTabs(inputs, theme, this);
    column->addWidget(rangeTabs_);
    column->addSpacing(metrics::kEpisodeRangeGap);
  }
  if (inputs.isVariety) {
    auto* list = new QVBoxLayout();
    list->setSpacing(metrics::kEpisodeTileGap);
    for (std::int64_t i = start; i < end; ++i) {
      auto* tile = new EpisodeTile(inputs, i, theme, this);
      list->addWidget(tile);
      tiles_.push_back(tile);
    }
    column->addLayout(list);
  } else {
    auto* grid = new QGridLayout();
    grid->setHorizontalSpacing(metrics::kEpisodeTileGap);
    grid->setVerticalSpacing(metrics::kEpisodeTileGap);
    for (int c = 0; c < metrics::kEpisodeColumns; ++c) grid->setColumnStretch(c, 1);
    for (std::int64_t i = start; i < end; ++i) {
      auto* tile = new EpisodeTile(inputs, i, theme, this);
      const int position = int(i - start);
      grid->addWidget(tile, position / metrics::kEpisodeColumns,
                      position % metrics::kEpisodeColumns);
      tiles_.push_back(tile);
    }
    column->addLayout(grid);
  }
}

// ---- preview ----

std::int64_t EpisodePreview::windowStart(const EpisodeListInputs& inputs) {
  const std::int64_t current = inputs.currentEpisodeIndex;
  const std::int64_t window = inputs.previewWindow();
  if (current < 0 || current >= inputs.episodeCount()) return 0;
  return current / window * window;
}

std::optional<QString> EpisodePreview::statusText(const EpisodeListInputs& inputs) {
  const std::int64_t current = inputs.currentEpisodeIndex;
  if (current < 0 || current >= inputs.episodeCount()) return std::nullopt;
  const QString numbered = QStringLiteral("第") + QString::number(current + 1) + QStringLiteral("集");
  const Json& entry = inputs.episodes[std::size_t(current)];
  if (inputs.isVariety && entry.is_object()) {
    const std::optional<Json> name = detail_rules::firstPresent(entry, {"name", "title"});
    return QStringLiteral("正在观看 ") + (name ? detail_rules::textOf(*name) : numbered);
  }
  return QStringLiteral("正在观看 ") + numbered;
}

EpisodePreview::EpisodePreview(EpisodeListInputs inputs, const ThemeController& theme,
                               QWidget* parent)
    : QWidget(parent), inputs_(std::move(inputs)), theme_(theme) {
  setObjectName(QStringLiteral("episodePreview"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  rebuild();
}

void EpisodePreview::setInputs(EpisodeListInputs inputs) {
  inputs_ = std::move(inputs);
  rebuild();
}

void EpisodePreview::rebuild() {
  retireWidget(body_);
  body_ = new QWidget(this);
  auto* column = new QVBoxLayout(body_);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(metrics::kEpisodeSectionGap);

  auto* header = new QHBoxLayout();
  auto* title = new QLabel(QStringLiteral("选集"), body_);
  title->setObjectName(QStringLiteral("episodePreviewTitle"));
  setThemedFont(title, theme_, metrics::kEpisodeHeaderSize, 600);
  setEpisodeTextColor(title, theme_, &DesktopThemeColors::textPrimary);
  header->addWidget(title);
  header->addStretch(1);
  if (const std::optional<QString> status = statusText(inputs_)) {
    auto* label = plainTextLabel(QString(), body_);
    label->setObjectName(QStringLiteral("episodePreviewStatus"));
    setThemedFont(label, theme_, metrics::kEpisodeStatusSize);
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    // Cut again in the font of the moment.
    bindToTheme(label, theme_, QStringLiteral("elided"), [label, text = *status](const AppThemeData&) {
      label->setText(QFontMetrics(label->font()).elidedText(text, Qt::ElideRight,
                                                            metrics::kEpisodeStatusMaxWidth));
    });
    label->setToolTip(plainToolTip(*status));
    label->setProperty("fullText", *status);
    setEpisodeTextColor(label, episodeAccent());
    header->addWidget(label, 1, Qt::AlignRight);
  }
  const int count = inputs_.episodeCount();
  auto* total = new QLabel(QStringLiteral("共") + QString::number(count) + QStringLiteral("集"),
                           body_);
  total->setObjectName(QStringLiteral("episodePreviewCount"));
  setThemedFont(total, theme_, metrics::kEpisodeStatusSize);
  setEpisodeTextColor(total, theme_, &DesktopThemeColors::textSecondary);
  header->addWidget(total);
  column->addLayout(header);

  const std::int64_t start = windowStart(inputs_);
  const std::int64_t window = inputs_.previewWindow();
  grid_ = new EpisodeGrid(inputs_, theme_, start, std::min<std::int64_t>(count - start, window),
                          body_);
  column->addWidget(grid_);
  if (count > window) {
    auto* all = new QPushButton(QStringLiteral("查看全部"), body_);
    all->setObjectName(QStringLiteral("episodePreviewShowAll"));
    all->setCursor(Qt::PointingHandCursor);
    all->setFixedHeight(metrics::kEpisodeAllButtonHeight);
    const std::function<void(bool)> show = inputs_.onShowAllEpisodesPanel;
    connect(all, &QPushButton::clicked, this, [show] {
      if (show) show(true);
    });
    column->addWidget(all);
  }
  layout()->addWidget(body_);
}

// ---- all-episodes panel ----

AllEpisodesPanel::AllEpisodesPanel(EpisodeListInputs inputs, const ThemeController& theme,
                                   QWidget* parent)
    : QWidget(parent), inputs_(std::move(inputs)), theme_(theme) {
  setObjectName(QStringLiteral("allEpisodesPanel"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  auto* header = new QWidget(this);
  header->setFixedHeight(metrics::kEpisodePanelHeaderHeight);
  auto* row = new QHBoxLayout(header);
  row->setContentsMargins(0, 0, 0, 0);
  const std::function<void(bool)> show = inputs_.onShowAllEpisodesPanel;
  auto* back = episodePanelButton("allEpisodesBack", QStringLiteral("返回视频信息"), header);
  bindToTheme(back, theme_, QStringLiteral("icon"), [back](const AppThemeData& now) {
    back->setIcon(episodeBackIcon(now.colors.textPrimary, metrics::kEpisodePanelIcon));
  });
  auto* close = episodePanelButton("allEpisodesClose", QStringLiteral("关闭选集"), header);
  setThemedIcon(close, theme_, AppIcon::close, &DesktopThemeColors::textPrimary,
                metrics::kEpisodePanelIcon);
  for (QToolButton* button : {back, close}) {
    connect(button, &QToolButton::clicked, this, [this] {
      if (inputs_.onShowAllEpisodesPanel) inputs_.onShowAllEpisodesPanel(false);
    });
  }
  auto* title = new QLabel(QStringLiteral("选集"), header);
  title->setObjectName(QStringLiteral("allEpisodesTitle"));
  setThemedFont(title, theme_, metrics::kEpisodeHeaderSize, 600);
  setEpisodeTextColor(title, theme_, &DesktopThemeColors::textPrimary);
  row->addWidget(back);
  row->addWidget(title);
  row->addStretch(1);
  row->addWidget(close);
  column->addWidget(header);
  auto* divider = new QFrame(this);
  divider->setFrameShape(QFrame::HLine);
  divider->setFixedHeight(1);
  setThemedStyleSheet(divider, theme_, [](const AppThemeData& now) {
    return QStringLiteral("background: %1; border: none;")
        .arg(now.colors.dividerColor.name(QColor::HexArgb));
  });
  column->addWidget(divider);
  scroll_ = new QScrollArea(this);
  scroll_->setObjectName(QStringLiteral("allEpisodesScroll"));
  scroll_->setFrameShape(QFrame::NoFrame);
  scroll_->setWidgetResizable(true);
  scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  column->addWidget(scroll_, 1);
  setInputs(inputs_);
}

void AllEpisodesPanel::setInputs(EpisodeListInputs inputs) {
  inputs_ = std::move(inputs);
  rebuild();
  // After the frame, when the tabs have their places.
  const QPointer<AllEpisodesPanel> self(this);
  QTimer::singleShot(0, this, [self] {
    if (!self || !self->grid_ || !self->grid_->rangeTabs()) return;
    self->grid_->rangeTabs()->ensureRangeVisible(int(self->inputs_.episodePage), false);
  });
}

void AllEpisodesPanel::rebuild() {
  if (QWidget* old = scroll_->takeWidget()) retireWidget(old);
  grid_ = nullptr;
  auto* body = new QWidget();
  auto* column = new QVBoxLayout(body);
  column->setContentsMargins(0, metrics::kEpisodeSectionGap, 0, metrics::kEpisodeSectionGap);
  if (inputs_.episodeCount() > 0) {
    grid_ = new EpisodeGrid(inputs_, theme_, std::nullopt, std::nullopt, body);
    column->addWidget(grid_);
    column->addStretch(1);
  } else {
    auto* empty = new QLabel(QStringLiteral("暂无选集"), body);
    empty->setObjectName(QStringLiteral("allEpisodesEmpty"));
    empty->setAlignment(Qt::AlignCenter);
    setEpisodeTextColor(empty, theme_, &DesktopThemeColors::textHint);
    column->addWidget(empty, 1);
  }
  scroll_->setWidget(body);
}

}  // namespace vorn
