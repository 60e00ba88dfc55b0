#include "app/features/messages/notification_tab_list.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QEvent>
#include <QScrollBar>
#include <QTextLayout>
#include <QVBoxLayout>
#include <algorithm>

#include "app/controllers/notification_controller.h"
#include "app/features/messages/notification_glyphs.h"
#include "app/services/notifications/notification_service.h"
#include "app/services/session/auth_service.h"
#include "app/theme/notification_colors.h"
#include "app/theme/theme_controller.h"
#include "app/ui/progress_spinner.h"
#include "app/ui/pull_to_refresh.h"
#include "app/theme/themed_widget.h"
#include "platform/async/fire_and_forget.h"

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
    const QFontMetrics metrics = fontMetrics();
    QString flat = fullText_;
    flat.replace(QLatin1Char('\n'), QLatin1Char(' '));
    QStringList lines;
    QTextLayout layout(flat, font());
    layout.beginLayout();
    while (lines.size() < maxLines_ - 1) {
      QTextLine line = layout.createLine();
      if (!line.isValid()) break;
      line.setLineWidth(width);
      lines << flat.mid(line.textStart(), line.textLength());
    }
    layout.endLayout();
    qsizetype used = 0;
    for (const QString& line : lines) used += line.size();
    if (used >= flat.size()) return lines.join(QLatin1Char('\n'));
    lines << metrics.elidedText(flat.mid(used), Qt::ElideRight, width);
    return lines.join(QLatin1Char('\n'));
  }

  QString fullText_;
  int maxLines_;
};

}  // namespace

std::vector<NotificationModel> mergeGlobalAndInbox(const std::vector<NotificationModel>& global,
                                                   const std::vector<NotificationModel>& inbox) {
  std::vector<NotificationModel> merged;
  const auto put = [&merged](const NotificationModel& item) {
    const auto same = std::find_if(merged.begin(), merged.end(),
                                   [&item](const NotificationModel& m) { return m.id() == item.id(); });
    if (same == merged.end()) {
      merged.push_back(item);
    } else {
      *same = item;
    }
  };
  for (const auto& item : global) {
    if (item.isActive()) put(item);
  }
  for (const auto& item : inbox) put(item);
  std::stable_sort(merged.begin(), merged.end(), [](const NotificationModel& a, const NotificationModel& b) {
    return a.createdAt() > b.createdAt();
  });
  return merged;
}

NotificationTabList::NotificationTabList(Services services, NotificationType kind,
                                         std::function<void(NotificationModel)> onOpenDetail,
                                         QWidget* parent)
    : QWidget(parent), services_(services), kind_(kind), onOpenDetail_(std::move(onOpenDetail)) {
  setObjectName(QStringLiteral("notificationList_") + wireText(kind));
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  area_ = new PullToRefreshArea(services_.theme, [this] { return pullRefresh(); });
  area_->setObjectName(objectName() + QStringLiteral("_area"));
  area_->setWidgetResizable(true);
  area_->setFrameShape(QFrame::NoFrame);
  content_ = new QWidget;
  layout_ = new QVBoxLayout(content_);
  layout_->setSpacing(10);
  area_->setWidget(content_);
  outer->addWidget(area_);
  connect(area_->verticalScrollBar(), &QScrollBar::valueChanged, this, &NotificationTabList::onScrolled);
  connect(area_->verticalScrollBar(), &QScrollBar::rangeChanged, this, &NotificationTabList::onScrolled);
  render();
  load(true);
}

NotificationTabList::~NotificationTabList() { lifetime_.end(); }

void NotificationTabList::load(bool refresh) {
  const auto& token = services_.auth.accessToken();
  if (!token || token->isEmpty() || loading_ || (!refresh && !hasMore_)) return;
  platform::fireAndForget(loadTask(refresh), QStringLiteral("loadNotifications"));
}

QCoro::Task<void> NotificationTabList::loadTask(bool refresh) {
  const auto alive = lifetime_.token();
  const int generation = ++generation_;
  loading_ = true;
  if (refresh) {
    nextPage_ = 1;
    hasMore_ = true;
  }
  render();
  const int page = nextPage_;
  std::vector<NotificationModel> fetched = co_await fetchPage(page);
  if (!alive || generation != generation_) co_return;
  if (refresh || nextPage_ == 1) {
    items_ = std::move(fetched);
    hasMore_ = items_.size() >= static_cast<std::size_t>(kPageSize);
  } else {
    hasMore_ = fetched.size() >= static_cast<std::size_t>(kPageSize);
    items_.insert(items_.end(), fetched.begin(), fetched.end());
  }
  ++nextPage_;
  loading_ = false;
  render();
  onScrolled();
}

