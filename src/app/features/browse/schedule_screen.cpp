#include "app/features/browse/schedule_screen.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include "app/services/api/api_service.h"
#include "app/services/cache/network_image_cache.h"
#include "app/theme/app_icons.h"
#include "app/theme/browse_metrics.h"
#include "app/theme/theme_controller.h"
#include "app/theme/themed_widget.h"
#include "app/features/browse/day_page_view.h"
#include "app/ui/icon_button.h"
#include "app/ui/lazy_poster_grid.h"
#include "app/ui/message_state_card.h"
#include "app/ui/progress_spinner.h"
#include "app/ui/video_card.h"
#include "app/ui/plain_text_label.h"
#include "platform/async/fire_and_forget.h"

namespace vorn {

namespace bm = metrics::browse;

namespace {

// The stack of a day page, in this order.
enum DayPageState { kDayLoading = 0, kDayFailed = 1, kDayEmpty = 2, kDayGrid = 3 };

QLabel* scheduleText(const ThemeController& theme, double size, int designWeight,
                     const QString& name, QWidget* parent) {
  auto* label = plainTextLabel(QString(), parent);
  label->setObjectName(name);
  setThemedFont(label, theme, size, designWeight);
  label->setAttribute(Qt::WA_TransparentForMouseEvents);
  return label;
}

// A rounded pill with an icon and a text; the text label is returned.
QLabel* scheduleHeaderPill(const ThemeController& theme, AppIcon icon, const QString& name,
                           QHBoxLayout* row, QWidget* parent) {
  auto* pill = new QWidget(parent);
  pill->setObjectName(name + QStringLiteral("Pill"));
  pill->setAttribute(Qt::WA_StyledBackground);
  setThemedStyleSheet(pill, theme, [name = pill->objectName()](const AppThemeData& now) {
    return QStringLiteral("#%1 { background: %2; border-radius: %3px; }")
        .arg(name, now.scheme.surfaceContainerHighest.name(QColor::HexArgb))
        .arg(bm::kSchedulePillRadius);
  });
  auto* line = new QHBoxLayout(pill);
  line->setContentsMargins(bm::kPagePillPaddingX, bm::kPagePillPaddingY,
                           bm::kSchedulePillPaddingRight, bm::kPagePillPaddingY);
  line->setSpacing(bm::kSchedulePillIconGap);
  auto* mark = new QLabel(pill);
  setThemedIcon(mark, theme, icon, &DesktopThemeColors::textSecondary, bm::kPagePillIcon);
  line->addWidget(mark);
  QLabel* text = scheduleText(theme, bm::kPagePillTextSize, 600, name, pill);
  setThemedLabelColor(text, theme, &DesktopThemeColors::textPrimary);
  line->addWidget(text);
  row->addWidget(pill);
  return text;
}

MessageStateCard::Content failedDayContent(std::function<void()> retry) {
  return {BrowseGlyph::cloudOff, QStringLiteral("排期加载失败"),
          QStringLiteral("网络波动或服务暂时不可用，可以稍后重试"), QStringLiteral("重新加载"),
          std::move(retry)};
}

MessageStateCard::Content emptyDayContent() {
  return {BrowseGlyph::calendarDay, QStringLiteral("该日暂无排期"),
          QStringLiteral("先看看其他日期，新的更新会自动同步到这里"), QString(), {}};
}

// A card centred in a page.
QWidget* centred(QWidget* content, QWidget* page) {
  auto* holder = new QWidget(page);
  auto* column = new QVBoxLayout(holder);
  column->addStretch(1);
  column->addWidget(content, 0, Qt::AlignHCenter);
  column->addStretch(2);
  return holder;
}

}  // namespace

// One date of the strip: label (with today's dot), date and count.
class ScheduleDateTab : public QAbstractButton {
 public:
  ScheduleDateTab(const ThemeController& theme, QWidget* parent)
      : QAbstractButton(parent), theme_(theme) {
    setFixedSize(bm::kScheduleTabWidth, bm::kScheduleTabHeight);
    setCursor(Qt::PointingHandCursor);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(bm::kScheduleTabPaddingX, bm::kScheduleTabPaddingY,
                               bm::kScheduleTabPaddingX, bm::kScheduleTabPaddingY);
    column->setSpacing(bm::kScheduleTabLineGap);
    auto* top = new QHBoxLayout;
    top->setSpacing(bm::kScheduleTabDotGap);
    top->addStretch(1);
    label_ = scheduleText(theme, bm::kScheduleTabLabelSize, 700, QStringLiteral("scheduleTabLabel"),
                          this);
    top->addWidget(label_);
    dot_ = new QWidget(this);
    dot_->setObjectName(QStringLiteral("scheduleTodayDot"));
    dot_->setFixedSize(bm::kScheduleTodayDot, bm::kScheduleTodayDot);
    top->addWidget(dot_);
    top->addStretch(1);
    column->addLayout(top);
    date_ =
        scheduleText(theme, bm::kScheduleTabDateSize, 500, QStringLiteral("scheduleTabDate"), this);
    date_->setAlignment(Qt::AlignHCenter);
    column->addWidget(date_);
    count_ = scheduleText(theme, bm::kScheduleTabCountSize, 400, QStringLiteral("scheduleTabCount"),
                          this);
    count_->setAlignment(Qt::AlignHCenter);
    column->addWidget(count_);
  }

