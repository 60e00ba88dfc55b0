#include "app/features/messages/notification_screen.h"

#include <QPointer>

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabBar>
#include <QVBoxLayout>

#include "app/app_context.h"
#include "app/controllers/notification_controller.h"
#include "app/services/session/auth_service.h"
#include "app/features/messages/notification_glyphs.h"
#include "app/theme/app_icons.h"
#include "app/theme/notification_colors.h"
#include "app/theme/theme_controller.h"
#include "app/ui/window_message.h"
#include "app/theme/themed_widget.h"
#include "platform/async/fire_and_forget.h"
#include "platform/core/json.h"

namespace vorn {

namespace {

QString notificationTabLabel(NotificationType kind) {
  switch (kind) {
    case NotificationType::commentReply:
      return QStringLiteral("评论互动");
    case NotificationType::feedbackReply:
      return QStringLiteral("反馈回复");
    case NotificationType::update:
      return QStringLiteral("更新通知");
    case NotificationType::system:
      break;
  }
  return QStringLiteral("系统通知");
}

}  // namespace

NotificationScreenServices NotificationScreenServices::forWindow(AppContext& context,
                                                                 const ThemeController& theme) {
  return NotificationScreenServices{
      {context.auth(), context.notifications(), context.notificationController(), theme},
      [&context, &theme] { return NotificationDetailServices::forWindow(context, theme); }};
}

NotificationScreen::NotificationScreen(NotificationScreenServices services,
                                       std::function<void(vorn::Json)> onOpenVideo,
                                       std::function<QCoro::Task<void>()> onOpenLogin,
                                       QWidget* parent)
    : QWidget(parent),
      services_(std::move(services)),
      onOpenVideo_(std::move(onOpenVideo)),
      onOpenLogin_(std::move(onOpenLogin)) {
  setObjectName(QStringLiteral("notificationScreen"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  stack_ = new QStackedWidget;
  layout->addWidget(stack_);
  connect(&services_.lists.auth, &AuthService::authStateVersionChanged, this,
          &NotificationScreen::onAuthStateChanged);
  connect(&services_.lists.controller, &NotificationController::dataRefreshTypeChanged, this,
          &NotificationScreen::onDataRefreshTypeChanged);
  connect(&services_.lists.controller, &NotificationController::countsChanged, this,
          &NotificationScreen::renderCounts);
  rebuild();
}

NotificationScreen::~NotificationScreen() {
  lifetime_.end();
  refreshTimers_.clear();
}

QString NotificationScreen::badgeText(qint64 count) {
  if (count <= 0) return {};
  return count > 99 ? QStringLiteral("99+") : QString::number(count);
}

bool NotificationScreen::signedIn() const {
  const auto& token = services_.lists.auth.accessToken();
  return token && !token->isEmpty();
}

int NotificationScreen::currentTab() const { return tabBar_ ? tabBar_->currentIndex() : 0; }

NotificationTabList* NotificationScreen::list(int tab) const {
  return tab >= 0 && tab < 4 ? tabLists_[tab] : nullptr;
}

void NotificationScreen::rebuild() {
  closeDetail();
  if (centre_) {
    stack_->removeWidget(centre_);
    centre_->deleteLater();
  }
  tabLists_ = {};
  badges_ = {};
  unreadLine_ = nullptr;
  markReadButton_ = nullptr;
  tabBar_ = nullptr;
  lists_ = nullptr;
  shownSignedIn_ = signedIn();
  centre_ = shownSignedIn_ ? buildSignedInView() : buildGuestView();
  stack_->insertWidget(0, centre_);
  stack_->setCurrentWidget(centre_);
  if (tabBar_) showTab(0);
  renderCounts();
}

QWidget* NotificationScreen::buildGuestView() {
  auto* view = new QWidget;
  view->setObjectName(QStringLiteral("notificationGuestView"));
  auto* layout = new QVBoxLayout(view);
  layout->addStretch(1);
  namespace nc = notification_colors;
  const QColor accent = QColor::fromRgba(nc::kLink);
  QColor tint = accent;
  tint.setAlphaF(0.14);
  auto* bell = new QLabel;
  bell->setObjectName(QStringLiteral("notificationGuestBell"));
  bell->setFixedSize(nc::kGuestCircle, nc::kGuestCircle);
  bell->setStyleSheet(QStringLiteral("QLabel { background: %1; border-radius: %2px; }")
                          .arg(tint.name(QColor::HexArgb))
                          .arg(nc::kGuestCircle / 2));
  bell->setPixmap(AppIcons::icon(AppIcon::notifications, accent, nc::kGuestGlyph)
                      .pixmap(nc::kGuestGlyph, nc::kGuestGlyph));
  bell->setAlignment(Qt::AlignCenter);
  auto* title = new QLabel(QStringLiteral("登录后查看消息"));
  setThemedFont(title, services_.lists.theme, [](const AppThemeData& now) { return now.font(now.text.titleLarge); });
  setNotificationTextColour(title, services_.lists.theme, &DesktopThemeColors::textPrimary);
  title->setAlignment(Qt::AlignCenter);
  auto* hint = new QLabel(QStringLiteral("评论回复、反馈进度和系统通知都会显示在这里"));
  hint->setObjectName(QStringLiteral("notificationGuestHint"));
  hint->setAlignment(Qt::AlignCenter);
  hint->setWordWrap(true);
  setThemedFont(hint, services_.lists.theme, [](const AppThemeData& now) { return now.font(now.text.bodyMedium); });
  setNotificationTextColour(hint, services_.lists.theme, &DesktopThemeColors::textSecondary);
  auto* login = new QPushButton(
      notificationGlyphIcon(NotificationGlyph::signIn, Qt::white, nc::kButtonGlyph),
      QStringLiteral("立即登录"));
  login->setObjectName(QStringLiteral("notificationLoginButton"));
  login->setCursor(Qt::PointingHandCursor);
  login->setIconSize(QSize(nc::kButtonGlyph, nc::kButtonGlyph));
  setThemedFont(login, services_.lists.theme, nc::kButtonTextSize, 600);
  login->setStyleSheet(QStringLiteral("QPushButton#notificationLoginButton { color: white;"
                                      " background: %1; border: none; border-radius: 8px;"
                                      " padding: 10px 24px; }")
                           .arg(accent.name()));
  connect(login, &QPushButton::clicked, this, [this] {
    if (onOpenLogin_) platform::fireAndForget(onOpenLogin_(), QStringLiteral("openLogin"));
  });
  layout->addWidget(bell, 0, Qt::AlignCenter);
  layout->addSpacing(12);
  layout->addWidget(title);
  layout->addWidget(hint);
  layout->addSpacing(12);
  layout->addWidget(login, 0, Qt::AlignCenter);
  layout->addStretch(1);
  return view;
}

QWidget* NotificationScreen::buildSignedInView() {
  const auto& theme = services_.lists.theme.theme();
  auto* view = new QWidget;
  view->setObjectName(QStringLiteral("notificationSignedInView"));
  auto* layout = new QVBoxLayout(view);
  layout->setContentsMargins(24, 20, 24, 0);

  auto* header = new QHBoxLayout;
  auto* titles = new QVBoxLayout;
  auto* title = new QLabel(QStringLiteral("消息中心"));
  setThemedFont(title, services_.lists.theme, [](const AppThemeData& now) { return now.font(now.text.headlineSmall); });
  setNotificationTextColour(title, services_.lists.theme, &DesktopThemeColors::textPrimary);
  unreadLine_ = new QLabel;
  unreadLine_->setObjectName(QStringLiteral("notificationUnreadLine"));
  setThemedFont(unreadLine_, services_.lists.theme, [](const AppThemeData& now) { return now.font(now.text.bodyMedium); });
  setNotificationTextColour(unreadLine_, services_.lists.theme, &DesktopThemeColors::textSecondary);
  titles->addWidget(title);
  titles->addWidget(unreadLine_);
  header->addLayout(titles, 1);
  const QString quietButton = QStringLiteral(
      "QPushButton#%1 { background: transparent; color: %2; border: none; border-radius: 8px;"
      " padding: 8px 12px; }"
      " QPushButton#%1:hover { background: %3; }"
      " QPushButton#%1:disabled { background: transparent; color: %4; }");
  auto* refresh = new QPushButton(AppIcons::icon(AppIcon::refresh, theme.colors.textPrimary, 20), {});
  refresh->setObjectName(QStringLiteral("notificationRefreshAll"));
  refresh->setToolTip(QStringLiteral("刷新消息"));
  refresh->setCursor(Qt::PointingHandCursor);
  bindToTheme(refresh, services_.lists.theme, QStringLiteral("look"),
              [refresh, quietButton](const AppThemeData& now) {
                refresh->setIcon(AppIcons::icon(AppIcon::refresh, now.colors.textPrimary, 20));
                refresh->setStyleSheet(quietButton.arg(refresh->objectName(), now.colors.textPrimary.name(),
                                                       now.colors.surfaceVariant.name(),
                                                       now.colors.textHint.name()));
              });
  connect(refresh, &QPushButton::clicked, this, &NotificationScreen::refreshAll);
  markReadButton_ = new QPushButton(
      notificationGlyphIcon(NotificationGlyph::doneAll, theme.scheme.primary, 18),
      QStringLiteral("当前分类已读"));
  markReadButton_->setObjectName(QStringLiteral("notificationMarkTabRead"));
  markReadButton_->setCursor(Qt::PointingHandCursor);
  setThemedFont(markReadButton_, services_.lists.theme, notification_colors::kButtonTextSize, 500);
  bindToTheme(markReadButton_, services_.lists.theme, QStringLiteral("look"),
              [button = markReadButton_, quietButton](const AppThemeData& now) {
                button->setIcon(notificationGlyphIcon(NotificationGlyph::doneAll, now.scheme.primary, 18));
                button->setStyleSheet(quietButton.arg(button->objectName(), now.scheme.primary.name(),
                                                      now.colors.surfaceVariant.name(),
                                                      now.colors.textHint.name()));
              });
  connect(markReadButton_, &QPushButton::clicked, this, [this] {
    platform::fireAndForget(markCurrentTabRead(), QStringLiteral("markCurrentTabRead"));
  });
  header->addWidget(refresh);
  header->addWidget(markReadButton_);
  layout->addLayout(header);

  tabBar_ = new QTabBar;
  tabBar_->setObjectName(QStringLiteral("notificationTabs"));
  tabBar_->setExpanding(false);
  tabBar_->setDrawBase(false);
  tabBar_->setIconSize(QSize(18, 18));
  // The bar lays its tabs out again for a new font.
  setThemedFont(tabBar_, services_.lists.theme, notification_colors::kTabTextSize, 500);
  setThemedStyleSheet(tabBar_, services_.lists.theme, [](const AppThemeData& now) {
    return QStringLiteral(
               "QTabBar::tab { background: transparent; color: %1; border: none;"
               " border-bottom: 2px solid transparent; padding: 10px 14px; margin-right: 4px; }"
               " QTabBar::tab:selected { color: %2; border-bottom: 2px solid %2; }"
               " QTabBar::tab:hover:!selected { color: %3; }")
        .arg(now.colors.textSecondary.name(), QColor::fromRgba(notification_colors::kLink).name(),
             now.colors.textPrimary.name());
  });
  lists_ = new QStackedWidget;
  for (int tab = 0; tab < 4; ++tab) {
    tabBar_->addTab(notificationGlyphIcon(notificationKindGlyph(kTabKinds[tab]),
                                          theme.scheme.onSurfaceVariant, 18),
                    notificationTabLabel(kTabKinds[tab]));
    auto* badge = new QLabel;
    badge->setObjectName(QStringLiteral("notificationBadge%1").arg(tab));
    badge->setAlignment(Qt::AlignCenter);
    badge->setFixedHeight(2 * notification_colors::kBadgeRadius);
    badge->setMinimumWidth(2 * notification_colors::kBadgeRadius);
    badge->setStyleSheet(QStringLiteral("QLabel { color: white; background: %1; border-radius: %2px;"
                                        " padding: 0 5px; }")
                             .arg(QColor::fromRgba(notification_colors::kBadge).name())
                             .arg(notification_colors::kBadgeRadius));
    setThemedFont(badge, services_.lists.theme, 11);
    tabBar_->setTabButton(tab, QTabBar::RightSide, badge);
    // Shown once the counts give the category one or more.
    badge->hide();
    badges_[tab] = badge;
    lists_->addWidget(new QWidget);
  }
  bindToTheme(tabBar_, services_.lists.theme, QStringLiteral("tabIcons"), [bar = tabBar_](const AppThemeData& now) {
    for (int tab = 0; tab < bar->count(); ++tab) {
      bar->setTabIcon(tab, notificationGlyphIcon(notificationKindGlyph(kTabKinds[tab]),
                                                 now.scheme.onSurfaceVariant, 18));
    }
  });
  connect(tabBar_, &QTabBar::currentChanged, this, &NotificationScreen::showTab);
  layout->addWidget(tabBar_);
  layout->addWidget(lists_, 1);
  return view;
}

void NotificationScreen::showTab(int tab) {
  if (!lists_ || tab < 0 || tab >= 4) return;
  if (!tabLists_[tab]) {
    tabLists_[tab] = new NotificationTabList(
        services_.lists, kTabKinds[tab],
        [this](NotificationModel notification) { openDetail(std::move(notification)); });
    QWidget* placeholder = lists_->widget(tab);
    lists_->insertWidget(tab, tabLists_[tab]);
    lists_->removeWidget(placeholder);
    placeholder->deleteLater();
  }
  lists_->setCurrentIndex(tab);
  renderCounts();
}

void NotificationScreen::renderCounts() {
  if (!unreadLine_) return;
  const NotificationController& controller = services_.lists.controller;
  const qint64 total = controller.totalUnread();
  unreadLine_->setText(total <= 0 ? QStringLiteral("所有消息都已查看")
                                  : QStringLiteral("有 %1 条未读消息").arg(total));
  for (int tab = 0; tab < 4; ++tab) {
    const QString text = badgeText(controller.countFor(kTabKinds[tab]));
    if (badges_[tab]->text() == text) continue;
    badges_[tab]->setText(text);
    badges_[tab]->setVisible(!text.isEmpty());
    badges_[tab]->adjustSize();
    // The bar sizes its tabs with their badges only when a tab changes.
    tabBar_->setTabText(tab, tabBar_->tabText(tab));
  }
  markReadButton_->setEnabled(controller.countFor(kTabKinds[currentTab()]) >= 1);
}

void NotificationScreen::refreshAll() {
  for (auto* list : tabLists_) {
    if (list) list->refreshForAuthState();
  }
  platform::fireAndForget(services_.lists.controller.fetchUnreadCounts(),
                          QStringLiteral("fetchUnreadCounts"));
}

// Every change (a silent token refresh, an avatar change, another account)
// refreshes what is there; the tab, the lists and an open detail stay. Only
// a sign-in or sign-out switches the view.
void NotificationScreen::onAuthStateChanged() {
  if (signedIn() == shownSignedIn_) {
    refreshAll();
    return;
  }
  // Lists built by the rebuild load page 1 themselves.
  rebuild();
  platform::fireAndForget(services_.lists.controller.fetchUnreadCounts(),
                          QStringLiteral("fetchUnreadCounts"));
}

void NotificationScreen::onDataRefreshTypeChanged() {
  if (!signedIn()) return;
  const auto& type = services_.lists.controller.dataRefreshType();
  int tab = -1;
  if (type == QStringLiteral("comment_reply")) tab = 0;
  if (type == QStringLiteral("feedback_reply")) tab = 1;
  if (tab < 0 || !services_.startTimer) return;
  const NotificationType kind = kTabKinds[tab];
  // Replacing the handle cancels the pending reload of this kind.
  refreshTimers_[kind] = services_.startTimer(std::chrono::milliseconds(kRefreshDelayMs),
                                              [this, kind, tab] { onRefreshTimer(kind, tab); });
}

void NotificationScreen::onRefreshTimer(NotificationType kind, int tab) {
  const auto found = refreshTimers_.find(kind);
  if (found != refreshTimers_.end()) {
    // The handle is still inside its own timeout: let it go after this turn.
    if (QObject* fired = found->second.release()) fired->deleteLater();
    refreshTimers_.erase(found);
  }
  if (NotificationTabList* list = tabLists_[tab]) list->refreshForAuthState();
}

void NotificationScreen::openDetail(NotificationModel notification) {
  closeDetail();
  detail_ = new NotificationDetailScreen(
      services_.detailServices(), std::move(notification), onOpenVideo_, onOpenLogin_,
      [this] { closeDetail(); });
  stack_->addWidget(detail_);
  stack_->setCurrentWidget(detail_);
}

void NotificationScreen::closeDetail() {
  if (!detail_) return;
  stack_->removeWidget(detail_);
  detail_->hide();
  detail_->deleteLater();
  detail_ = nullptr;
  if (centre_) stack_->setCurrentWidget(centre_);
}

QCoro::Task<void> NotificationScreen::markCurrentTabRead() {
  const auto alive = lifetime_.token();
  const int tab = currentTab();
  const NotificationType kind = kTabKinds[tab];
  if (services_.lists.controller.countFor(kind) <= 0) co_return;
  // A sign-in change while the mark runs rebuilds the lists for the new
  // account: the answer belongs to the list it was asked for.
  const QPointer<NotificationTabList> list = tabLists_[tab];
  const bool accepted = co_await services_.lists.controller.markAllRead(kind);
  if (!alive || !accepted || !list || list != tabLists_[tab]) co_return;
  list->markAllReadLocally();
  showWindowMessage(this, services_.lists.theme, QStringLiteral("当前分类消息已全部标记为已读"));
}

}  // namespace vorn