QCoro::Task<std::vector<NotificationModel>> NotificationTabList::fetchPage(int page) {
  NotificationService& service = services_.service;
  const NotificationType kind = kind_;
  if (kind == NotificationType::commentReply || kind == NotificationType::feedbackReply) {
    co_return co_await service.getUserNotifications(page, wireText(kind));
  }
  std::vector<NotificationModel> global = co_await service.getNotifications(page, kind);
  if (page > 1) {
    std::erase_if(global, [](const NotificationModel& item) { return !item.isActive(); });
    co_return global;
  }
  std::vector<NotificationModel> inbox = co_await service.getUserNotifications(1, wireText(kind));
  co_return mergeGlobalAndInbox(global, inbox);
}

void NotificationTabList::refreshForAuthState() {
  ++generation_;
  items_.clear();
  nextPage_ = 1;
  hasMore_ = true;
  loading_ = false;
  render();
  load(true);
}

void NotificationTabList::markAllReadLocally() {
  if (items_.empty()) return;
  for (auto& item : items_) item = item.copyWith();
  render();
}

QCoro::Task<void> NotificationTabList::pullRefresh() {
  load(true);
  co_return;
}

void NotificationTabList::onScrolled() {
  // The content's height from its layout, not from the scroll bar: cards just
  // added are laid out (and the bar's range follows) only turns later.
  const int viewport = area_->viewport()->height();
  const int content = std::max(layout_->sizeHint().height(), viewport);
  const int below = content - viewport - area_->verticalScrollBar()->value();
  if (below < kEndlessScrollMargin) load(false);
}

QCoro::Task<void> NotificationTabList::tap(NotificationModel notification) {
  const auto alive = lifetime_.token();
  if (!notification.isRead()) {
    co_await services_.controller.markRead(notification);
    if (!alive) co_return;
    const auto same = std::find_if(items_.begin(), items_.end(), [&](const NotificationModel& item) {
      return item.id() == notification.id();
    });
    if (same != items_.end()) {
      *same = notification.copyWith();
      render();
    }
  }
  if (onOpenDetail_) onOpenDetail_(std::move(notification));
}

void NotificationTabList::render() {
  const int scroll = area_->verticalScrollBar()->value();
  while (QLayoutItem* item = layout_->takeAt(0)) {
    if (QWidget* widget = item->widget()) {
      // Out of the page at once; deleted later, as it may be the clicked button.
      widget->hide();
      widget->setParent(nullptr);
      widget->deleteLater();
    }
    delete item;
  }
  if (items_.empty() && !loading_) {
    const auto& theme = services_.theme.theme();
    auto* empty = new QWidget;
    empty->setObjectName(QStringLiteral("notificationEmpty"));
    auto* emptyLayout = new QVBoxLayout(empty);
    auto* title = new QLabel(QStringLiteral("这里还没有消息"));
    setThemedFont(title, services_.theme, [](const AppThemeData& now) { return now.font(now.text.titleMedium); });
    setNotificationTextColour(title, services_.theme, &DesktopThemeColors::textPrimary);
    auto* hint = new QLabel(QStringLiteral("新的互动和通知会在这里提醒你"));
    setNotificationTextColour(hint, services_.theme, &DesktopThemeColors::textSecondary);
    title->setAlignment(Qt::AlignCenter);
    hint->setAlignment(Qt::AlignCenter);
    emptyLayout->addStretch(1);
    emptyLayout->addWidget(notificationGlyphLabel(notificationKindGlyph(kind_),
                                                  theme.scheme.outline, nc::kEmptyGlyph),
                           0, Qt::AlignCenter);
    emptyLayout->addWidget(title);
    emptyLayout->addWidget(hint);
    emptyLayout->addStretch(1);
    layout_->addWidget(empty, 1);
    return;
  }
  for (std::size_t index = 0; index < items_.size(); ++index) {
    layout_->addWidget(buildCard(items_[index], static_cast<int>(index)));
  }
  if (loading_) {
    auto* progress = new ProgressSpinner(services_.theme, nc::kListSpinner);
    progress->setObjectName(QStringLiteral("notificationListLoading"));
    layout_->addWidget(progress, 0, Qt::AlignHCenter);
  }
  layout_->addStretch(1);
  // Shown now rather than on a later turn, so that the layout counts them
  // when the endless scroll measures the content.
  for (int index = 0; index < layout_->count(); ++index) {
    if (QWidget* widget = layout_->itemAt(index)->widget()) widget->show();
  }
  area_->verticalScrollBar()->setValue(scroll);
}