  void present(const QString& label, const QString& date, const QString& count, bool today,
               bool selected) {
    selected_ = selected;
    label_->setText(label);
    date_->setText(date);
    count_->setText(count);
    dot_->setVisible(today);
    const QColor white = QColor::fromRgba(AppTheme::kOnAccent);
    colourTabText(label_, [=](const AppThemeData& now) {
      return selected ? white : (today ? now.colors.textPrimary : now.colors.textSecondary);
    });
    colourTabText(date_, [=](const AppThemeData& now) { return selected ? white : now.colors.textSecondary; });
    colourTabText(count_, [=](const AppThemeData& now) { return selected ? white : now.colors.textHint; });
    dot_->setStyleSheet(QStringLiteral("background: %1; border-radius: %2px;")
                            .arg((selected ? white : QColor::fromRgba(AppTheme::kAccent))
                                     .name(QColor::HexArgb))
                            .arg(bm::kScheduleTodayDot / 2));
    update();
  }

 protected:
  // Set as a style rule, which holds under the window's style sheet.
  void colourTabText(QLabel* label, ThemeColorPick pick) {
    setThemedStyleSheet(label, theme_, [pick = std::move(pick)](const AppThemeData& now) {
      return QStringLiteral("color: %1;").arg(pick(now).name(QColor::HexArgb));
    });
  }

  void paintEvent(QPaintEvent*) override {
    const AppThemeData& data = theme_.theme();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    if (selected_) {
      QLinearGradient fill(rect().topLeft(), rect().bottomRight());
      fill.setColorAt(0, QColor::fromRgba(AppTheme::kAccent));
      fill.setColorAt(1, QColor::fromRgba(AppTheme::kAccentViolet));
      painter.setBrush(fill);
    } else {
      painter.setBrush(data.palette.card);
    }
    painter.drawRoundedRect(QRectF(rect()), bm::kScheduleTabRadius, bm::kScheduleTabRadius);
  }

