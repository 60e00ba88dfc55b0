#include "app/screens/main_screen.h"

#include <QHBoxLayout>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "app/app_context.h"
#include "app/controllers/navigation_controller.h"
#include "app/theme/theme_controller.h"
#include "app/theme/theme_metrics.h"
#include "app/widgets/custom_title_bar.h"
#include "app/widgets/icon_button.h"
#include "app/widgets/loading_grid.h"
#include "app/widgets/main_sidebar.h"
#include "platform/engine/engine.h"

namespace vorn {

MainScreen::MainScreen(Inputs inputs, AppContext& context, const ThemeController& theme,
                       QWidget* parent)
    : QWidget(parent), inputs_(std::move(inputs)), context_(context), theme_(theme) {
  setObjectName(QStringLiteral("mainScreen"));
  setAttribute(Qt::WA_StyledBackground);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  titleBar_ = new CustomTitleBar(
      CustomTitleBar::Inputs{inputs_.appName, buildTitleBarActions(), inputs_.onCloseRequested},
      context_.engine()->windowController(), theme_, this);
  column->addWidget(titleBar_);

  auto* body = new QHBoxLayout;
  body->setContentsMargins(0, 0, 0, 0);
  body->setSpacing(0);
  sidebar_ = new MainSidebar(inputs_.appName, theme_, this);
  connect(sidebar_, &MainSidebar::navItemClicked, this, &MainScreen::selectNavItem);
  connect(sidebar_, &MainSidebar::settingsClicked, this, &MainScreen::selectSettings);
  body->addWidget(sidebar_);
  pages_ = new QStackedWidget(this);
  pages_->setObjectName(QStringLiteral("contentArea"));
  pages_->setAttribute(Qt::WA_StyledBackground);
  body->addWidget(pages_, 1);
  column->addLayout(body, 1);

  // A switch made elsewhere (a page's link to another page).
  connect(&context_.navigation(), &NavigationController::indexChanged, this, [this](int index) {
    if (index != selectedIndex_) select(index);
  });
  connect(&theme_, &ThemeController::changed, this, [this] { updateThemeButton(); });
  select(0);
}

std::vector<QWidget*> MainScreen::buildTitleBarActions() {
  themeButton_ = new IconButton(AppIcon::sun, QString(), theme_, metrics::kTitleBarActionSize,
                                metrics::kTitleBarActionIcon);
  themeButton_->setObjectName(QStringLiteral("themeToggleButton"));
  connect(themeButton_, &QAbstractButton::clicked, this, [this] { toggleQuickTheme(); });
  updateThemeButton();
  auto* history = new IconButton(AppIcon::history, QStringLiteral("观看历史"), theme_,
                                 metrics::kTitleBarActionSize, metrics::kTitleBarActionIcon);
  history->setObjectName(QStringLiteral("historyButton"));
  connect(history, &QAbstractButton::clicked, this, [this] { navigateToHistory(); });
  return {themeButton_, history};
}

void MainScreen::updateThemeButton() {
  const bool dark = theme_.theme().dark;
  themeButton_->setAppIcon(dark ? AppIcon::sun : AppIcon::moon);
  themeButton_->setToolTip(dark ? QStringLiteral("切换为浅色主题")
                                : QStringLiteral("切换为深色主题"));
}

void MainScreen::toggleQuickTheme() {
  if (!inputs_.onThemeModeChanged) return;
  const ThemeMode next = theme_.theme().dark ? ThemeMode::light : ThemeMode::dark;
  context_.forget(inputs_.onThemeModeChanged(next), QStringLiteral("theme switch"));
}

QWidget* MainScreen::page(int index) const {
  const auto it = pageCache_.find(index);
  return it == pageCache_.end() ? nullptr : it->second;
}

void MainScreen::selectNavItem(int index) {
  select(index);
  context_.navigation().syncIndex(index);
}

void MainScreen::selectSettings() { selectNavItem(MainSidebar::kSettingsIndex); }

void MainScreen::navigateToHistory() {
  // A fresh history page on every visit.
  if (QWidget* old = page(kHistoryIndex)) {
    pageCache_.erase(kHistoryIndex);
    pages_->removeWidget(old);
    old->deleteLater();
  }
  selectNavItem(kHistoryIndex);
}

void MainScreen::select(int index) {
  if (index < 0 || index >= kPageCount) return;
  selectedIndex_ = index;
  sidebar_->setSelectedIndex(index);
  pages_->setCurrentWidget(pageFor(index));
}

QWidget* MainScreen::pageFor(int index) {
  if (QWidget* cached = page(index)) return cached;
  QWidget* created = createPage(index);
  pageCache_[index] = created;
  pages_->addWidget(created);
  return created;
}

QWidget* MainScreen::createPage(int index) {
  // The pages themselves come with the next screens; until then each index
  // shows the loading placeholder of a page of cards.
  auto* page = new LoadingGrid(theme_, pages_);
  page->setObjectName(QStringLiteral("page%1").arg(index));
  return page;
}

void MainScreen::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (startupReported_) return;
  startupReported_ = true;
  // The screen's own start-up (data, key exchange) reports here once it runs.
  QTimer::singleShot(0, this, [this] {
    if (inputs_.onStartupReady) inputs_.onStartupReady();
  });
}

}  // namespace vorn
