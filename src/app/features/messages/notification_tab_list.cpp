#include "app/features/messages/notification_tab_list.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QEvent>
#include <QScrollBar>
#include <QVBoxLayout>
#include <algorithm>

#include "app/controllers/notification_controller.h"
#include "app/features/messages/notification_card.h"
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
  buildListParts();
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

void NotificationTabList::buildListParts() {
  spinner_ = new ProgressSpinner(services_.theme, nc::kListSpinner);
  spinner_->setObjectName(QStringLiteral("notificationListLoading"));
  layout_->addWidget(spinner_, 0, Qt::AlignHCenter);
  empty_ = new QWidget;
  empty_->setObjectName(QStringLiteral("notificationEmpty"));
  auto* emptyLayout = new QVBoxLayout(empty_);
  auto* title = new QLabel(QStringLiteral("这里还没有消息"));
  setThemedFont(title, services_.theme, [](const AppThemeData& now) { return now.font(now.text.titleMedium); });
  setNotificationTextColour(title, services_.theme, &DesktopThemeColors::textPrimary);
  auto* hint = new QLabel(QStringLiteral("新的互动和通知会在这里提醒你"));
  setThemedFont(hint, services_.theme, [](const AppThemeData& now) { return now.font(now.text.bodyMedium); });
  setNotificationTextColour(hint, services_.theme, &DesktopThemeColors::textSecondary);
  title->setAlignment(Qt::AlignCenter);
  hint->setAlignment(Qt::AlignCenter);
  emptyLayout->addStretch(1);
  auto* glyph = notificationGlyphLabel(notificationKindGlyph(kind_), services_.theme,
                                       [](const AppThemeData& now) { return now.scheme.outline; },
                                       nc::kEmptyGlyph);
  glyph->setObjectName(QStringLiteral("notificationEmptyGlyph"));
  emptyLayout->addWidget(glyph, 0, Qt::AlignCenter);
  emptyLayout->addWidget(title);
  emptyLayout->addWidget(hint);
  emptyLayout->addStretch(1);
  layout_->addWidget(empty_, 1);
  trailingSpace_ = new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Expanding);
  layout_->addItem(trailingSpace_);
}

// Cards already shown stay the same widgets: a loaded page appends cards, a
// changed item (a tap marking it read, a reload) restyles its own card.
void NotificationTabList::render() {
  syncCards();
  const bool empty = items_.empty() && !loading_;
  // Shown now rather than on a later turn, so that the layout counts them
  // when the endless scroll measures the content.
  spinner_->setVisible(loading_);
  empty_->setVisible(empty);
  trailingSpace_->changeSize(0, 0, QSizePolicy::Minimum,
                             empty ? QSizePolicy::Fixed : QSizePolicy::Expanding);
  layout_->invalidate();
}

void NotificationTabList::syncCards() {
  while (cards_.size() > items_.size()) {
    NotificationCard* card = cards_.back();
    cards_.pop_back();
    layout_->removeWidget(card);
    // Out of the page at once; deleted later, as it may be the clicked button.
    card->hide();
    card->deleteLater();
  }
  for (std::size_t index = 0; index < cards_.size(); ++index) {
    if (!showsSame(cards_[index]->notification(), items_[index])) {
      cards_[index]->setNotification(items_[index]);
    }
  }
  for (std::size_t index = cards_.size(); index < items_.size(); ++index) {
    NotificationCard* card = buildCard(items_[index], static_cast<int>(index));
    layout_->insertWidget(static_cast<int>(index), card);
    card->show();
    cards_.push_back(card);
  }
}

bool NotificationTabList::showsSame(const NotificationModel& shown, const NotificationModel& item) {
  return shown.id() == item.id() && shown.isRead() == item.isRead() &&
         shown.title() == item.title() && shown.content() == item.content() &&
         shown.createdAt() == item.createdAt();
}

NotificationCard* NotificationTabList::buildCard(const NotificationModel& notification, int index) {
  auto* card = new NotificationCard(QStringLiteral("notificationCard%1").arg(index), notification,
                                    kind_, services_.theme, content_);
  connect(card, &QPushButton::clicked, this, [this, card] {
    platform::fireAndForget(tap(card->notification()), QStringLiteral("tapNotification"));
  });
  return card;
}

}  // namespace vorn