 private:
  const ThemeController& theme_;
  QLabel* label_;
  QWidget* dot_;
  QLabel* date_;
  QLabel* count_;
  bool selected_ = false;
};

ScheduleScreen::ScheduleScreen(OpenVideo onOpenVideo, BrowseServices services, QWidget* parent,
                               Clock clock)
    : QWidget(parent),
      onOpenVideo_(std::move(onOpenVideo)),
      services_(services),
      clock_(clock ? std::move(clock) : Clock([] { return QDateTime::currentDateTime(); })) {
  setObjectName(QStringLiteral("scheduleScreen"));
  const QDateTime now = clock_();
  _selectedDate = now;
  _sevenDays = schedule::sevenDaysAround(now);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  _buildHeader(layout);
  _buildDateTabs(layout);
  _buildDayPages(layout);
  rebuild();
  platform::fireAndForget(_loadScheduleData(), QStringLiteral("schedule load"));
  // Placed after the first frame, without animation.
  QTimer::singleShot(0, this, [this] { _scrollToSelectedDate(3, false); });
}

void ScheduleScreen::_buildHeader(QVBoxLayout* layout) {
  const ThemeController& theme = services_.theme;
  auto* card = new QWidget(this);
  card->setObjectName(QStringLiteral("scheduleHeader"));
  card->setAttribute(Qt::WA_StyledBackground);
  setThemedStyleSheet(card, theme, [](const AppThemeData& now) {
    return QStringLiteral("#scheduleHeader { background: %1; border-radius: %2px; }")
        .arg(now.palette.card.name(QColor::HexArgb))
        .arg(bm::kScheduleHeaderRadius);
  });
  auto* row = new QHBoxLayout(card);
  row->setContentsMargins(bm::kScheduleHeaderPaddingX, bm::kScheduleHeaderPaddingY,
                          bm::kScheduleHeaderPaddingX, bm::kScheduleHeaderPaddingY);
  row->setSpacing(bm::kPageHeaderGap);
  auto* badge = new IconButton(AppIcon::calendar, QString(), theme, bm::kScheduleBadgeSize,
                               bm::kScheduleBadgeIcon, card);
  badge->setObjectName(QStringLiteral("scheduleBadge"));
  badge->setAttribute(Qt::WA_TransparentForMouseEvents);
  row->addWidget(badge);
  auto* texts = new QVBoxLayout;
  texts->setSpacing(bm::kScheduleHeaderLineGap);
  QLabel* title =
      scheduleText(theme, bm::kPageTitleSize, 800, QStringLiteral("scheduleTitle"), card);
  title->setText(QStringLiteral("追剧排期"));
  setThemedLabelColor(title, theme, &DesktopThemeColors::textPrimary);
  texts->addWidget(title);
  auto* line = new QHBoxLayout;
  line->setSpacing(bm::kPagePillGap);
  weekPill_ = scheduleHeaderPill(theme, AppIcon::calendar, QStringLiteral("scheduleWeek"), line, card);
  syncPill_ = scheduleHeaderPill(theme, AppIcon::refresh, QStringLiteral("scheduleSync"), line, card);
  subtitle_ =
      scheduleText(theme, bm::kPageSubtitleSize, 400, QStringLiteral("scheduleSubtitle"), card);
  setThemedLabelColor(subtitle_, theme, &DesktopThemeColors::textSecondary);
  subtitle_->setMinimumWidth(0);
  subtitle_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  line->addWidget(subtitle_, 1);
  texts->addLayout(line);
  row->addLayout(texts, 1);
  refresh_ = new IconButton(AppIcon::refresh, QString(), theme, bm::kPageRefreshButton,
                            bm::kPageRefreshIcon, card);
  refresh_->setObjectName(QStringLiteral("scheduleRefresh"));
  connect(refresh_, &QAbstractButton::clicked, this, [this] { reload(); });
  row->addWidget(refresh_, 0, Qt::AlignVCenter);
  auto* margin = new QVBoxLayout;
  margin->setContentsMargins(bm::kPageMargin, bm::kPageHeaderTop, bm::kPageMargin,
                             bm::kPageHeaderBottom);
  margin->addWidget(card);
  layout->addLayout(margin);
}

void ScheduleScreen::_buildDateTabs(QVBoxLayout* layout) {
  tabStrip_ = new QScrollArea(this);
  tabStrip_->setObjectName(QStringLiteral("scheduleTabs"));
  tabStrip_->setFrameShape(QFrame::NoFrame);
  tabStrip_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  tabStrip_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  tabStrip_->setFixedHeight(bm::kScheduleTabHeight + bm::kScheduleStripSpace);
  auto* strip = new QWidget;
  auto* row = new QHBoxLayout(strip);
  row->setContentsMargins(bm::kPageMargin, 0, bm::kPageMargin, 0);
  row->setSpacing(bm::kScheduleTabGap);
  for (int index = 0; index < 7; ++index) {
    auto* tab = new ScheduleDateTab(services_.theme, strip);
    tab->setObjectName(QStringLiteral("scheduleTab%1").arg(index));
    connect(tab, &QAbstractButton::clicked, this, [this, index] { _onDateChanged(index); });
    tabs_[static_cast<size_t>(index)] = tab;
    row->addWidget(tab);
  }
  row->addStretch(1);
  tabStrip_->setWidget(strip);
  tabStrip_->setWidgetResizable(true);
  tabMotion_ = new QVariantAnimation(this);
  connect(tabMotion_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
    tabStrip_->horizontalScrollBar()->setValue(value.toInt());
  });
  layout->addWidget(tabStrip_);
}

