// The sidebar in a short window: the navigation list, the account card and
// the settings tile share the height at every text size.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLabel>
#include <QScrollArea>
#include <QTest>

#include "app/features/shell/catalogue_shell_fixture.h"
#include "app/features/shell/main_screen.h"
#include "app/features/shell/main_sidebar.h"
#include "app/services/session/auth_service.h"
#include "app/theme/bundled_fonts.h"
#include "app/theme/theme_controller.h"
#include "app/typography_sweep.h"
#include "support/task_outcome.h"
#include "support/wait_limit.h"

namespace vorn {
namespace {

using testing::waitUntil;

class SidebarLayoutTest : public testing::CatalogueShellFixture {
 protected:
  MainScreen* mainScreenOf(int id) { return qobject_cast<MainScreen*>(rootOf(id)->homePage()); }

  // Signs in as the demo's VIP member, whose card shows the badge under the nickname.
  bool signInAsVip(int main, MainScreen* screen) {
    const auto tokens =
        catalogue->accounts().issueTokens(catalogue->accounts().accountByName(QStringLiteral("vip"))->id);
    AuthService& auth = contextOf(main)->auth();
    testing::expectValue(auth.saveTokens(tokens.accessToken, tokens.refreshToken));
    testing::expectValue(auth.loadVipStatus());
    testing::expectValue(screen->loadUserState());
    // The cards of earlier states go once their deletion is due.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return waitUntil([&] { return screen->findChild<QLabel*>(QStringLiteral("userAreaVip")); }, 5000);
  }

  static QRect rectIn(QWidget* widget, QWidget* ancestor) {
    return QRect(widget->mapTo(ancestor, QPoint()), widget->size());
  }
};

// A VIP signed in, the window at 800 x 500, every text size with the boldest
// weight: no navigation item shows under the account card, each can be
// scrolled into full view, and the card holds its nickname and badge.
TEST_F(SidebarLayoutTest, TheAccountCardCoversNoNavigationItemInAShortWindow) {
  const int main = openMainWindow();
  MainScreen* screen = mainScreenOf(main);
  ASSERT_TRUE(waitUntil([&] { return screen->isStartupReady(); }));
  ASSERT_TRUE(signInAsVip(main, screen));
  // A screen smaller than the window's least size: maximised, it gets what there is.
  screen->window()->setMinimumSize(800, 500);
  screen->window()->resize(800, 500);
  ThemeController& theme = rootOf(main)->theme();
  auto* sidebar = screen->findChild<MainSidebar*>();
  ASSERT_NE(sidebar, nullptr);
  auto* scroll = sidebar->findChild<QScrollArea*>(QStringLiteral("sidebarScroll"));
  ASSERT_NE(scroll, nullptr);
  for (const Typography& typography : testing::typographySweep()) {
    if (typography.weight != DesktopFontWeight::bold) continue;
    theme.setTypography(typography);
    ASSERT_TRUE(waitUntil([&] { return BundledFonts::instance().isReady(typography.family); }, testing::kWaitLimitMs));
    QCoreApplication::processEvents();
    const std::string where = testing::describeTypography(typography);
    auto* card = sidebar->findChild<QWidget*>(QStringLiteral("userAreaSignedIn"));
    ASSERT_NE(card, nullptr) << where;
    const QRect cardRect = rectIn(card, sidebar);
    EXPECT_TRUE(sidebar->rect().contains(cardRect)) << where;
    EXPECT_TRUE(sidebar->rect().contains(rectIn(sidebar->findChild<QWidget*>(QStringLiteral("settingsTile")), sidebar)))
        << where;
    const QRect viewport = rectIn(scroll->viewport(), sidebar);
    for (int index = 0; index < static_cast<int>(MainSidebar::navItems().size()); ++index) {
      if (index == MainSidebar::kSettingsIndex) continue;
      auto* item = sidebar->findChild<QAbstractButton*>(QStringLiteral("navItem%1").arg(index));
      ASSERT_NE(item, nullptr) << where;
      const std::string label = where + ": " + item->text().toStdString();
      EXPECT_FALSE(rectIn(item, sidebar).intersected(viewport).intersects(cardRect)) << label;
      scroll->ensureWidgetVisible(item, 0, 0);
      EXPECT_TRUE(viewport.contains(rectIn(item, sidebar))) << label;
    }
    scroll->ensureWidgetVisible(sidebar->findChild<QWidget*>(QStringLiteral("navItem0")), 0, 0);
    testing::expectNothingCut(card, where);
  }
}

}  // namespace
}  // namespace vorn