QWidget* NotificationTabList::buildCard(const NotificationModel& notification, int index) {
  const auto& theme = services_.theme.theme();
  auto* card = new QPushButton;
  card->setObjectName(QStringLiteral("notificationCard%1").arg(index));
  card->setProperty("unread", !notification.isRead());
  card->setCursor(Qt::PointingHandCursor);
  const QColor accent = QColor::fromRgba(nc::kUnread);
  QColor tint = accent;
  tint.setAlphaF(0.08);
  const bool unread = !notification.isRead();
  setThemedStyleSheet(card, services_.theme, [name = card->objectName(), unread, tint,
                                              accent](const AppThemeData& now) {
    return QStringLiteral("QPushButton#%1 { text-align: left; background: %2; border: 1px solid %3;"
                          " border-radius: %4px; }")
        .arg(name, unread ? tint.name(QColor::HexArgb) : now.scheme.surfaceContainerLow.name(),
             unread ? accent.name() : now.scheme.outlineVariant.name())
        .arg(nc::kBoxRadius);
  });
  auto* row = new QHBoxLayout(card);
  row->setContentsMargins(16, 12, 12, 12);
  row->setSpacing(14);
  // The icon of the tab's kind, not of the item's own.
  auto* iconBox = new QLabel;
  iconBox->setObjectName(QStringLiteral("notificationCardIcon"));
  iconBox->setFixedSize(nc::kCardIconBox, nc::kCardIconBox);
  iconBox->setAlignment(Qt::AlignCenter);
  QColor boxTint = accent;
  boxTint.setAlphaF(0.14);
  bindToTheme(iconBox, services_.theme, QStringLiteral("iconBox"),
              [iconBox, unread, boxTint, accent, glyph = notificationKindGlyph(kind_)](
                  const AppThemeData& now) {
                iconBox->setStyleSheet(
                    QStringLiteral("QLabel { background: %1; border: 1px solid %2; border-radius: 10px; }")
                        .arg(unread ? boxTint.name(QColor::HexArgb) : now.scheme.surfaceContainerHigh.name(),
                             unread ? accent.name() : now.scheme.outlineVariant.name()));
                iconBox->setPixmap(notificationGlyphPixmap(
                    glyph, unread ? accent : now.scheme.onSurfaceVariant, nc::kCardGlyph));
              });
  row->addWidget(iconBox, 0, Qt::AlignTop);
  auto* layout = new QVBoxLayout;
  layout->setSpacing(4);
  row->addLayout(layout, 1);
  auto* head = new QHBoxLayout;
  auto* title = new NotificationCardLabel(notification.title(), 1);
  title->setObjectName(QStringLiteral("notificationCardTitle"));
  setThemedFont(title, services_.theme, 15, unread ? 700 : 500);
  setNotificationTextColour(title, services_.theme, [unread, accent](const AppThemeData& now) {
    return unread ? accent : now.colors.textPrimary;
  });
  auto* time = new QLabel(notification.formattedTime());
  time->setObjectName(QStringLiteral("notificationCardTime"));
  setNotificationTextColour(time, services_.theme, &DesktopThemeColors::textHint);
  head->addWidget(title, 1);
  head->addWidget(time);
  layout->addLayout(head);
  auto* content = new NotificationCardLabel(notification.content(), 2);
  content->setObjectName(QStringLiteral("notificationCardContent"));
  setNotificationTextColour(content, services_.theme, &DesktopThemeColors::textSecondary);
  layout->addWidget(content);
  row->addWidget(notificationGlyphLabel(NotificationGlyph::chevronRight, theme.scheme.outline, 20),
                 0, Qt::AlignVCenter);
  for (auto* label : card->findChildren<QLabel*>()) {
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
  }
  card->setMinimumHeight(nc::kCardMinHeight);
  connect(card, &QPushButton::clicked, this, [this, notification] {
    platform::fireAndForget(tap(notification), QStringLiteral("tapNotification"));
  });
  return card;
}

}  // namespace vorn