void ScheduleScreen::_buildDayPages(QVBoxLayout* layout) {
  pages_ = new DayPageView(this);
  pages_->setObjectName(QStringLiteral("scheduleDays"));
  std::vector<QWidget*> pages;
  for (int index = 0; index < 7; ++index) pages.push_back(buildDayPage(index));
  pages_->setPages(std::move(pages), _selectedIndex);
  connect(pages_, &DayPageView::pageChanged, this, &ScheduleScreen::_onPageChanged);
  layout->addWidget(pages_, 1);
}

QWidget* ScheduleScreen::buildDayPage(int index) {
  auto* page = new QStackedWidget;
  page->setObjectName(QStringLiteral("scheduleDay%1").arg(index));
  auto* loading = new QWidget(page);
  auto* spinnerRow = new QVBoxLayout(loading);
  spinnerRow->addWidget(new ProgressSpinner(services_.theme, bm::kPageSpinner, loading), 0,
                        Qt::AlignCenter);
  page->insertWidget(kDayLoading, loading);
  auto* failed =
      new MessageStateCard(failedDayContent([this] { reload(); }), services_.theme);
  page->insertWidget(kDayFailed, centred(failed, page));
  auto* empty = new MessageStateCard(emptyDayContent(), services_.theme);
  page->insertWidget(kDayEmpty, centred(empty, page));

  auto* area = new QScrollArea(page);
  area->setObjectName(QStringLiteral("scheduleGrid"));
  area->setFrameShape(QFrame::NoFrame);
  area->setWidgetResizable(true);
  area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  LazyPosterGrid::Shape shape;
  shape.minColumnWidth = bm::kScheduleColumnWidth;
  shape.minColumns = bm::kScheduleMinColumns;
  shape.maxColumns = bm::kScheduleMaxColumns;
  shape.aspectRatio = bm::kPosterAspect;
  auto* grid = new LazyPosterGrid(shape, [this](const Json& entry, int tile, QWidget* parent) {
    auto* card = new VideoCard(
        schedule::cardCopy(entry), [this, entry] { if (onOpenVideo_) onOpenVideo_(entry); },
        services_.theme, services_.images, parent);
    card->setObjectName(QStringLiteral("scheduleTile%1").arg(tile));
    return static_cast<QWidget*>(card);
  });
  grid->setObjectName(QStringLiteral("schedulePosterGrid"));
  area->setWidget(grid);
  const auto showRange = [area, grid] {
    grid->showRange(area->verticalScrollBar()->value(), area->viewport()->height());
  };
  connect(area->verticalScrollBar(), &QScrollBar::valueChanged, grid, showRange);
  connect(area->verticalScrollBar(), &QScrollBar::rangeChanged, grid, showRange);
  page->insertWidget(kDayGrid, area);
  return page;
}

int ScheduleScreen::_selectedVideoCount() const {
  return static_cast<int>(schedule::entriesOn(_scheduleData, _selectedDate).size());
}

int ScheduleScreen::_weekVideoCount() const { return schedule::weekCount(_scheduleData); }

void ScheduleScreen::setLoadState(bool loading, bool failed) {
  _isLoading = loading;
  _hasError = failed;
  rebuild();
}

void ScheduleScreen::reload() {
  platform::fireAndForget(_loadScheduleData(), QStringLiteral("schedule reload"));
}

QCoro::Task<void> ScheduleScreen::_loadScheduleData() {
  const platform::AliveToken alive = lifetime_.token();
  const platform::Generation::Token load = loads_.next();
  setLoadState(true, false);
  std::optional<Json> reply;
  bool failed = false;
  try {
    QCoro::Task<std::optional<Json>> fetching = services_.api.fetchSchedule();
    reply = co_await std::move(fetching);
  } catch (...) {
    failed = true;
  }
  if (!alive || !loads_.isCurrent(load)) co_return;  // gone, or a later load took over
  if (failed || !reply) {
    setLoadState(false, true);
    co_return;
  }
  try {
    _scheduleData = schedule::parseScheduleReply(*reply);
  } catch (...) {
    setLoadState(false, true);
    co_return;
  }
  ++dataVersion_;
  setLoadState(false, false);
}

void ScheduleScreen::_onDateChanged(int index) {
  if (index == _selectedIndex || index < 0 || index >= 7) return;
  _selectedDate = _sevenDays[static_cast<size_t>(index)];
  _selectedIndex = index;
  rebuild();
  _scrollToSelectedDate(index);
  pages_->animateToPage(index, bm::kScheduleMoveMs);
}

void ScheduleScreen::_onPageChanged(int index) {
  if (index < 0 || index >= 7) return;
  _selectedDate = _sevenDays[static_cast<size_t>(index)];
  _selectedIndex = index;
  rebuild();
  _scrollToSelectedDate(index);
}

void ScheduleScreen::_scrollToSelectedDate(int index, bool animated) {
  QScrollBar* bar = tabStrip_->horizontalScrollBar();
  const int target = schedule::tabStripOffset(index, window()->width(), bar->maximum());
  tabMotion_->stop();
  if (!animated) {
    bar->setValue(target);
    return;
  }
  if (bar->value() == target) return;
  tabMotion_->setDuration(bm::kScheduleMoveMs);
  tabMotion_->setEasingCurve(QEasingCurve::InOutCubic);
  tabMotion_->setStartValue(bar->value());
  tabMotion_->setEndValue(target);
  tabMotion_->start();
}

void ScheduleScreen::rebuild() {
  const QDateTime now = clock_();
  rebuildHeader(now);
  rebuildTabs(now);
  for (int index = 0; index < 7; ++index) rebuildDayPage(index);
}

void ScheduleScreen::rebuildHeader(const QDateTime& now) {
  weekPill_->setText(schedule::weekRange(_sevenDays));
  syncPill_->setText(_isLoading ? QStringLiteral("正在同步排期")
                                : QStringLiteral("本周 %1 部更新").arg(_weekVideoCount()));
  const QString subtitle = QStringLiteral("%1 · %2 部内容")
                               .arg(schedule::formatFullDate(_selectedDate, now))
                               .arg(_selectedVideoCount());
  subtitle_->setToolTip(plainToolTip(subtitle));
  subtitleText_ = subtitle;
  elideSubtitle();
  refresh_->setEnabled(!_isLoading);
}

void ScheduleScreen::rebuildTabs(const QDateTime& now) {
  for (int index = 0; index < 7; ++index) {
    const QDateTime& date = _sevenDays[static_cast<size_t>(index)];
    const QString count =
        _isLoading ? QStringLiteral("同步中")
                   : QStringLiteral("%1 部").arg(schedule::entriesOn(_scheduleData, date).size());
    tabs_[static_cast<size_t>(index)]->present(schedule::dateLabel(date, now),
                                               schedule::formatDate(date), count,
                                               schedule::isSameDay(date, now),
                                               schedule::isSameDay(date, _selectedDate));
  }
}

void ScheduleScreen::rebuildDayPage(int index) {
  auto* page = static_cast<QStackedWidget*>(pages_->page(index));
  const std::vector<Json>& entries =
      schedule::entriesOn(_scheduleData, _sevenDays[static_cast<size_t>(index)]);
  // The grid takes the day's entries before it can be shown.
  int& shown = shownVersion_[static_cast<size_t>(index)];
  if (shown != dataVersion_) {
    shown = dataVersion_;
    page->findChild<LazyPosterGrid*>(QStringLiteral("schedulePosterGrid"))
        ->setItems(Json(entries));
  }
  if (_isLoading) {
    page->setCurrentIndex(kDayLoading);
  } else if (_hasError) {
    page->setCurrentIndex(kDayFailed);
  } else if (entries.empty()) {
    page->setCurrentIndex(kDayEmpty);
  } else {
    page->setCurrentIndex(kDayGrid);
  }
}

// One line, cut with an ellipsis at the label's width.
void ScheduleScreen::elideSubtitle() {
  const int width = subtitle_->width();
  subtitle_->setText(width <= 0 ? subtitleText_
                                : subtitle_->fontMetrics().elidedText(subtitleText_,
                                                                      Qt::ElideRight, width));
}

void ScheduleScreen::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  elideSubtitle();
}

void ScheduleScreen::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  rebuild();
}

}  // namespace vorn
